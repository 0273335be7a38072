// Starting a show at a page (--start LABEL): the label lines the run
// starts at, the line loop's stop there, and the waits for the viewer
// answered on the way by the key that goes on (the next page at WAIT, the
// space bar at PAUSE and SLEEP, at an INPUT menu the choice that leads
// toward the label).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "frontends/frame.h"

namespace textshow {

struct Show;

struct StartLabel {
  std::string name;           // as the viewer named it
  std::vector<int> lines;     // the script lines of the label lines it names; empty: no stop
  bool answer = false;        // the waits for the viewer are answered here
  // The places of the waits answered so far: coming to one again, the run
  // would only go round in the same circle.
  std::set<std::string> answered;
};

// The stop at the label lines whose page name is `name` (with or without
// its colon, letters in either case). False with the reason when no label
// line of the script has that name.
bool SetStartLabel(Show& show, const std::string& name, std::string& error);

// At the top of the line loop: whether the line read last from the script
// is one of the label lines to stop at. The first time it is, the stop is
// removed and true returned.
bool StartLabelReached(Show& show);

// On the way to the label: answers a wait for the viewer by putting the
// key that goes on into the keyboard buffer (true), or leaves the wait to
// the frontend (false: no run to a label, or not answering). A wait
// answered in the same place before, an INPUT menu with no choice toward
// the label and too many waits end the run with status 2 and the reason.
bool AnswerUnseen(Show& show, ViewerWaitKind kind);

}  // namespace textshow
