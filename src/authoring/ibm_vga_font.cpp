// Access to the IBM VGA font made at build time (cmake/compose_psf.cmake).
#include "authoring/ibm_vga_font.h"

namespace textshow {

extern const uint8_t kIbmVgaFont8x16[256 * 16];

std::span<const uint8_t, 16> IbmVgaGlyph8x16(uint8_t code) {
  return std::span<const uint8_t, 16>(kIbmVgaFont8x16 + code * 16, 16);
}

}  // namespace textshow
