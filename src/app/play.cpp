// Playing a show from the command line's options.
#include "app/play.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "app/show_messages.h"
#include "app/show_setup.h"
#include "app/watch.h"
#include "frontends/frontend_records.h"
#include "frontends/page_name.h"
#include "console/audio.h"
#include "console/clock.h"
#include "console/errors.h"
#include "engine/show.h"
#include "frontends/dump.h"
#include "frontends/end_signal.h"
#include "frontends/headless.h"
#include "frontends/terminal.h"
#include "frontends/terminal_colors.h"
#include "frontends/wav_writer.h"
#include "frontends/window.h"

namespace textshow {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens an output file; "-" is standard output (a copy of its descriptor,
// closed with the file).
bool OpenOutput(const std::string& path, FilePtr& file, std::ostream& err) {
  if (path.empty()) return true;
  if (path == "-") {
    int fd = dup(STDOUT_FILENO);
    file.reset(fd >= 0 ? fdopen(fd, "wb") : nullptr);
    if (!file && fd >= 0) close(fd);
  } else {
    file.reset(std::fopen(path.c_str(), "wb"));
  }
  if (!file) {
    err << "textshow: cannot write " << path << "\n";
    return false;
  }
  return true;
}

bool WriteDump(const std::string& path, const std::string& text, std::ostream& out, std::ostream& err) {
  if (path.empty()) return true;
  if (path == "-") {
    out << text;
    out.flush();
    return true;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  if (!f) {
    err << "textshow: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// Whether an output can be written where it is named: not a folder, in a
// folder that exists and may be written to. Checked before the show
// starts, so that a long run does not end in a file it cannot write.
bool CheckOutputPath(const char* option, const std::string& path, std::ostream& err) {
  if (path.empty() || path == "-") return true;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  if (fs::is_directory(p, ec)) {
    err << "textshow: " << option << " " << path << ": it is a folder\n";
    return false;
  }
  fs::path parent = p.parent_path();
  if (parent.empty()) parent = ".";
  if (!fs::is_directory(parent, ec)) {
    err << "textshow: " << option << " " << path << ": there is no folder " << parent.string() << "\n";
    return false;
  }
  bool exists = fs::exists(p, ec);
  if (access(exists ? path.c_str() : parent.c_str(), W_OK) != 0) {
    err << "textshow: " << option << " " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

// All outputs checked: each can be written, and at most one of them is
// standard output ("-"); in a terminal, standard output is the screen.
bool CheckOutputs(const PlayOptions& o, std::ostream& err) {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--dump-screen", &o.dumpScreen}, {"--dump-text", &o.dumpText}, {"--frames", &o.frames},
      {"--trace", &o.trace},            {"--wav", &o.wav},
  };
  int toStdout = 0;
  for (const auto& [option, path] : outputs) {
    if (!CheckOutputPath(option, *path, err)) return false;
    if (*path == "-") {
      ++toStdout;
      bool writtenAtEnd = path == &o.dumpScreen || path == &o.dumpText;
      if (o.terminal && !writtenAtEnd) {
        err << "textshow: " << option << " -: standard output is the terminal the show plays in\n";
        return false;
      }
    }
  }
  if (toStdout > 1) {
    err << "textshow: only one output can be standard output (-)\n";
    return false;
  }
  return true;
}

// The files a run writes as it goes: frames, trace and WAV.
struct RunFiles {
  // A frame's line is 8 KB: a larger buffer writes many of them at once.
  // (Declared first, it outlives the file.)
  std::vector<char> framesBuffer;
  FilePtr frames, trace;
  WavWriter wav;
};

// Opens the frames and trace files the options name (the WAV file is
// opened once the frontend is there).
bool OpenRunFiles(const PlayOptions& o, RunFiles& files, std::ostream& err) {
  if (!OpenOutput(o.frames, files.frames, err) || !OpenOutput(o.trace, files.trace, err)) return false;
  if (files.frames) {
    files.framesBuffer.resize(1 << 20);
    std::setvbuf(files.frames.get(), files.framesBuffer.data(), _IOFBF, files.framesBuffer.size());
  }
  // Line by line, so that a reader following the file sees each line as
  // it runs.
  if (files.trace) std::setvbuf(files.trace.get(), nullptr, _IOLBF, BUFSIZ);
  return true;
}

// Opens the frontend the options name: the terminal or the window (the
// machine configured for a viewer first), else the headless run with its
// outputs. On failure says why in error.
bool OpenFrontend(Show& show, const PlayOptions& o, const HeadlessOutputs& outputs, std::string& error) {
  Machine& m = show.machine;
  if (o.terminal || o.window) {
    ConfigureMachine(m, o);
    show.trace = outputs.trace;
  }
  if (o.terminal) {
    m.frontend->kind = FrontendKind::Terminal;
    TerminalOptions options;
    options.colors = ParseColorTier(o.colors);
    options.mouse = !o.noMouse;
    options.status = !o.noStatus;
    return TerminalOpen(m.frontend->terminal, options, error);
  }
  if (o.window) {
    m.frontend->kind = FrontendKind::Window;
    WindowOptions wo;
    wo.integerScale = o.integerScale;
    wo.title = "textshow - " + std::filesystem::path(o.carrier).filename().string();
    if (WindowOpen(m.frontend->window, wo, error)) return true;
    error = "cannot open a window: " + error;
    return false;
  }
  return SetUpHeadlessShow(show, o, outputs, error);
}

// The machine of a show on the terminal or the window, its frontend open:
// reset for a viewer and the audio started (again, at the time now, for a
// show that plays again under --watch).
void SetUpViewedShow(Show& show, const PlayOptions& o, WavWriter* wav, bool again) {
  Machine& m = show.machine;
  show.restWhenBusy = true;
  m.runPolicy = RunPolicyFor(o, *m.frontend);
  ResetMachine(m);
  if (again)
    AudioRestart(m, wav);
  else
    AudioStart(m, wav);
  FileWatchNote(m.frontend->watch, o.carrier);
}

// --watch: the show played again, as a new show in the same frontend
// (which stays where it is). given are the options before the show file
// was read. A show file that cannot be played now is a run that did not
// start, with the reason.
RunOutcome PlayAgain(Show& show, const PlayOptions& given, std::FILE* trace, WavWriter* wav) {
  auto fresh = std::make_unique<Show>();
  *fresh->machine.frontend = std::move(*show.machine.frontend);
  show = std::move(*fresh);
  PlayOptions o = given;
  ConfigureMachine(show.machine, o);
  show.trace = trace;
  std::ostringstream why;
  if (!PrepareShowFile(o, why)) {
    ResetMachine(show.machine);
    FileWatchNote(show.machine.frontend->watch, o.carrier);
    std::string text = why.str();
    if (text.rfind("textshow: ", 0) == 0) text.erase(0, 10);
    return RunOutcome{false, 2, text.substr(0, text.find('\n'))};
  }
  SetUpViewedShow(show, o, wav, true);
  return RunShowToEnd(show, o);
}

// --watch: plays the show again whenever one of its files changes, in the
// same frontend, until the viewer ends it: from its start (or --start's
// page), or with --watch=page from the last page it showed, when the show
// still reaches that page. A show that ends by itself (its end, STOP, a
// message, an error, or a show file that cannot be played now) stays on
// screen with a note until a file changes or the viewer quits. Returns how
// the last run ended; show is then the last run's.
RunOutcome WatchShow(Show& show, const PlayOptions& given, RunOutcome outcome, std::FILE* trace, WavWriter* wav) {
  std::string page;  // --watch=page: the name of the last label passed
  while (true) {
    if (given.watchPage && outcome.started && !show.pages.currentLabel.empty())
      page = PageName(show.pages.currentLabel);
    if (!outcome.reload) {
      if (outcome.byViewer || EndSignalPending() || outcome.status >= 128) return outcome;
      Frontend& f = *show.machine.frontend;
      FrontendPresent(f, WatchNoteFrame(CaptureFrame(show.machine), WatchNoteLines(outcome, show), outcome.status != 0));
      if (WaitForChange(f) == WatchWaitEnd::Quit) return outcome;
    }
    // The editor's save is complete before the files are read again.
    FileWatchSettle(show.machine.frontend->watch, 150000000, 2000000000);
    if (page.empty()) {
      outcome = PlayAgain(show, given, trace, wav);
      continue;
    }
    PlayOptions atPage = given;
    atPage.start = page;
    outcome = PlayAgain(show, atPage, trace, wav);
    // The page is gone, or the show no longer gets there: from the start.
    if (outcome.status == 2 && outcome.message.rfind("--start ", 0) == 0) outcome = PlayAgain(show, given, trace, wav);
  }
}

// What a run on the frontend left behind.
struct FrontendRun {
  std::string error;  // the frontend or the WAV file could not be opened: nothing ran
  RunOutcome outcome;
  Frame last;  // the screen at the end
  bool wavWritten = true;
};

// Opens the frontend, plays the show on it to its end (with --watch, again
// after every change to its files: given are the options before the show
// file was read) and closes the frontend again, whatever happens, before
// the caller prints anything.
FrontendRun RunOnFrontend(Show& show, const PlayOptions& given, const PlayOptions& o, RunFiles& files) {
  FrontendRun run;
  Machine& m = show.machine;
  HeadlessOutputs outputs{files.frames.get(), files.trace.get(), o.wav.empty() ? nullptr : &files.wav};
  if (!OpenFrontend(show, o, outputs, run.error)) return run;
  // (The frontend stays in place when --watch starts the show again.)
  struct CloseFrontend {
    Frontend& f;
    ~CloseFrontend() {
      FileWatchClose(f.watch);
      FrontendClose(f);
    }
  } closeFrontend{*m.frontend};
  const bool viewer = o.terminal || o.window;
  if (!o.wav.empty() && !WavOpen(files.wav, o.wav, kAudioRate)) {
    run.error = "cannot write " + o.wav;
    return run;
  }
  if (o.watch) FileWatchOpen(m.frontend->watch);
  if (viewer) SetUpViewedShow(show, o, outputs.wav, false);
  run.outcome = RunShowToEnd(show, o);
  if (o.watch && run.outcome.started)
    run.outcome = WatchShow(show, given, run.outcome, files.trace.get(), outputs.wav);
  run.wavWritten = WavClose(files.wav);
  if (!run.outcome.started) return run;
  run.last = show.endFrame ? *show.endFrame : CaptureFrame(m);
  if (!show.endFrame) PresentFinal(m);
  return run;
}

// Tells the viewer how the run ended: a busy loop that was rested, a
// fatal error or a stopped headless run.
void ReportEnd(Show& show, int status, const std::string& message, std::ostream& err) {
  // A viewer who ended a show that looped without waiting learns where.
  if (show.busy.rested) {
    std::string where = BusyLoopReport(show);
    err << "textshow: the show was running lines without letting time pass" << (where.empty() ? "" : ", " + where)
        << "\n";
  }
  switch (status) {
    case 2:  // --start could not reach its label
      err << "textshow: " << message << "\n";
      break;
    case 1:
    case 3:
      err << message << "\n" << MessageDetails(show, status, message);
      break;
    case 4:
      err << "textshow: " << (message.empty() ? "the headless run stopped" : message);
      if (show.lineNumber > 0) err << " (script line " << show.lineNumber << ": " << show.lineText << ")";
      err << "\n";
      break;
    default:
      break;
  }
}

}  // namespace

// Looks at the file named as the show (or the bytes given for it) before
// anything else happens: a folder, an empty file or a file that is
// neither a carrier nor text is refused; a text without a DOS program
// header plays as a bare script, with a note. A bare script is handed on
// prepared in memory (UTF-8, LF line ends).
bool PrepareShowFile(PlayOptions& o, std::ostream& err) {
  std::string error;
  FileKind kind = o.carrierBytes ? ClassifyBytes(*o.carrierBytes) : ClassifyFile(o.carrier, error);
  if (kind == FileKind::Missing || kind == FileKind::Folder) {
    err << "textshow: " << NotAShowReason(o.carrier, kind, error, "a show") << "\n";
    return false;
  }
  if (!o.bareScript) {
    switch (kind) {
      case FileKind::Carrier:
        if (o.encoding) {
          err << "textshow: --encoding is for bare scripts; a carrier's script is played as its bytes stand\n";
          return false;
        }
        return true;
      case FileKind::Empty:
        err << "textshow: " << o.carrier << " is not a show: it is empty\n";
        return false;
      case FileKind::Binary:
        err << "textshow: " << o.carrier << " is not a show: no DOS program header (a bare script needs --script)\n";
        return false;
      default:
        break;
    }
  }
  std::vector<uint8_t> bytes;
  if (o.carrierBytes) {
    bytes = *o.carrierBytes;
  } else if (!ReadFileBytes(o.carrier, bytes, error)) {
    err << "textshow: " << error << "\n";
    return false;
  }
  std::string notes;
  if (!PrepareBareScript(bytes, o.encoding.value_or(ScriptEncoding::Auto), notes, error)) {
    err << "textshow: " << o.carrier << ": " << error << " (--encoding cp437 reads it byte by byte)\n";
    return false;
  }
  if (!o.bareScript) {
    err << "textshow: " << o.carrier << " has no DOS program header; playing it as a bare script"
        << (notes.empty() ? "" : " (" + notes + ")") << "\n";
  }
  o.bareScript = true;
  o.carrierBytes = std::move(bytes);
  return true;
}

bool CheckPlayOptions(PlayOptions& o, bool stdoutIsTerminal, std::string& error) {
  if (o.window && o.headless) {
    error = "choose one of --headless and --window";
    return false;
  }
  if (!o.headless && (!o.keys.empty() || !o.frames.empty() || o.stopAfterMs || o.realtime)) {
    error = "--keys, --frames, --stop-after and --realtime are for headless runs (add --headless)";
    return false;
  }
  if (o.integerScale && !o.window) {
    error = "--integer-scale is an option of --window";
    return false;
  }
  if (o.watch && o.headless) {
    error = "--watch is for the terminal and the window, where an author watches the show";
    return false;
  }
  if (o.watch && !o.wav.empty()) {
    error = "--watch plays the show again and again; --wav records one run";
    return false;
  }
  if (!o.headless && !o.window) {
    if (!stdoutIsTerminal) {
      error = "a show needs a terminal, --window or --headless";
      return false;
    }
    o.terminal = true;
  }
  return true;
}

int PlayShow(const PlayOptions& given, std::ostream& out, std::ostream& err) {
  auto show = std::make_unique<Show>();
  // A show file that cannot be played and outputs that cannot be written
  // are reported before the terminal changes or a window opens at all.
  PlayOptions o = given;
  if (!PrepareShowFile(o, err) || !CheckOutputs(o, err)) return 2;
  // A signal that ends the run is acted on at the next wait (the terminal
  // frontend puts its own handlers over these while it holds the terminal).
  EndSignalHandlers endSignals;
  CatchEndSignals(endSignals);
  struct ReleaseSignals {
    EndSignalHandlers& h;
    ~ReleaseSignals() { ReleaseEndSignals(h); }
  } releaseSignals{endSignals};

  RunFiles files;
  if (!OpenRunFiles(o, files, err)) return 2;
  // The real screen is given back before anything is printed.
  const FrontendRun run = RunOnFrontend(*show, given, o, files);
  if (!run.error.empty()) {
    err << "textshow: " << run.error << "\n";
    return 2;
  }
  if (!run.outcome.started) {
    err << "textshow: " << run.outcome.message << "\n";
    return 2;
  }
  int status = run.outcome.status;
  if (!run.wavWritten) err << "textshow: cannot write " << o.wav << "\n";
  ReportEnd(*show, status, run.outcome.message, err);
  bool written = WriteDump(o.dumpScreen, DumpScreenHex(run.last.cells), out, err);
  written = WriteDump(o.dumpText, DumpScreenText(run.last.cells), out, err) && written;
  if ((!written || !run.wavWritten) && status == 0) status = 2;
  return status;
}

}  // namespace textshow
