// Playing a show from the command line's options.
#include "app/play.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "console/clock.h"
#include "console/errors.h"
#include "engine/show.h"
#include "frontends/dump.h"
#include "frontends/headless.h"

namespace textshow {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Headless runs on the virtual clock stop a show that loops this long
// without ever letting time pass.
constexpr uint64_t kMaxLinesWithoutTime = 10000000;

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

std::string CarrierFolder(const std::string& carrier) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(carrier, ec);
  if (ec) p = carrier;
  return p.parent_path().string();
}

}  // namespace

int PlayShow(const PlayOptions& o, std::ostream& out, std::ostream& err) {
  auto show = std::make_unique<Show>();
  Machine& m = show->machine;
  m.crtPortByte = o.mono ? kCrtMono : kCrtColour;
  m.mouse.installed = !o.noMouse;
  m.soundCard = !o.noSoundCard;
  m.seed = o.seed;
  m.files.carrierPath = o.carrier;
  m.files.carrierDir = CarrierFolder(o.carrier);
  m.files.drives = o.drives;
  m.files.safe = o.safe;
  m.runPolicy = (o.safe || !o.allowRun) ? RunPolicy::Skip : RunPolicy::Allow;
  m.present.everyWait = o.everyWait;

  // The window stays open for the whole run and closes on every way out.
  struct WindowCloser {
    WindowState* window = nullptr;
    ~WindowCloser() {
      if (window) WindowClose(*window);
    }
  } windowCloser;
  m.frontend.kind = o.window ? FrontendKind::Window : FrontendKind::Headless;
  HeadlessState& h = m.frontend.headless;
  h.realtime = o.realtime;
  std::string keyError;
  auto events = ParseKeyList(o.keys, keyError);
  if (!events) {
    err << "textshow: --keys: " << keyError << "\n";
    return 2;
  }
  if (o.stopAfterMs) h.stopAfterNs = *o.stopAfterMs * 1000000;
  FilePtr frames, trace;
  if (!OpenOutput(o.frames, frames, err) || !OpenOutput(o.trace, trace, err)) return 2;
  h.frames = frames.get();
  show->trace = trace.get();
  show->maxLinesWithoutTime = (o.realtime || o.window) ? 0 : kMaxLinesWithoutTime;
  if (o.window) {
    WindowOptions wo;
    wo.integerScale = o.integerScale;
    wo.title = "textshow - " + std::filesystem::path(o.carrier).filename().string();
    std::string windowError;
    windowCloser.window = &m.frontend.window;
    if (!WindowOpen(m.frontend.window, wo, windowError)) {
      err << "textshow: cannot open a window: " << windowError << "\n";
      return 2;
    }
  }
  ResetMachine(m);
  HeadlessSetEvents(h, *events);

  int status = 0;
  std::string message;
  try {
    std::string error;
    if (!StartShow(*show, o.carrier, o.bareScript, error)) {
      err << "textshow: cannot open " << o.carrier << ": " << error << "\n";
      return 2;
    }
    RunLines(*show);
  } catch (const ProgramEnd& e) {
    status = e.status;
    message = e.message;
  } catch (const FatalError& e) {
    status = 3;
    message = e.text;
  }
  CloseScript(show->source);

  Frame last = show->endFrame ? *show->endFrame : CaptureFrame(m);
  if (!show->endFrame) PresentFinal(m);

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
  if (!written && status == 0) status = 2;
  return status;
}

}  // namespace textshow
