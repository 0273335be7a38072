// --watch: what the player shows after a show ended by itself (a note over
// the page's last rows), and the wait for a change to the show's files or
// for the viewer to quit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/show_setup.h"
#include "frontends/frame.h"
#include "frontends/frontend.h"

namespace textshow {

// The page with the lines over its last rows (one line a row, the last
// line on row 25; code page 437, cut to 80 columns): bright white on red
// for an error, black on cyan otherwise.
Frame WatchNoteFrame(const Frame& page, const std::vector<std::string>& lines, bool error);

// The note for how a run ended: what ended it (the message and the script
// line for an error, the reason when the show could not start) and what
// the viewer can do now.
std::vector<std::string> WatchNoteLines(const RunOutcome& outcome, const Show& show);

enum class WatchWaitEnd : uint8_t {
  Changed,  // a watched file changed: play the show again
  Quit,     // the viewer pressed Esc or closed the window, or a signal came
};

// Waits in the frontend (no CPU spent) until a watched file changes or the
// viewer quits. Other keys and the mouse do nothing.
WatchWaitEnd WaitForChange(Frontend& f);

}  // namespace textshow
