// Reading the script behind the carrier image, and its label index.
#include "engine/script_source.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/errors.h"

namespace textshow {

namespace {
constexpr int kCtrlZ = 26;

// Positions a freshly opened carrier at its script's start.
bool PositionAtScript(ScriptSource& s, bool bareScript) {
  s.lineNumber = 0;
  s.labels = LabelIndex{};
  if (bareScript) {
    s.scriptStart = 0;
    return true;
  }
  uint8_t header[6];
  if (std::fread(header, 1, 6, s.file.get()) != 6) Fatal(kInputPastEnd);
  s.scriptStart = ScriptStartFromHeader(header);
  // A header with no pages but a partial last page computes a start before
  // the file: the file cannot be positioned there.
  if (s.scriptStart < 0) Fatal(kBadRecordNumber);
  RewindScript(s);
  return true;
}

// The read position with the line number and the counts, for a pass over
// the script that leaves them as they were.
struct ReadPlace {
  int64_t offset = 0;
  int lineNumber = 0;
  uint64_t linesRead = 0;
  uint64_t bytesRead = 0;
};

ReadPlace SavePlace(ScriptSource& s) { return ReadPlace{ftello(s.file.get()), s.lineNumber, s.linesRead, s.bytesRead}; }

void RestorePlace(ScriptSource& s, const ReadPlace& p) {
  std::FILE* f = s.file.get();
  std::clearerr(f);
  if (p.offset < 0 || fseeko(f, p.offset, SEEK_SET) != 0) std::fseek(f, 0, SEEK_END);
  s.lineNumber = p.lineNumber;
  s.linesRead = p.linesRead;
  s.bytesRead = p.bytesRead;
}

}  // namespace

void FileCloser::operator()(std::FILE* f) const {
  if (f) std::fclose(f);
}

void MemoryFree::operator()(char* p) const { std::free(p); }

int64_t ScriptStartFromHeader(const uint8_t header[6]) {
  int64_t lastPage = header[2] + 256 * header[3];
  int64_t pages = header[4] + 256 * header[5];
  // Kept: the header's values are used without any range test.
  if (lastPage != 0) pages -= 1;
  return pages * 512 + lastPage;
}

bool OpenScript(ScriptSource& s, const std::string& path, bool bareScript, std::string& error) {
  s.bytes.clear();
  s.file.reset(std::fopen(path.c_str(), "rb"));
  if (!s.file) {
    error = std::strerror(errno);
    return false;
  }
  return PositionAtScript(s, bareScript);
}

bool OpenScriptBytes(ScriptSource& s, std::vector<uint8_t> carrier, bool bareScript, std::string& error) {
  s.file.reset();
  s.bytes = std::move(carrier);
  static char empty[1];
  void* data = s.bytes.empty() ? static_cast<void*>(empty) : static_cast<void*>(s.bytes.data());
  s.file.reset(fmemopen(data, s.bytes.size(), "rb"));
  if (!s.file) {
    error = std::strerror(errno);
    return false;
  }
  return PositionAtScript(s, bareScript);
}

void CloseScript(ScriptSource& s) {
  s.file.reset();
  s.bytes.clear();
}

bool AtScriptEnd(ScriptSource& s) {
  if (!s.file) return true;
  int c = std::getc(s.file.get());
  if (c == EOF) return true;
  std::ungetc(c, s.file.get());
  return c == kCtrlZ;
}

std::string ReadScriptLine(ScriptSource& s) {
  if (AtScriptEnd(s)) Fatal(kInputPastEnd);
  std::FILE* f = s.file.get();
  // Up to and with the next CR, or to the end of the file.
  char* data = s.lineBuffer.release();
  ssize_t n = getdelim(&data, &s.lineCapacity, '\r', f);
  s.lineBuffer.reset(data);
  std::string_view got = n > 0 ? std::string_view(data, static_cast<size_t>(n)) : std::string_view();
  std::string line;
  uint64_t ends = 0;
  size_t ctrlZ = got.find(static_cast<char>(kCtrlZ));
  if (ctrlZ != std::string_view::npos) {
    // The line ends before a Ctrl-Z, which is left unread.
    line = got.substr(0, ctrlZ);
    fseeko(f, -static_cast<off_t>(got.size() - ctrlZ), SEEK_CUR);
  } else if (!got.empty() && got.back() == '\r') {
    line = got.substr(0, got.size() - 1);
    ends = 1;
    int next = std::getc(f);
    if (next == '\n')
      ends = 2;
    else if (next != EOF)
      std::ungetc(next, f);
  } else {
    line = got;
  }
  ++s.lineNumber;
  ++s.linesRead;
  s.bytesRead += line.size() + ends;
  return line;
}

std::vector<std::string> ScriptLinesAhead(ScriptSource& s, size_t most) {
  std::vector<std::string> lines;
  if (!s.file) return lines;
  ReadPlace place = SavePlace(s);
  while (lines.size() < most && !AtScriptEnd(s)) lines.push_back(ReadScriptLine(s));
  RestorePlace(s, place);
  return lines;
}

void RewindScript(ScriptSource& s) {
  if (!s.file) return;
  std::FILE* f = s.file.get();
  std::clearerr(f);
  if (std::fseek(f, static_cast<long>(s.scriptStart), SEEK_SET) != 0) {
    // A start beyond what the file system can seek to reads as the end.
    std::fseek(f, 0, SEEK_END);
  }
  s.lineNumber = 0;
}

const LabelIndex& ScriptLabels(ScriptSource& s) {
  LabelIndex& index = s.labels;
  if (index.built || !s.file) return index;
  std::FILE* f = s.file.get();
  ReadPlace place = SavePlace(s);
  RewindScript(s);
  index.firstRepeat = SIZE_MAX;
  while (!AtScriptEnd(s)) {
    std::string line = ReadScriptLine(s);
    if (!line.empty() && line[0] == ':') {
      auto [entry, added] = index.first.try_emplace(line, index.labels.size());
      // Equal lines share their text, so a repeat is the same text as the
      // entry before.
      if (index.firstRepeat == SIZE_MAX && !index.labels.empty() && index.labels.back().text == &entry->first)
        index.firstRepeat = index.labels.size();
      index.labels.push_back(LabelLine{&entry->first, ftello(f), s.lineNumber});
    } else if (line.empty() && index.firstEmpty.lineNumber == 0) {
      index.firstEmpty = LabelLine{nullptr, ftello(f), s.lineNumber};
    }
    index.lastLine = std::move(line);
  }
  if (index.firstRepeat == SIZE_MAX) index.firstRepeat = index.labels.size();
  index.lineCount = s.lineNumber;
  index.endOffset = ftello(f);
  index.built = true;
  RestorePlace(s, place);
  return index;
}

bool ScriptHasLabel(ScriptSource& s, const std::string& target) {
  const LabelIndex& index = ScriptLabels(s);
  return index.first.count(target) != 0;
}

void SeekAfterLabel(ScriptSource& s, size_t i) { SeekAfterLine(s, ScriptLabels(s).labels.at(i)); }

void SeekAfterLine(ScriptSource& s, const LabelLine& line) {
  if (!s.file) return;
  std::clearerr(s.file.get());
  fseeko(s.file.get(), line.offsetAfter, SEEK_SET);
  s.lineNumber = line.lineNumber;
}

void SeekToScriptEnd(ScriptSource& s) {
  const LabelIndex& index = ScriptLabels(s);
  if (!s.file) return;
  std::clearerr(s.file.get());
  if (index.endOffset < 0 || fseeko(s.file.get(), index.endOffset, SEEK_SET) != 0)
    std::fseek(s.file.get(), 0, SEEK_END);
  s.lineNumber = index.lineCount;
}

std::string FoldLine(std::string_view line) {
  std::string out(line);
  bool inside = false;
  for (char& c : out) {
    if (c == '"')
      inside = !inside;
    else if (!inside && c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
  }
  return out;
}

}  // namespace textshow
