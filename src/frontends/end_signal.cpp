// The signals that end a run, noted for the main loop.
#include "frontends/end_signal.h"

#include <unistd.h>

#include "frontends/signal_cleanup.h"

namespace textshow {

namespace {

constexpr int kEndSignals[4] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t gPending = 0;

void OnEndSignal(int sig) {
  if (NoteEndSignal(sig)) return;
  // A second signal: the viewer insists, or the run cannot reach a wait.
  CleanUpForFatalSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

bool IsEndSignal(int sig) {
  for (int s : kEndSignals)
    if (s == sig) return true;
  return false;
}

void CatchEndSignals(EndSignalHandlers& h) {
  if (h.installed) return;
  for (int i = 0; i < 4; ++i) {
    sigaction(kEndSignals[i], nullptr, &h.previous[i]);
    if (h.previous[i].sa_handler == SIG_IGN) continue;  // nohup, a background job
    struct sigaction sa{};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking call returns, and the wait sees the signal.
    sa.sa_flags = 0;
    sigaction(kEndSignals[i], &sa, nullptr);
  }
  h.installed = true;
}

void ReleaseEndSignals(EndSignalHandlers& h) {
  if (!h.installed) return;
  for (int i = 0; i < 4; ++i) sigaction(kEndSignals[i], &h.previous[i], nullptr);
  h.installed = false;
}

bool NoteEndSignal(int sig) {
  if (gPending != 0) return false;
  gPending = sig;
  return true;
}

int EndSignalPending() { return gPending; }

void EndAsSignal(int sig) {
  struct sigaction sa{};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

}  // namespace textshow
