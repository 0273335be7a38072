// Pages, jumps, menus, loops and waits: the label lines that divide a show
// into pages and the commands that move the script's read position.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace textshow {

struct Show;

// The label lines of the page shown and of the page before it.
struct PageTracker {
  std::string previousLabel;
  std::string currentLabel;
};

// A recorded DOLOOP body: slots 1-20 (slot 0 is never used), with the
// script line each slot was read from.
struct LoopRecording {
  std::array<std::string, 21> slots;
  std::array<int, 21> slotLines{};
  int16_t loopLineCount = 0;
  int16_t loopRepeats = 0;
  int16_t loopPosition = 0;
};

// A label line reached by the line loop.
void TrackLabelLine(PageTracker& pages, const std::string& line);

// The line loop's next line while a replay runs.
void FetchReplayLine(Show& show);

// Cancels a replay (ESC in the line loop).
void CancelReplay(LoopRecording& loop);

// Searches the script from its first line for a line equal to the target
// (same characters, same case, same length; script lines are not folded),
// passing every label line on the way to the page tracker. True when found;
// the last line read is left in currentLine either way. The label index
// answers it: its cost does not grow with the script's size.
bool JumpToLabel(Show& show, const std::string& target);

// For a GOTO line or a menu's IF line (as the script holds it) whose
// target no label line of the script matches: the target; "" otherwise.
std::string UnmatchedJumpTarget(Show& show, const std::string& line);

// The paging of a wait: buttons 1 pages back, 2 or more forward; extended
// keys Home (first page), Right, PgDn, Down (next page), Left, PgUp, Up
// (previous page); anything else does nothing. The read position moves and
// currentLine holds the last line read.
void NavigatePage(Show& show, std::string key, int buttons);

// One look at the keyboard and the mouse: the key ReadKey gives ("" for
// none), or "G" when a mouse button is down.
std::string PollKey(Show& show);

// The target of a jump line (GOTO, RETURN, an IF line): from its first
// colon to its end, trailing blanks included; "" when it has no colon.
std::string JumpTarget(const std::string& line);

// The command handlers the dispatcher calls.
void RunInput(Show& show);
void RunWait(Show& show);
void RunPause(Show& show);
void RunDelay(Show& show);
void RunGoto(Show& show);  // GOTO and RETURN
void RunDoLoop(Show& show);

}  // namespace textshow
