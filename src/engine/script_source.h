// The script behind the carrier's MZ image: finding its start, reading its
// lines, the index of its label lines, and folding lines to capitals
// outside double quotes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace textshow {

struct FileCloser {
  void operator()(std::FILE* f) const;
};

struct MemoryFree {
  void operator()(char* p) const;
};

// One label line of the script: where reading goes on after it.
struct LabelLine {
  const std::string* text = nullptr;  // the line, held as a key of LabelIndex::first
  int64_t offsetAfter = 0;            // file offset of the line after it
  int lineNumber = 0;                 // its 1-based line number
};

// The script's label lines (lines that begin with a colon) in script
// order, found by one pass over the script, and the script's last line.
struct LabelIndex {
  bool built = false;
  std::vector<LabelLine> labels;
  std::unordered_map<std::string, size_t> first;  // a label's text -> its first entry in labels
  // The first entry of labels whose line equals the label line before it
  // (labels.size() when none does), and the script's first empty line
  // (lineNumber 0 when it has none): where paging back can stop besides
  // the label it looks for.
  size_t firstRepeat = 0;
  LabelLine firstEmpty;
  int lineCount = 0;       // the script's lines
  std::string lastLine;    // the last of them ("" when there is none)
  int64_t endOffset = 0;   // where reading finds the script's end
};

struct ScriptSource {
  std::unique_ptr<std::FILE, FileCloser> file;  // open from start-up to the end
  std::vector<uint8_t> bytes;  // the carrier's bytes when it was given in memory (file reads them)
  int64_t scriptStart = 0;     // byte offset of the first script byte
  int lineNumber = 0;          // 1-based number of the line read last
  // Every line read and the bytes they held with their line ends, by the
  // line loop and by the searches of jumps and paging alike (not by the
  // building of the label index).
  uint64_t linesRead = 0;
  uint64_t bytesRead = 0;
  LabelIndex labels;           // built at the first jump
  // The buffer lines are read into (getdelim's).
  std::unique_ptr<char, MemoryFree> lineBuffer;
  size_t lineCapacity = 0;
};

// The script's start from the first six bytes of an MZ header: the image
// size, pages * 512 when the last-page field is 0, otherwise
// (pages - 1) * 512 + last-page bytes.
int64_t ScriptStartFromHeader(const uint8_t header[6]);

// Opens the carrier for reading, reads its first 6 bytes and positions the
// file at the script's start (bareScript: the script starts at byte 0). A
// file that cannot be opened returns false with the reason in error; one
// shorter than 6 bytes is the fatal error "Input past end of file", one
// whose header computes a start before the file "Bad record number".
bool OpenScript(ScriptSource& s, const std::string& path, bool bareScript, std::string& error);

// The same for a carrier given as bytes: the source keeps them and reads
// them as it would read the file.
bool OpenScriptBytes(ScriptSource& s, std::vector<uint8_t> carrier, bool bareScript, std::string& error);

void CloseScript(ScriptSource& s);

// True when no byte is left to read; a Ctrl-Z (26) counts as the end.
bool AtScriptEnd(ScriptSource& s);

// The next line without its CR LF; past the end, the fatal error
// "Input past end of file". A line ends at CR (and a LF right after it is
// skipped), at the end of the file or before a Ctrl-Z.
std::string ReadScriptLine(ScriptSource& s);

// Up to `most` of the lines after the read position (fewer at the
// script's end), read without moving the position or the counts.
std::vector<std::string> ScriptLinesAhead(ScriptSource& s, size_t most);

// Back to the script's first line.
void RewindScript(ScriptSource& s);

// The label index, built by reading the whole script once on the first
// call; the read position, line number and counts are left as they were.
const LabelIndex& ScriptLabels(ScriptSource& s);

// Whether a label line of the script equals target exactly (same
// characters, same case, same length).
bool ScriptHasLabel(ScriptSource& s, const std::string& target);

// Reading goes on after label entry i of the index, whose line becomes the
// line read last.
void SeekAfterLabel(ScriptSource& s, size_t i);

// Reading goes on after a line the index holds (an entry of labels, or
// firstEmpty), which becomes the line read last.
void SeekAfterLine(ScriptSource& s, const LabelLine& line);

// Reading goes on at the script's end, its last line the line read last.
void SeekToScriptEnd(ScriptSource& s);

// The letters a-z outside double quotes in capitals; a double quote
// switches between outside and inside, and every line starts outside.
std::string FoldLine(std::string_view line);

}  // namespace textshow
