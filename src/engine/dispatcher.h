// The dispatcher: every script line that is not a label line is compared
// with the command words in one fixed order, and the first that matches
// runs, with its arguments cut out of the line.
#pragma once

#include <cstdint>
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

// What the dispatch does once a test's command has run: most commands end
// it; INPUT, WAIT and OPEN let the tests after theirs run on, on the line
// they leave in the show's current line.
enum class AfterCommand : uint8_t { EndDispatch, GoOn };

// A condition a test needs beside its word.
enum class TestCondition : uint8_t {
  None,
  LibraryOpen,    // SHOW: only after an OPEN that read its library
  ReturnEnabled,  // RETURN: only on a page reached through an INPUT choice
};

// The command words in the order of the tests, with the number of leading
// characters each test compares, what the dispatch does after the command
// and the condition the test needs.
struct CommandWord {
  const char* word;
  int letters;
  AfterCommand after = AfterCommand::EndDispatch;
  TestCondition condition = TestCondition::None;
};

// Runs the command of show.currentLine, if any.
void DispatchLine(Show& show);

// The index (0-39) of the first command word the line begins with at or
// after test `from`, or -1.
int MatchCommand(std::string_view line, int from = 0);

// The word of test i.
const CommandWord& CommandAt(int i);

}  // namespace textshow
