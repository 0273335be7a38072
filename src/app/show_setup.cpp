// Setting a show up from the play options and running it to its outcome.
#include "app/show_setup.h"

#include <filesystem>

#include "console/audio.h"
#include "console/errors.h"
#include "frontends/headless.h"

namespace textshow {

namespace {

std::string CarrierFolder(const std::string& carrier) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(carrier, ec);
  if (ec) p = carrier;
  return p.parent_path().string();
}

}  // namespace

void ConfigureMachine(Machine& m, const PlayOptions& o) {
  m.crtPortByte = o.mono ? kCrtMono : kCrtColour;
  m.mouse.installed = !o.noMouse;
  m.soundCard = !o.noSoundCard;
  m.seed = o.seed;
  m.files.carrierPath = o.carrier;
  // A folder in memory is no host folder: nothing (a RUN command included)
  // may be pointed at the process's own folder for it.
  m.files.carrierDir = o.memoryFiles ? std::string() : CarrierFolder(o.carrier);
  m.files.drives = o.drives;
  m.files.safe = o.safe;
  m.files.memory = o.memoryFiles;
  m.runWith = o.runWith;
  m.present.everyWait = o.everyWait;
}

RunPolicy RunPolicyFor(const PlayOptions& o, const Frontend& frontend) {
  if (o.safe) return RunPolicy::Skip;
  if (o.allowRun) return RunPolicy::Allow;
  return FrontendIsInteractive(frontend) ? RunPolicy::Ask : RunPolicy::Skip;
}

bool SetUpHeadlessShow(Show& show, const PlayOptions& o, const HeadlessOutputs& outputs, std::string& error) {
  Machine& m = show.machine;
  ConfigureMachine(m, o);
  m.frontend.kind = FrontendKind::Headless;
  HeadlessState& h = m.frontend.headless;
  h.realtime = o.realtime;
  std::string keyError;
  std::optional<std::vector<ScheduledEvent>> events = ParseKeyList(o.keys, keyError);
  if (!events) {
    error = "--keys: " + keyError;
    return false;
  }
  if (o.stopAfterMs) h.stopAfterNs = *o.stopAfterMs * 1000000;
  h.frames = outputs.frames;
  show.trace = outputs.trace;
  show.maxLinesWithoutTime = o.realtime ? 0 : o.maxLinesWithoutTime;
  show.maxLines = o.maxLines;
  m.runPolicy = RunPolicyFor(o, m.frontend);
  ResetMachine(m);
  HeadlessSetEvents(h, *events);
  AudioStart(m, outputs.wav);
  return true;
}

RunOutcome RunShowToEnd(Show& show, const PlayOptions& o) {
  RunOutcome outcome;
  try {
    std::string error;
    bool started = o.carrierBytes ? StartShowFromBytes(show, *o.carrierBytes, o.bareScript, error)
                                  : StartShow(show, o.carrier, o.bareScript, error);
    if (!started) {
      outcome.status = 2;
      outcome.message = "cannot open " + o.carrier + ": " + error;
      return outcome;
    }
    outcome.started = true;
    RunLines(show);
  } catch (const ProgramEnd& e) {
    outcome.started = true;
    outcome.status = e.status;
    outcome.message = e.message;
    outcome.byViewer = e.byViewer;
  } catch (const FatalError& e) {
    outcome.started = true;
    outcome.status = 3;
    outcome.message = e.text;
  } catch (const ReloadShow&) {
    outcome.started = true;
    outcome.reload = true;
  }
  CloseScript(show.source);
  if (outcome.started && !outcome.reload) AudioFinish(show.machine);
  return outcome;
}

}  // namespace textshow
