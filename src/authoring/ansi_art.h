// ANSI art (.ANS): code page 437 text with the escape sequences of ANSI.SYS
// (colours, cursor moves), as art editors and converters write it, read
// into an 80 x 25 screen and written from one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "authoring/sauce.h"
#include "authoring/screen_art.h"

namespace textshow {

struct AnsiArt {
  ScreenArt art;                 // the whole screen; cells never drawn are blanks in 07h
  std::optional<Sauce> sauce;    // the file's SAUCE record, if it has one
  bool iceColours = false;       // SAUCE says bit 7 means a bright background
};

// Reads ANSI art. What it understands: SGR (0 reset, 1 bold = bright
// foreground, 5 blink = bit 7, 7 inverse, 22, 25, 27, 30-37, 39, 40-47,
// 49, 90-97, 100-107), cursor up, down, forward, back, position (H, f),
// save and restore (s, u), clear the screen (2J) and erase to the end of
// the line (K); CR to column 1, LF to the next row's column 1, TAB to the
// next multiple of 8; a Ctrl-Z ends the art (the SAUCE record follows).
// Writing past the last column goes on at the next row's first (as
// ANSI.SYS and art viewers do). Other sequences are passed over. The
// width comes from SAUCE (at most 80), else 80. Refused, with a message:
// art taller than 25 rows or wider than 80 columns.
std::optional<AnsiArt> ReadAnsiArt(std::span<const uint8_t> file, std::string& error);

// The screen as ANSI art: a reset, then every row's cells with an SGR
// wherever the attribute changes (bit 7 as blink), each row ending by
// wrapping at column 80, except that trailing blanks in 07h are left out
// and the row ended with CR LF; then a reset, the Ctrl-Z and a SAUCE
// record (80 x 25, blinking, 9-pixel letters, "IBM VGA") with the fields
// given. Characters that ANSI art cannot hold (09h, 0Ah, 0Dh, 1Ah, 1Bh)
// become blanks; their number goes into replaced.
std::vector<uint8_t> WriteAnsiArt(const ScreenArt& art, const Sauce& fields, int& replaced);

}  // namespace textshow
