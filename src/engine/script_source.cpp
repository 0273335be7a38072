// Reading the script behind the carrier image.
#include "engine/script_source.h"

#include <cerrno>
#include <cstring>

#include "console/errors.h"

namespace textshow {

namespace {
constexpr int kCtrlZ = 26;
}

int64_t ScriptStartFromHeader(const uint8_t header[6]) {
  int64_t lastPage = header[2] + 256 * header[3];
  int64_t pages = header[4] + 256 * header[5];
  // The header's values are used without any range test.
  if (lastPage != 0) pages -= 1;
  return pages * 512 + lastPage;
}

bool OpenScript(ScriptSource& s, const std::string& path, bool bareScript, std::string& error) {
  s.file = std::fopen(path.c_str(), "rb");
  if (!s.file) {
    error = std::strerror(errno);
    return false;
  }
  s.lineNumber = 0;
  if (bareScript) {
    s.scriptStart = 0;
    return true;
  }
  uint8_t header[6];
  if (std::fread(header, 1, 6, s.file) != 6) Fatal(kInputPastEnd);
  s.scriptStart = ScriptStartFromHeader(header);
  // A header with no pages but a partial last page computes a start before
  // the file: the file cannot be positioned there.
  if (s.scriptStart < 0) Fatal(kBadRecordNumber);
  RewindScript(s);
  return true;
}

bool OpenScriptBytes(ScriptSource& s, std::vector<uint8_t> bytes, std::string& error) {
  s.memory = std::move(bytes);
  s.lineNumber = 0;
  s.scriptStart = 0;
  // An empty script has no stream at all: it reads as its own end.
  if (s.memory.empty()) return true;
  s.file = fmemopen(s.memory.data(), s.memory.size(), "rb");
  if (!s.file) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

void CloseScript(ScriptSource& s) {
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.memory.clear();
}

bool AtScriptEnd(ScriptSource& s) {
  if (!s.file) return true;
  int c = std::getc(s.file);
  if (c == EOF) return true;
  std::ungetc(c, s.file);
  return c == kCtrlZ;
}

std::string ReadScriptLine(ScriptSource& s) {
  if (AtScriptEnd(s)) Fatal(kInputPastEnd);
  std::string line;
  while (true) {
    int c = std::getc(s.file);
    if (c == EOF) break;
    if (c == kCtrlZ) {
      std::ungetc(c, s.file);
      break;
    }
    if (c == '\r') {
      int next = std::getc(s.file);
      if (next != '\n' && next != EOF) std::ungetc(next, s.file);
      break;
    }
    line += static_cast<char>(c);
  }
  ++s.lineNumber;
  return line;
}

void RewindScript(ScriptSource& s) {
  if (!s.file) return;
  std::clearerr(s.file);
  if (std::fseek(s.file, static_cast<long>(s.scriptStart), SEEK_SET) != 0) {
    // A start beyond what the file system can seek to reads as the end.
    std::fseek(s.file, 0, SEEK_END);
  }
  s.lineNumber = 0;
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
