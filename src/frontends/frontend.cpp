// The frontend interface: one switch per function over the frontend kinds.
// The web player (frontend_web.cpp) has its own; here the web kind never
// runs.
#include "frontends/frontend.h"

namespace textshow {

int64_t FrontendNow(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessNow(f.headless);
    case FrontendKind::Terminal:
      return TerminalNow(f.terminal);
    case FrontendKind::Window:
      return WindowNow(f.window);
    case FrontendKind::Web:
      break;  // the web player only
    case FrontendKind::Export:
      return HeadlessNow(f.headless);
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
    case FrontendKind::Window:
      WindowPresent(f.window, frame);
      return;
    case FrontendKind::Web:
      break;  // the web player only
    case FrontendKind::Export:
      ExportPresent(f.exporter, f.headless, frame);
      return;
  }
}

WaitOutcome FrontendWait(Frontend& f, int64_t deadlineNs, bool forViewer, bool keyboardEmpty) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessWait(f.headless, deadlineNs, forViewer, keyboardEmpty);
    case FrontendKind::Terminal:
      return TerminalWait(f.terminal, deadlineNs, f.watch.active ? &f.watch : nullptr);
    case FrontendKind::Window:
      return WindowWait(f.window, deadlineNs, f.watch.active ? &f.watch : nullptr);
    case FrontendKind::Web:
      break;  // the web player only
    case FrontendKind::Export:
      return ExportWait(f.exporter, f.headless, deadlineNs, forViewer, keyboardEmpty);
  }
  return {};
}

void FrontendViewerWait(Frontend& f, const ViewerWait& wait) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Terminal:
    case FrontendKind::Window:
    case FrontendKind::Web:
      return;  // a viewer (or the --keys list) answers whatever the wait is
    case FrontendKind::Export:
      ExportViewerWait(f.exporter, f.headless, wait);
      return;
  }
}

WaitOutcome FrontendPoll(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessPoll(f.headless);
    case FrontendKind::Terminal:
      return TerminalPoll(f.terminal);
    case FrontendKind::Window:
      return WindowPoll(f.window);
    case FrontendKind::Web:
      break;  // the web player only
    case FrontendKind::Export:
      return HeadlessPoll(f.headless);
  }
  return {};
}

void FrontendSuspend(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return;  // nothing on screen to give back
    case FrontendKind::Terminal:
      TerminalSuspend(f.terminal);
      return;
    case FrontendKind::Window:
      return;  // the command runs in the terminal the show started from
    case FrontendKind::Web:
      break;  // the web player only
  }
}

void FrontendResume(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return;
    case FrontendKind::Terminal:
      TerminalResume(f.terminal);
      return;
    case FrontendKind::Window:
      WindowResume(f.window);
      return;
    case FrontendKind::Web:
      break;  // the web player only
  }
}

bool FrontendRealClock(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return f.headless.realtime || f.headless.simulatedLateNs > 0;
    case FrontendKind::Export:
      return false;  // the virtual clock
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      return true;
    case FrontendKind::Web:
      break;  // the web player only
  }
  return true;
}

bool FrontendIsInteractive(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return false;
    case FrontendKind::Terminal:
    case FrontendKind::Window:
      return true;
    case FrontendKind::Web:
      break;  // the web player only
  }
  return false;
}

RunAnswer FrontendAskRun(Frontend& f, std::string_view command) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return RunAnswer::Skip;  // nobody to ask
    case FrontendKind::Terminal:
      return TerminalAskRun(f.terminal, command);
    case FrontendKind::Window:
      return WindowAskRun(f.window, command);
    case FrontendKind::Web:
      break;  // the web player only
  }
  return RunAnswer::Skip;
}

void FrontendClose(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return;  // the frames file, and the export's file, belong to the caller
    case FrontendKind::Terminal:
      TerminalClose(f.terminal);
      return;
    case FrontendKind::Window:
      WindowClose(f.window);
      return;
    case FrontendKind::Web:
      break;  // the web player only
  }
}

bool FrontendPlaysAudio(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return false;  // nobody listens; --wav is written beside the frontend
    case FrontendKind::Export:
      return ExportTakesAudio(f.exporter);  // a video's sound track
    case FrontendKind::Terminal:
      return f.terminal.audio.open;
    case FrontendKind::Window:
      return f.window.audio.open;
    case FrontendKind::Web:
      break;  // the web player only
  }
  return false;
}

void FrontendPlayAudio(Frontend& f, const int16_t* samples, size_t count) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;
    case FrontendKind::Export:
      ExportAudio(f.exporter, samples, count);
      return;
    case FrontendKind::Terminal:
      AudioDeviceQueue(f.terminal.audio, samples, count);
      return;
    case FrontendKind::Window:
      AudioDeviceQueue(f.window.audio, samples, count);
      return;
    case FrontendKind::Web:
      break;  // the web player only
  }
}

}  // namespace textshow
