// The dispatcher: every script line that is not a label line is compared
// with the command words in one fixed order, and the first that matches
// runs, with its arguments cut out of the line.
#pragma once

#include <string_view>

namespace textshow {

struct Show;

// The tests in their order, by the command each runs.
namespace commands {
enum Command : int {
  kInput, kWait, kOpen, kLoad, kShow, kBox, kShadowOn, kShadowOff, kMouseOn, kMouseOff,
  kDoLoop, kColor, kAt, kCls, kBat, kBchr, kSound, kSbplay, kPlay, kXplay,
  kBwid, kBcol, kBprnt, kPrint, kPause, kDelay, kSleep, kFxdelay, kShake, kClr,
  kReturn, kPaint, kStop, kBorder, kGoto, kRun, kCrwlat, kCrawl, kType, kStype,
  kCommandCount
};
}  // namespace commands

// The command words in the order of the tests, with the number of leading
// characters each test compares.
struct CommandWord {
  const char* word;
  int letters;
};

// Runs the command of show.currentLine, if any.
void DispatchLine(Show& show);

// The index (0-39) of the first command word the line begins with at or
// after test `from`, or -1.
int MatchCommand(std::string_view line, int from = 0);

// The word of test i.
const CommandWord& CommandAt(int i);

}  // namespace textshow
