// Setting a show up from the play options and running it to its outcome.
#include "app/show_setup.h"

#include <filesystem>

#include "console/audio.h"
#include "console/clock.h"
#include "console/errors.h"
#include "frontends/frontend_records.h"
#include "frontends/headless.h"

namespace textshow {

namespace {

// Prepares a show's machine from the play options and runs the show, turning the exceptions that
// end it into a RunOutcome. SetUpHeadlessShow builds on ConfigureMachine and RunPolicyFor, and
// must come before RunShowToEnd for a headless run. With a start label, RunShowToEnd first calls
// RunUnseenToStart, which borrows the same Show and Machine under a headless frontend and hands
// them back before the visible run goes on from there.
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
  // Tested first, so --safe wins when --allow-run is given too.
  if (o.safe) return RunPolicy::Skip;
  if (o.allowRun) return RunPolicy::Allow;
  return FrontendIsInteractive(frontend) ? RunPolicy::Ask : RunPolicy::Skip;
}

bool SetUpHeadlessShow(Show& show, const PlayOptions& o, const HeadlessOutputs& outputs, std::string& error) {
  Machine& m = show.machine;
  ConfigureMachine(m, o);
  m.frontend->kind = FrontendKind::Headless;
  HeadlessState& h = m.frontend->headless;
  h.realtime = o.realtime;
  std::string keyError;
  // Parsed before the reset and the audio start, so a bad key list fails with neither begun. The
  // events themselves are set after ResetMachine.
  std::optional<std::vector<ScheduledEvent>> events = ParseKeyList(o.keys, keyError);
  if (!events) {
    error = "--keys: " + keyError;
    return false;
  }
  // Milliseconds to nanoseconds: 1500 becomes 1500000000.
  if (o.stopAfterMs) h.stopAfterNs = *o.stopAfterMs * 1000000;
  h.frames = outputs.frames;
  show.trace = outputs.trace;
  show.maxLinesWithoutTime = o.realtime ? 0 : o.maxLinesWithoutTime;
  show.maxLines = o.maxLines;
  m.runPolicy = RunPolicyFor(o, *m.frontend);
  ResetMachine(m);
  HeadlessSetEvents(h, *events);
  AudioStart(m, outputs.wav);
  return true;
}

void RunUnseenToStart(Show& show, const PlayOptions& o) {
  Machine& m = show.machine;
  std::string error;
  // An unknown label ends the run here, before anything is put aside.
  if (!SetStartLabel(show, o.start, error)) throw ProgramEnd{2, "--start " + o.start + ": " + error};
  // What the run to the label puts aside, given back however it ends (the
  // frontend's own kind above all: it gives the real screen back).
  struct PutAside {
    // The initialiser of aside fills these by position, so a field added or moved here must be
    // matched there.
    Show& show;
    FrontendKind kind;
    HeadlessState headless;
    std::FILE* trace;
    RunPolicy runPolicy;
    bool restWhenBusy;
    uint64_t maxLinesWithoutTime;
    WavWriter* wav;
    // Runs on a normal return and on a throw alike. RestartTime comes last because the frontend
    // must be back in place before time is taken from its clock.
    ~PutAside() {
      Machine& m = show.machine;
      m.frontend->kind = kind;
      m.frontend->headless = std::move(headless);
      m.audio.wav = wav;
      show.trace = trace;
      m.runPolicy = runPolicy;
      show.restWhenBusy = restWhenBusy;
      show.maxLinesWithoutTime = maxLinesWithoutTime;
      show.start.answer = false;
      show.start.answered.clear();
      show.busy = Show::BusyStretch{};
      show.linesWithoutTime = 0;
      RestartTime(m);
    }
  } aside{show,          m.frontend->kind,    std::move(m.frontend->headless), show.trace, m.runPolicy,
          show.restWhenBusy, show.maxLinesWithoutTime, m.audio.wav};
  m.frontend->kind = FrontendKind::Headless;
  // A fresh state has no scheduled events, stop time or frame output from the options, so none of
  // them act before the label.
  m.frontend->headless = HeadlessState{};
  m.audio.wav = nullptr;
  RestartTime(m);
  show.trace = nullptr;
  // Ask becomes Skip, since nobody sees the unseen run to answer.
  m.runPolicy = m.runPolicy == RunPolicy::Allow ? RunPolicy::Allow : RunPolicy::Skip;
  show.restWhenBusy = false;
  show.maxLinesWithoutTime = PlayOptions{}.maxLinesWithoutTime;
  show.start.answer = true;
  const std::string& name = o.start;
  try {
    RunLines(show);
  } catch (const ProgramEnd& e) {
    switch (e.status) {
      // An ordinary end is a failure here, as the label was not reached, so status 0 becomes 2.
      case 0:
        throw ProgramEnd{2, "--start " + name + ": the show ends at script line " + std::to_string(show.lineNumber) +
                                " (" + show.lineText + ") before it reaches the label"};
      case 4: {
        // Status 4 can also come from the limit on all lines. With maxLines 1000 and 1000 lines
        // run, the error passes through unchanged; otherwise it is reported as a loop before the
        // label.
        if (show.maxLines != 0 && show.linesRun >= show.maxLines) throw;
        std::string where = BusyLoopReport(show);
        throw ProgramEnd{2, "--start " + name + ": before the label the show runs lines without letting time pass" +
                                (where.empty() ? "" : ", " + where)};
      }
      default:
        throw;
    }
  }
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
    if (!o.start.empty()) RunUnseenToStart(show, o);
    RunLines(show);
  } catch (const ProgramEnd& e) {
    // Set again in the handlers because an exception may come out of the start call itself, before
    // started was set above.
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
  // A reload skips this, since the show is about to play again.
  if (outcome.started && !outcome.reload) AudioFinish(show.machine);
  return outcome;
}

}  // namespace textshow
