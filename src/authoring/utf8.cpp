// UTF-8 text decoded to code points.
#include "authoring/utf8.h"

#include "base/cp437.h"

namespace textshow {

// Walks the bytes once: the lead byte sets how many continuation bytes must follow and the
// smallest value that length may carry, then the sequence is checked and appended. A fault drops
// everything decoded so far and reports the offset of the sequence's lead byte, not of the byte
// that broke it.
std::optional<std::u32string> DecodeUtf8(std::string_view text, size_t& errorAt) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
      minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
      minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
      minimum = 0x10000;
    } else {
      errorAt = i;
      return std::nullopt;
    }
    if (text.size() - i <= static_cast<size_t>(extra)) {
      errorAt = i;
      return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
      uint8_t c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        errorAt = i;
        return std::nullopt;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      errorAt = i;
      return std::nullopt;
    }
    out += cp;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace textshow
