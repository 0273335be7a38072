// The UTF-8 decoding that screen and script sources need (the way back to
// code page 437 is UnicodeToCp437 in base/cp437.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include <vector>

namespace textshow {

// The code points of a UTF-8 text. On malformed input (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a
// value above U+10FFFF) it returns nothing and puts the byte offset of the
// fault into errorAt.
std::optional<std::u32string> DecodeUtf8(std::string_view text, size_t& errorAt);

}  // namespace textshow
