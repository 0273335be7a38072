// The frontend interface: one switch per function over the frontend kinds.
#include "frontends/frontend.h"

namespace textshow {

int64_t FrontendNow(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessNow(f.headless);
  }
  return 0;
}

void FrontendPresent(Frontend& f, const Frame& frame) {
  switch (f.kind) {
    case FrontendKind::Headless:
      HeadlessPresent(f.headless, frame);
      return;
  }
}

WaitOutcome FrontendWait(Frontend& f, int64_t deadlineNs, bool forViewer, bool keyboardEmpty) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessWait(f.headless, deadlineNs, forViewer, keyboardEmpty);
  }
  return {};
}

WaitOutcome FrontendPoll(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessPoll(f.headless);
  }
  return {};
}

void FrontendSuspend(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;  // nothing on screen to give back
  }
}

void FrontendResume(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;
  }
}

bool FrontendRealClock(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return f.headless.realtime;
  }
  return true;
}

bool FrontendIsInteractive(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return false;
  }
  return false;
}

bool FrontendPlaysAudio(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return false;  // nobody listens; --wav is written beside the frontend
  }
  return false;
}

void FrontendPlayAudio(Frontend& f, const int16_t* samples, size_t count) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;
  }
}

}  // namespace textshow
