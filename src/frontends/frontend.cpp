// The frontend interface: one switch per function over the frontend kinds.
#include "frontends/frontend.h"

namespace textshow {

int64_t FrontendNow(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessNow(f.headless);
    case FrontendKind::Window:
      return WindowNow(f.window);
  }
  return 0;
}

void FrontendPresent(Frontend& f, const Frame& frame) {
  switch (f.kind) {
    case FrontendKind::Headless:
      HeadlessPresent(f.headless, frame);
      return;
    case FrontendKind::Window:
      WindowPresent(f.window, frame);
      return;
  }
}

WaitOutcome FrontendWait(Frontend& f, int64_t deadlineNs, bool forViewer, bool keyboardEmpty) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessWait(f.headless, deadlineNs, forViewer, keyboardEmpty);
    case FrontendKind::Window:
      return WindowWait(f.window, deadlineNs);
  }
  return {};
}

WaitOutcome FrontendPoll(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessPoll(f.headless);
    case FrontendKind::Window:
      return WindowPoll(f.window);
  }
  return {};
}

void FrontendSuspend(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;  // nothing on screen to give back
    case FrontendKind::Window:
      return;  // the command runs in the terminal the show started from
  }
}

void FrontendResume(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;
    case FrontendKind::Window:
      WindowResume(f.window);
      return;
  }
}

bool FrontendRealClock(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return f.headless.realtime;
    case FrontendKind::Window:
      return true;
  }
  return true;
}

bool FrontendIsInteractive(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return false;
    case FrontendKind::Window:
      return true;
  }
  return false;
}

}  // namespace textshow
