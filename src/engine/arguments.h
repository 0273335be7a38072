// The arguments of each command, cut out of its folded line by column as
// the dispatcher reads them. The dispatcher runs commands with them; the
// lint tool reads the same record to say what a line will do.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace textshow {

// What a command's line holds once cut. Which fields are filled depends on
// the command (see CutArguments).
struct CommandArguments {
  std::array<int16_t, 6> numbers{};  // the numbers read, in order
  int count = 0;                     // how many of numbers are filled
  std::string text;                  // a file or entry name, quoted text, music, RUN's command
  bool hasBlank = true;              // LOAD, SHOW: a blank after the name
};

// Cuts the arguments of test `command` (the index of MatchCommand) out of
// the folded line, exactly as the command reads them:
//   OPEN text = the library name from column 6
//   LOAD, SHOW text = the name before the first blank of the rest from
//     column 6, numbers[0] = the effect after it (hasBlank false without a
//     blank: LOAD stops with SCRIPT ERROR, SHOW uses its last name)
//   BOX 6 numbers from column 5, PAINT 4 from column 7, comma-separated
//   COLOR numbers[0], [1] = foreground, background
//   AT, BAT numbers[0], [1] = row, column
//   BCHR, BWID, BCOL one number from column 5; SLEEP from 7, FXDELAY and
//     BORDER from 8, CLR from 5, SHAKE from columns 7 and 8
//   SOUND numbers[0] = the speaker effect (the value plus 5, rounded)
//   SBPLAY text = the sound file from column 8; PLAY text = the music from
//     column 6; XPLAY text = the music file, numbers[0] = the count
//   BPRNT, PRINT, CRAWL, STYPE, TYPE text = the quoted text
//   CRWLAT numbers = row, left, right, seconds
//   RUN text = the command from column 4
// Commands without arguments, and those read by their handlers (INPUT,
// WAIT, DOLOOP, PAUSE, DELAY, GOTO, RETURN), give an empty record. A cut
// that cannot be made throws FatalError as the player stops:
// "Illegal function call" (AT without a comma, a quoted text too short,
// ...) or "Overflow".
CommandArguments CutArguments(int command, const std::string& line);

}  // namespace textshow
