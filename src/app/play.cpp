// Playing a show from the command line's options.
#include "app/play.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/show_setup.h"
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

bool OpenOutput(const std::string& path, FilePtr& file, std::ostream& err) {
  if (path.empty()) return true;
  file.reset(std::fopen(path.c_str(), "wb"));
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

}  // namespace

int PlayShow(const PlayOptions& o, std::ostream& out, std::ostream& err) {
  auto show = std::make_unique<Show>();
  Machine& m = show->machine;
  // A signal that ends the run is acted on at the next wait (the terminal
  // frontend puts its own handlers over these while it holds the terminal).
  EndSignalHandlers endSignals;
  CatchEndSignals(endSignals);
  struct ReleaseSignals {
    EndSignalHandlers& h;
    ~ReleaseSignals() { ReleaseEndSignals(h); }
  } releaseSignals{endSignals};

  // A frame's line is 8 KB: a larger buffer writes many of them at once.
  // (Declared first, it outlives the file.)
  std::vector<char> framesBuffer;
  FilePtr frames, trace;
  if (!OpenOutput(o.frames, frames, err) || !OpenOutput(o.trace, trace, err)) return 2;
  if (frames) {
    framesBuffer.resize(1 << 20);
    std::setvbuf(frames.get(), framesBuffer.data(), _IOFBF, framesBuffer.size());
  }
  WavWriter wav;
  HeadlessOutputs outputs{frames.get(), trace.get(), o.wav.empty() ? nullptr : &wav};
  if (o.terminal || o.window) {
    ConfigureMachine(m, o);
    show->trace = trace.get();
    // A carrier that cannot be opened is reported before the terminal
    // changes or a window opens at all.
    std::FILE* probe = o.carrierBytes ? nullptr : std::fopen(o.carrier.c_str(), "rb");
    if (probe) std::fclose(probe);
    if (!probe && !o.carrierBytes) {
      err << "textshow: cannot open " << o.carrier << ": " << std::strerror(errno) << "\n";
      return 2;
    }
  }
  if (o.terminal) {
    m.frontend.kind = FrontendKind::Terminal;
    TerminalOptions options;
    options.colors = ParseColorTier(o.colors);
    options.mouse = !o.noMouse;
    std::string error;
    if (!TerminalOpen(m.frontend.terminal, options, error)) {
      err << "textshow: " << error << "\n";
      return 2;
    }
  } else if (o.window) {
    m.frontend.kind = FrontendKind::Window;
    WindowOptions wo;
    wo.integerScale = o.integerScale;
    wo.title = "textshow - " + std::filesystem::path(o.carrier).filename().string();
    std::string windowError;
    if (!WindowOpen(m.frontend.window, wo, windowError)) {
      err << "textshow: cannot open a window: " << windowError << "\n";
      return 2;
    }
  } else {
    std::string error;
    if (!SetUpHeadlessShow(*show, o, outputs, error)) {
      err << "textshow: " << error << "\n";
      return 2;
    }
  }
  // Whatever happens, the real screen is given back before anything is
  // printed.
  struct CloseFrontend {
    Frontend& f;
    ~CloseFrontend() { FrontendClose(f); }
  } closeFrontend{m.frontend};
  if (o.terminal || o.window) {
    m.runPolicy = RunPolicyFor(o, m.frontend);
    ResetMachine(m);
  }
  if (!o.wav.empty() && !WavOpen(wav, o.wav, kAudioRate)) {
    err << "textshow: cannot write " << o.wav << "\n";
    return 2;
  }
  if (o.terminal || o.window) AudioStart(m, outputs.wav);

  RunOutcome outcome = RunShowToEnd(*show, o);
  if (!outcome.started) {
    FrontendClose(m.frontend);
    err << "textshow: " << outcome.message << "\n";
    WavClose(wav);
    return 2;
  }
  int status = outcome.status;
  const std::string& message = outcome.message;
  bool wavWritten = WavClose(wav);
  if (!wavWritten) err << "textshow: cannot write " << o.wav << "\n";

  Frame last = show->endFrame ? *show->endFrame : CaptureFrame(m);
  if (!show->endFrame) PresentFinal(m);
  FrontendClose(m.frontend);

  switch (status) {
    case 1:
      err << message << "\n";
      break;
    case 3:
      err << message << "\n";
      if (show->lineNumber > 0) err << "in script line " << show->lineNumber << ": " << show->lineText << "\n";
      break;
    case 4:
      if (!message.empty()) err << "textshow: " << message << "\n";
      break;
    default:
      break;
  }
  bool written = WriteDump(o.dumpScreen, DumpScreenHex(last.cells), out, err);
  written = WriteDump(o.dumpText, DumpScreenText(last.cells), out, err) && written;
  if ((!written || !wavWritten) && status == 0) status = 2;
  return status;
}

}  // namespace textshow
