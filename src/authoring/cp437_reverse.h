// From Unicode back to code page 437: the reverse of the glyph table the
// frontends draw with, and the UTF-8 decoding that screen sources need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textshow {

// The character byte whose glyph is the code point, or nothing when no
// glyph of the table is drawn as it. U+0020 gives 20h (not 00h, which is
// also drawn as a blank).
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// The code points of a UTF-8 text. On malformed input (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a
// value above U+10FFFF) it returns nothing and puts the byte offset of the
// fault into errorAt.
std::optional<std::u32string> DecodeUtf8(std::string_view text, size_t& errorAt);

}  // namespace textshow
