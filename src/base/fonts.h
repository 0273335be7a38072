// The PC's fonts, embedded at build time from the console-data package:
// the BIOS 8 x 8 glyphs (the banner letters) and the VGA 8 x 16 glyphs
// (the text mode's characters), 256 glyphs each in code page 437 order,
// one byte per glyph row, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>
#include <span>

namespace textshow {

// The 8 rows of a character's 8 x 8 glyph.
std::span<const uint8_t, 8> BiosGlyph8x8(uint8_t code);

// The 16 rows of a character's 8 x 16 glyph.
std::span<const uint8_t, 16> VgaGlyph8x16(uint8_t code);

}  // namespace textshow
