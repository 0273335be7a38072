// Banner letters built from the PC's 8 x 8 font: every font pixel becomes
// bannerWidth screen characters, a set one bannerChar, a clear one a blank.
#pragma once

#include <cstdint>
#include <string>

#include "console/machine.h"

namespace textshow {

// The banner settings BPRNT reads and changes.
struct BannerSettings {
  int16_t& row;
  int16_t& column;
  int16_t width;
  int16_t character;
  int16_t& color;
};

// Prints the text in big letters at row, column (a column of 0 centres it,
// a row of 0 is row 8), in the colour (-1: the row colours 4, 12, 14, 10,
// 11, 15, 5, 5; above 31: red, and the colour becomes 4 for good). Pending
// keystrokes are discarded first. A letter that would start right of
// column 80 gives "MESSAGE TOO LONG" at row 24, column 2 with a beep and
// ends the banner with row and column kept; otherwise both are 1 afterwards.
// Fatal "Illegal function call": a character outside 0-255, a negative
// width, a start column below 1, a glyph row below the screen, a colour
// below -1.
void PrintBanner(Machine& m, const std::string& text, BannerSettings settings);

}  // namespace textshow
