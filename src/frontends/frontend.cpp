// The frontend interface: one switch per function over the frontend kinds.
#include "frontends/frontend.h"

namespace textshow {

int64_t FrontendNow(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessNow(f.headless);
    case FrontendKind::Terminal:
      return TerminalNow(f.terminal);
  }
  return 0;
}

void FrontendPresent(Frontend& f, const Frame& frame) {
  switch (f.kind) {
    case FrontendKind::Headless:
      HeadlessPresent(f.headless, frame);
      return;
    case FrontendKind::Terminal:
      TerminalPresent(f.terminal, frame);
      return;
  }
}

WaitOutcome FrontendWait(Frontend& f, int64_t deadlineNs, bool forViewer, bool keyboardEmpty) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessWait(f.headless, deadlineNs, forViewer, keyboardEmpty);
    case FrontendKind::Terminal:
      return TerminalWait(f.terminal, deadlineNs);
  }
  return {};
}

WaitOutcome FrontendPoll(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessPoll(f.headless);
    case FrontendKind::Terminal:
      return TerminalPoll(f.terminal);
  }
  return {};
}

void FrontendSuspend(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;  // nothing on screen to give back
    case FrontendKind::Terminal:
      TerminalSuspend(f.terminal);
      return;
  }
}

void FrontendResume(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;
    case FrontendKind::Terminal:
      TerminalResume(f.terminal);
      return;
  }
}

bool FrontendRealClock(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return f.headless.realtime;
    case FrontendKind::Terminal:
      return true;
  }
  return true;
}

bool FrontendIsInteractive(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return false;
    case FrontendKind::Terminal:
      return true;
  }
  return false;
}

RunAnswer FrontendAskRun(Frontend& f, std::string_view command) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return RunAnswer::Skip;  // nobody to ask
    case FrontendKind::Terminal:
      return TerminalAskRun(f.terminal, command);
  }
  return RunAnswer::Skip;
}

void FrontendClose(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;  // the frames file belongs to the caller
    case FrontendKind::Terminal:
      TerminalClose(f.terminal);
      return;
  }
}

bool FrontendPlaysAudio(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return false;  // nobody listens; --wav is written beside the frontend
    case FrontendKind::Terminal:
      return f.terminal.audio.open;
  }
  return false;
}

void FrontendPlayAudio(Frontend& f, const int16_t* samples, size_t count) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;
    case FrontendKind::Terminal:
      AudioDeviceQueue(f.terminal.audio, samples, count);
      return;
  }
}

}  // namespace textshow
