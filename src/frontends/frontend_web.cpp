// The frontend interface as the web player (WebAssembly) has it: the page
// (FrontendKind::Web) and the headless frontend. The terminal and the window
// need a desktop and are not built there; those kinds never run in it.
#include "frontends/frontend.h"

namespace textshow {

int64_t FrontendNow(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessNow(f.headless);
    case FrontendKind::Web:
      return WebNow(f.web);
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      break;
  }
  return 0;
}

void FrontendPresent(Frontend& f, const Frame& frame) {
  switch (f.kind) {
    case FrontendKind::Headless:
      HeadlessPresent(f.headless, frame);
      return;
    case FrontendKind::Web:
      WebPresent(f.web, frame);
      return;
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      return;
  }
}

WaitOutcome FrontendWait(Frontend& f, int64_t deadlineNs, bool forViewer, bool keyboardEmpty) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessWait(f.headless, deadlineNs, forViewer, keyboardEmpty);
    case FrontendKind::Web:
      return WebWait(f.web, deadlineNs, forViewer);
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      break;
  }
  return {};
}

WaitOutcome FrontendPoll(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessPoll(f.headless);
    case FrontendKind::Web:
      return WebPoll(f.web);
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      break;
  }
  return {};
}

// A page never runs commands, so there is no screen to give back.
void FrontendSuspend(Frontend&) {}
void FrontendResume(Frontend&) {}

bool FrontendRealClock(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return f.headless.realtime;
    case FrontendKind::Web:
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      return true;
  }
  return true;
}

bool FrontendIsInteractive(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return false;
    case FrontendKind::Web:
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      return true;
  }
  return false;
}

// RUN lines are skipped in a page: nobody is asked.
RunAnswer FrontendAskRun(Frontend&, std::string_view) { return RunAnswer::Skip; }

// The page stays as it is; the page's end card follows the show's end.
void FrontendClose(Frontend&) {}

bool FrontendPlaysAudio(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return false;
    case FrontendKind::Web:
      // The page takes every block; it plays them once the viewer's first
      // key or click has let it start its audio.
      return true;
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      return false;
  }
  return false;
}

void FrontendPlayAudio(Frontend& f, const int16_t* samples, size_t count) {
  switch (f.kind) {
    case FrontendKind::Web:
      WebPlayAudio(f.web, samples, count);
      return;
    case FrontendKind::Headless:
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      return;
  }
}

}  // namespace textshow
