// Code page 437 to Unicode: our own table of the PC's 256 glyphs.
#pragma once

#include <cstdint>
#include <string>

namespace textshow {

// The Unicode code point of the glyph the PC draws for a character byte.
// Code 0 is drawn as a blank.
char32_t Cp437ToUnicode(uint8_t code);

// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace textshow
