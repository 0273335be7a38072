// What a file named on the command line is before anything plays it: a
// carrier, a bare script, a folder or something else; and a bare script's
// bytes turned into the code page 437 lines the player reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace textshow {

enum class FileKind {
  Missing,   // cannot be opened (error holds why)
  Folder,
  Empty,
  Carrier,   // starts with "MZ"
  Text,      // no DOS program header, but text
  Binary,    // neither
};

// Looks at the file; error holds the reason when it cannot be read.
FileKind ClassifyFile(const std::string& path, std::string& error);

// The same for bytes given in place of a file.
FileKind ClassifyBytes(const std::vector<uint8_t>& bytes);

// Reads the whole file. False with a reason (a folder is refused as one).
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Whether bytes (the first 64 KiB) look like a text a person wrote: no
// NUL byte, and control bytes other than tab, line ends, form feed, ESC
// and Ctrl-Z fewer than one in ten (code page 437 draws glyphs for them,
// and a show may print a few).
bool LooksLikeText(const std::vector<uint8_t>& bytes);

// The message for a file that cannot be a show or a carrier, or an empty
// string for a carrier or a text.
std::string NotAShowReason(const std::string& path, FileKind kind, const std::string& error,
                           const char* what);

enum class ScriptEncoding { Auto, Cp437, Utf8 };

// Parses "auto", "cp437", "utf-8" (or "utf8").
std::optional<ScriptEncoding> ParseScriptEncoding(const std::string& name);

// Whether the text is valid UTF-8 with at least one character beyond
// ASCII (a script written on Linux today rather than in code page 437).
bool IsUtf8BeyondAscii(const std::vector<uint8_t>& bytes);

// UTF-8 text in code page 437: each character as the byte whose glyph it
// is, ASCII and its control bytes as they are; a byte order mark at the
// start is dropped. False with the line and
// column of the first character that has no place in a script.
bool Utf8ToCp437Script(const std::vector<uint8_t>& utf8, std::vector<uint8_t>& out, std::string& error);

// A bare script as the player reads it: read as UTF-8 when the encoding
// says so (auto: when it is UTF-8 beyond ASCII), and with CR LF for every
// LF when the script holds no CR at all (written on Linux). `notes` gets
// what was done, for the one-line note on standard error.
bool PrepareBareScript(std::vector<uint8_t>& bytes, ScriptEncoding encoding, std::string& notes,
                       std::string& error);

}  // namespace textshow
