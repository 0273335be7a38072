// Scripts and music files written in UTF-8, turned into the code page 437
// bytes the player reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textshow {

// The text with every character replaced by the code page 437 byte of the
// glyph it looks like; line feeds and carriage returns stay as they are.
// Refused, with the line and column in error: text that is not UTF-8,
// other control characters (a tab, say), characters without a glyph, and
// the glyphs whose bytes would end a line or the whole script when read
// back: ◙ (0Ah), ♪ (0Dh) and → (1Ah, Ctrl-Z).
std::optional<std::vector<uint8_t>> EncodeDosText(std::string_view utf8, std::string& error);

}  // namespace textshow
