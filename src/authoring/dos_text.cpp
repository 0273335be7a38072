// UTF-8 text to code page 437.
#include "authoring/dos_text.h"

#include <cstdio>

#include "authoring/utf8.h"

namespace textshow {

// Decodes the whole text to code points, then maps them one by one to glyph bytes while counting
// lines and columns for the messages. The first character that cannot be stored ends the work, and
// no partial result is returned.
std::optional<std::vector<uint8_t>> EncodeDosText(std::string_view utf8, std::string& error) {
  size_t bad = 0;
  auto points = DecodeUtf8(utf8, bad);
  if (!points) {
    error = "not UTF-8 at byte " + std::to_string(bad + 1);
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  out.reserve(points->size());
  int line = 1;
  int column = 0;
  for (char32_t cp : *points) {
    // Columns count code points, not bytes: é takes two bytes in UTF-8 but one column.
    ++column;
    if (cp == '\n' || cp == '\r') {
      out.push_back(static_cast<uint8_t>(cp));
      if (cp == '\n') {
        ++line;
        column = 0;
      }
      continue;
    }
    std::string where = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    if (cp < 0x20 || cp == 0x7F) {
      error = where + "the control character " + name + " has no place in DOS text";
      return std::nullopt;
    }
    auto code = UnicodeToCp437(cp);
    if (!code) {
      error = where + name + " is no code page 437 glyph";
      return std::nullopt;
    }
    // Tests the mapped byte, since the code point looks harmless: ♪ is U+266A, which passes the
    // control test above, yet its byte is 0Dh.
    if (*code == 0x0A || *code == 0x0D || *code == 0x1A) {
      error = where + name + (*code == 0x1A ? " is byte 1Ah, Ctrl-Z, which ends a script when read (► is 10h)"
                                            : " is a line-end byte when read back");
      return std::nullopt;
    }
    out.push_back(*code);
  }
  return out;
}

}  // namespace textshow
