// The reverse glyph table, built once from the forward one.
#include "authoring/cp437_reverse.h"

#include <algorithm>
#include <array>
#include <utility>

#include "frontends/cp437.h"

namespace textshow {

namespace {

using Pair = std::pair<char32_t, uint8_t>;

// Every glyph with its byte, sorted by code point. Byte 0 is left out: it
// draws as a blank, and a blank in a source is the space character.
std::array<Pair, 255> BuildTable() {
  std::array<Pair, 255> table{};
  for (int code = 1; code < 256; ++code)
    table[static_cast<size_t>(code - 1)] = {Cp437ToUnicode(static_cast<uint8_t>(code)), static_cast<uint8_t>(code)};
  std::sort(table.begin(), table.end());
  return table;
}

}  // namespace

std::optional<uint8_t> UnicodeToCp437(char32_t cp) {
  static const std::array<Pair, 255> table = BuildTable();
  auto it = std::lower_bound(table.begin(), table.end(), Pair{cp, 0});
  if (it == table.end() || it->first != cp) return std::nullopt;
  return it->second;
}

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
