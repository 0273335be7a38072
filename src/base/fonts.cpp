// Access to the embedded font glyphs.
#include "base/fonts.h"

namespace textshow {

// Hands out views into the embedded tables without copying; a glyph starts at code times its
// height, so code 65 is at byte 520 or 1040.
extern const uint8_t kBiosFont8x8[256 * 8];
extern const int kBiosFont8x8Height;
extern const uint8_t kVgaFont8x16[256 * 16];
extern const int kVgaFont8x16Height;

std::span<const uint8_t, 8> BiosGlyph8x8(uint8_t code) {
  return std::span<const uint8_t, 8>(kBiosFont8x8 + code * 8, 8);
}

std::span<const uint8_t, 16> VgaGlyph8x16(uint8_t code) {
  return std::span<const uint8_t, 16>(kVgaFont8x16 + code * 16, 16);
}

}  // namespace textshow
