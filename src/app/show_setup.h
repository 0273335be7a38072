// A show set up from the play options and run to its outcome, without
// opening any file or output of its own: the one set-up of the machine
// that playing, the tests, the fuzz targets and export share.
#pragma once

#include <cstdio>
#include <string>

#include "app/play.h"
#include "engine/show.h"
#include "frontends/wav_writer.h"

namespace textshow {

// The outputs a headless run writes to, opened by the caller (nullptr:
// none).
struct HeadlessOutputs {
  std::FILE* frames = nullptr;
  std::FILE* trace = nullptr;
  WavWriter* wav = nullptr;
};

// The machine as the options describe it, whatever the frontend: the
// adapter (--mono), the mouse driver, the sound card, the seed, the files
// (the carrier's folder, drives, --safe, a folder in memory) and the
// pacing of frames.
void ConfigureMachine(Machine& m, const PlayOptions& o);

// What RUN lines do: --safe skips them, --allow-run runs them, otherwise an
// interactive frontend asks and any other skips.
RunPolicy RunPolicyFor(const PlayOptions& o, const Frontend& frontend);

// A show ready to start headless: the machine configured, the headless
// frontend on the virtual clock (or the real one with --realtime), the
// --keys events, --stop-after, the guards against lines that let no time
// pass and against too many lines, the machine reset and the audio
// started. False with the reason when --keys cannot be read.
bool SetUpHeadlessShow(Show& show, const PlayOptions& o, const HeadlessOutputs& outputs, std::string& error);

// How a run ended: its exit status and message. A carrier that cannot be
// opened is status 2 with the reason, and the show never started; the
// show's line number and text (for the report of a fatal error) stay in
// the Show.
struct RunOutcome {
  bool started = false;
  int status = 0;
  std::string message;
  bool byViewer = false;  // the viewer ended the show (ESC, a closed window)
  bool reload = false;    // --watch saw a file of the show change: it plays again
};

// Starts the show (the carrier from the options' bytes when they give
// them, else from its file) and runs its lines until it ends; then the
// script is closed and, for a show that started and ended, the audio
// finished. With o.start the show first runs unseen to that label
// (RunUnseenToStart): a label the run cannot reach ends it with status 2
// and the reason.
RunOutcome RunShowToEnd(Show& show, const PlayOptions& o);

// The run to the label of --start: on a headless frontend's virtual clock
// from now, drawing and recording nothing, every wait for the viewer
// answered with the key that goes on (engine/start_label.h), RUN lines
// skipped unless --allow-run, a loop that lets no time pass stopped. Then
// the frontend, its outputs and its guards are as they were, and the
// show's time starts afresh at the frontend's clock: from the label on the
// show plays as it would have, with the state it would have had. Throws
// ProgramEnd with status 2 and the reason when the label is not reached
// (no such label, the show ends first, a menu with no way to it, a
// circle), and lets the show's own errors on the way through.
void RunUnseenToStart(Show& show, const PlayOptions& o);

}  // namespace textshow
