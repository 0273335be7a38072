// The frontend interface: one switch per function over the frontend kinds,
// for both builds. The program holds every kind but the page; the web
// player (WebAssembly) holds the page and the headless frontend. A build
// never chooses a kind it lacks, and the calls of those kinds are left out
// of it at compile time (if constexpr), so that the web player links
// neither SDL nor the terminal.
#include "frontends/frontend.h"

#include "frontends/frontend_records.h"

namespace textshow {

namespace {

#ifdef __EMSCRIPTEN__
constexpr bool kWebPlayer = true;
#else
constexpr bool kWebPlayer = false;
#endif
constexpr bool kProgram = !kWebPlayer;

}  // namespace

int64_t FrontendNow(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return HeadlessNow(f.headless);
    case FrontendKind::Terminal:
      if constexpr (kProgram) return TerminalNow(f.terminal);
      break;
    case FrontendKind::Window:
      if constexpr (kProgram) return WindowNow(f.window);
      break;
    case FrontendKind::Web:
      if constexpr (kWebPlayer) return WebNow(f.web);
      break;
  }
  return 0;
}

void FrontendPresent(Frontend& f, const Frame& frame) {
  switch (f.kind) {
    case FrontendKind::Headless:
      HeadlessPresent(f.headless, frame);
      return;
    case FrontendKind::Terminal:
      if constexpr (kProgram) TerminalPresent(f.terminal, frame);
      return;
    case FrontendKind::Window:
      if constexpr (kProgram) WindowPresent(f.window, frame);
      return;
    case FrontendKind::Web:
      if constexpr (kWebPlayer) WebPresent(f.web, frame);
      return;
    case FrontendKind::Export:
      if constexpr (kProgram) ExportPresent(f.exporter, f.headless, frame);
      return;
  }
}

WaitOutcome FrontendWait(Frontend& f, int64_t deadlineNs, bool forViewer, bool keyboardEmpty) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return HeadlessWait(f.headless, deadlineNs, forViewer, keyboardEmpty);
    case FrontendKind::Terminal:
      if constexpr (kProgram) return TerminalWait(f.terminal, deadlineNs, f.watch.active ? &f.watch : nullptr);
      break;
    case FrontendKind::Window:
      if constexpr (kProgram) return WindowWait(f.window, deadlineNs, f.watch.active ? &f.watch : nullptr);
      break;
    case FrontendKind::Web:
      if constexpr (kWebPlayer) return WebWait(f.web, deadlineNs, forViewer);
      break;
    case FrontendKind::Export:
      if constexpr (kProgram) return ExportWait(f.exporter, f.headless, deadlineNs, forViewer, keyboardEmpty);
      break;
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
      if constexpr (kProgram) ExportViewerWait(f.exporter, f.headless, wait);
      return;
  }
}

WaitOutcome FrontendPoll(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return HeadlessPoll(f.headless);
    case FrontendKind::Terminal:
      if constexpr (kProgram) return TerminalPoll(f.terminal);
      break;
    case FrontendKind::Window:
      if constexpr (kProgram) return WindowPoll(f.window);
      break;
    case FrontendKind::Web:
      if constexpr (kWebPlayer) return WebPoll(f.web);
      break;
  }
  return {};
}

void FrontendSuspend(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return;  // nothing on screen to give back
    case FrontendKind::Terminal:
      if constexpr (kProgram) TerminalSuspend(f.terminal);
      return;
    case FrontendKind::Window:
      return;  // the command runs in the terminal the show started from
    case FrontendKind::Web:
      return;  // a page never runs commands
  }
}

void FrontendResume(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
    case FrontendKind::Web:
      return;
    case FrontendKind::Terminal:
      if constexpr (kProgram) TerminalResume(f.terminal);
      return;
    case FrontendKind::Window:
      if constexpr (kProgram) WindowResume(f.window);
      return;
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
    case FrontendKind::Web:
      return true;
  }
  return true;
}

bool FrontendRecordsCellsOnly(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return true;  // the frames file holds the cells
    case FrontendKind::Export:
    case FrontendKind::Terminal:
    case FrontendKind::Window:
    case FrontendKind::Web:
      return false;  // they show the cursor, the border and the pointer too
  }
  return false;
}

bool FrontendWatchesFiles(const Frontend& f) { return f.watch.active; }

void FrontendWatchFile(Frontend& f, const std::string& path) { FileWatchNote(f.watch, path); }

bool FrontendIsInteractive(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return false;
    case FrontendKind::Terminal:
    case FrontendKind::Window:
    case FrontendKind::Web:
      return true;
  }
  return false;
}

RunAnswer FrontendAskRun(Frontend& f, std::string_view command) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return RunAnswer::Skip;  // nobody to ask
    case FrontendKind::Terminal:
      if constexpr (kProgram) return TerminalAskRun(f.terminal, command);
      break;
    case FrontendKind::Window:
      if constexpr (kProgram) return WindowAskRun(f.window, command);
      break;
    case FrontendKind::Web:
      return RunAnswer::Skip;  // RUN lines are skipped in a page
  }
  return RunAnswer::Skip;
}

void FrontendClose(Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
    case FrontendKind::Export:
      return;  // the frames file, and the export's file, belong to the caller
    case FrontendKind::Terminal:
      if constexpr (kProgram) TerminalClose(f.terminal);
      return;
    case FrontendKind::Window:
      if constexpr (kProgram) WindowClose(f.window);
      return;
    case FrontendKind::Web:
      return;  // the page stays as it is; its end card follows the show's end
  }
}

bool FrontendPlaysAudio(const Frontend& f) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return false;  // nobody listens; --wav is written beside the frontend
    case FrontendKind::Export:
      if constexpr (kProgram) return ExportTakesAudio(f.exporter);  // a video's sound track
      return false;
    case FrontendKind::Terminal:
      return f.terminal.audio.open;
    case FrontendKind::Window:
      return f.window.audio.open;
    case FrontendKind::Web:
      // The page takes every block; it plays them once the viewer's first
      // key or click has let it start its audio.
      return true;
  }
  return false;
}

void FrontendPlayAudio(Frontend& f, const int16_t* samples, size_t count) {
  switch (f.kind) {
    case FrontendKind::Headless:
      return;
    case FrontendKind::Export:
      if constexpr (kProgram) ExportAudio(f.exporter, samples, count);
      return;
    case FrontendKind::Terminal:
      if constexpr (kProgram) AudioDeviceQueue(f.terminal.audio, samples, count);
      return;
    case FrontendKind::Window:
      if constexpr (kProgram) AudioDeviceQueue(f.window.audio, samples, count);
      return;
    case FrontendKind::Web:
      if constexpr (kWebPlayer) WebPlayAudio(f.web, samples, count);
      return;
  }
}

}  // namespace textshow
