// Code page 437 to Unicode: our own table of the PC's 256 glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace textshow {

// The Unicode code point of the glyph the PC draws for a character byte.
// Code 0 is drawn as a blank.
char32_t Cp437ToUnicode(uint8_t code);

// The character byte whose glyph is the code point (the space for U+0020,
// never 00h), or nothing when no glyph of the PC is that character.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace textshow
