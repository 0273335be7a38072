// The signals that end a run (Ctrl+C, Ctrl+\, SIGTERM, SIGHUP): the first
// one is noted and the run ends at its next wait, so that the trace, the
// frames and the WAV file are complete and the screen is given back; then
// the program ends as that signal. A second one ends the program at once.
#pragma once

#include <csignal>

namespace textshow {

// The handlers installed by CatchEndSignals, and what they replaced.
struct EndSignalHandlers {
  bool installed = false;
  struct sigaction previous[4] = {};
};

// Whether sig is one of the signals that end a run.
bool IsEndSignal(int sig);

// Installs the handlers (a signal the program was started with ignored
// stays ignored). A signal noted before stays noted.
void CatchEndSignals(EndSignalHandlers& h);

// Puts the handlers that CatchEndSignals replaced back; a signal noted
// stays noted.
void ReleaseEndSignals(EndSignalHandlers& h);

// Notes sig as the signal that ends the run; async-signal-safe. False when
// one was noted already (the caller then ends the program at once).
bool NoteEndSignal(int sig);

// The signal noted, 0 while none.
int EndSignalPending();

// Ends the program as sig does by default (the shell then reports it as
// usual); returns only if sig does not end the program.
void EndAsSignal(int sig);

}  // namespace textshow
