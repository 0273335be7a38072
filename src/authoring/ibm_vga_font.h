// The 8 x 16 font of IBM's VGA ROM, which ANSI-art programs such as
// ansilove draw with (it differs from the VGA font textshow draws with in
// 45 glyphs), for reading their pictures of text screens back.
#pragma once

#include <cstdint>
#include <span>

namespace textshow {

// The glyph's 16 rows, bit 7 the leftmost pixel.
std::span<const uint8_t, 16> IbmVgaGlyph8x16(uint8_t code);

}  // namespace textshow
