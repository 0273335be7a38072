// The script behind the carrier's MZ image: finding its start, reading its
// lines, and folding them to capitals outside double quotes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace textshow {

struct ScriptSource {
  std::FILE* file = nullptr;   // open from start-up to the end
  int64_t scriptStart = 0;     // byte offset of the first script byte
  int lineNumber = 0;          // 1-based number of the line read last
  std::vector<uint8_t> memory; // the bytes an in-memory script reads (file reads them)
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

// Opens a bare script held in memory: the script starts at byte 0 and is
// read exactly as a file with these bytes would be. The source must not
// be moved while it is open.
bool OpenScriptBytes(ScriptSource& s, std::vector<uint8_t> bytes, std::string& error);

void CloseScript(ScriptSource& s);

// True when no byte is left to read; a Ctrl-Z (26) counts as the end.
bool AtScriptEnd(ScriptSource& s);

// The next line without its CR LF; past the end, the fatal error
// "Input past end of file". A line ends at CR (and a LF right after it is
// skipped), at the end of the file or before a Ctrl-Z.
std::string ReadScriptLine(ScriptSource& s);

// Back to the script's first line.
void RewindScript(ScriptSource& s);

// The letters a-z outside double quotes in capitals; a double quote
// switches between outside and inside, and every line starts outside.
std::string FoldLine(std::string_view line);

}  // namespace textshow
