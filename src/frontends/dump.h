// The two screen dump formats of a run: hex (character byte, then
// attribute byte, for each of the 80 cells of a line) and UTF-8 text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frontends/frame.h"

namespace textshow {

// Appends cells [from, from + count) as lowercase hex: the character byte,
// then the attribute byte of each.
void AppendCellsHex(std::string& out, const std::array<uint16_t, kFrameCells>& cells, int from, int count);

// hex holds cells `before` as AppendCellsHex wrote them (8000 digits):
// rewrites the digits of the cells that differ in `now`. True when any
// cell differs.
bool UpdateCellsHex(std::string& hex, const std::array<uint16_t, kFrameCells>& before,
                    const std::array<uint16_t, kFrameCells>& now);

// 25 lines of 320 lowercase hex digits, each ended by a line feed.
std::string DumpScreenHex(const std::array<uint16_t, kFrameCells>& cells);

// 25 lines of 80 characters in UTF-8, code 0 as a blank.
std::string DumpScreenText(const std::array<uint16_t, kFrameCells>& cells);

}  // namespace textshow
