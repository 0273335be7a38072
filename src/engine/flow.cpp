// Label lines, loop replays, and the handlers of the flow commands.
#include "engine/flow.h"

#include "engine/show.h"

namespace textshow {

void TrackLabelLine(PageTracker& pages, const std::string& line) {
  if (pages.previousLabel.empty())
    pages.previousLabel = line;
  else
    pages.previousLabel = pages.currentLabel;
  pages.currentLabel = line;
}

void CancelReplay(LoopRecording& loop) {
  loop.loopRepeats = 0;
  loop.loopPosition = 0;
  for (std::string& s : loop.slots) s.clear();
}

void FetchReplayLine(Show& show) {
  LoopRecording& loop = show.loop;
  loop.loopPosition = static_cast<int16_t>(loop.loopPosition + 1);
  if (loop.loopPosition > loop.loopLineCount) {
    loop.loopPosition = 1;
    loop.loopRepeats = static_cast<int16_t>(loop.loopRepeats - 1);
  }
  int slot = loop.loopPosition;
  if (slot >= 0 && slot < static_cast<int>(loop.slots.size())) {
    show.currentLine = loop.slots[slot];
    show.lineNumber = loop.slotLines[slot];
    show.lineText = show.currentLine;
  }
  if (loop.loopRepeats == 0) {
    CancelReplay(loop);
    TakeScriptLine(show, ReadScriptLine(show.source));
  }
}

// The handlers below are not built yet; the dispatcher already routes
// their lines here.
void RunInput(Show&) {}
void RunWait(Show&) {}
void RunPause(Show&) {}
void RunDelay(Show&) {}
void RunGoto(Show&) {}
void RunDoLoop(Show&) {}

}  // namespace textshow
