// Text with timing: typed with key clicks, typed silently, and crawled
// through a one-row window. All of it prints in the console's current
// colours and places every character with its own cursor move.
#pragma once

#include <string>

#include "console/machine.h"

namespace textshow {

// Types the text from row, column: each character with the key click
// (50, 120 and 260 Hz, then a 20000 Hz pause; a blank 40 Hz) and a 25000 Hz
// pause, 1.1 ticks a character, 0.6 a blank. Returns when the last tones
// have been played, with the cursor hidden. The keyboard is not read. A
// position off the screen is "Illegal function call" when the cursor is
// moved there; the characters before it stay.
void TypeText(Machine& m, const std::string& text, int row, int column);

// The same, silently, one tick a character.
void SilentTypeText(Machine& m, const std::string& text, int row, int column);

// Crawls the text from right to left through the window of row, columns
// left to right, one column every 3 ticks, for seconds * 18 ticks (at least
// one step). A key ends the crawl at once and its key string replaces the
// text. A window with right below left - 1, or off the screen, is "Illegal
// function call"; seconds * 18 outside the signed 16-bit range "Overflow".
void CrawlText(Machine& m, std::string& text, int row, int left, int right, int seconds);

}  // namespace textshow
