// The clock, the delay and the waits, with the pacing of presented frames.
#include "console/clock.h"

#include <algorithm>
#include <cmath>

#include "console/audio.h"
#include "console/errors.h"
#include "console/input.h"
#include "frontends/end_signal.h"

namespace textshow {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kFramePeriodNs = kNsPerSecond / 60;
// How far real time may have run past the last deadline before the next
// wait starts afresh from now instead of from that deadline. It covers a
// slow draw between two steps (which the chain absorbs, so an effect keeps
// its length) but not a stall such as a suspended program.
constexpr int64_t kChainSlackNs = 50000000;
// How long before the queued tones end a foreground tone or note wakes to
// queue the next one, on the real clock: more than a late wake-up takes.
constexpr int64_t kToneLeadNs = 20000000;

// Whether the display shows what was last presented (as far as the
// frontend keeps it: the headless one keeps the cells only).
bool ShowsLastPresented(const Machine& m) {
  return m.present.any && DisplayShows(m, m.present.last, FrontendRecordsCellsOnly(*m.frontend));
}

void Present(Machine& m, const Frame& f) {
  FrontendPresent(*m.frontend, f);
  m.present.any = true;
  m.present.last = f;
  m.present.lastNs = NowNs(m);
}

// A signal that ends the run, caught during the wait: the run ends here,
// with its files complete.
void EndOnSignal() {
  if (int sig = EndSignalPending()) throw ProgramEnd{128 + sig, "", sig};
}

void HandleEnd(WaitEnd end) {
  switch (end) {
    case WaitEnd::Reached:
      return;
    case WaitEnd::NoInputLeft:
      throw ProgramEnd{4, "the show waits for the viewer and no key is left in --keys"};
    case WaitEnd::StopReached:
      throw ProgramEnd{4, "--stop-after was reached"};
    case WaitEnd::FilesChanged:
      throw ReloadShow{};
  }
}

// Lets time pass to the deadline without presenting; the audio of the
// time that passed is rendered.
void PassTime(Machine& m, int64_t deadlineNs) {
  while (NowNs(m) < deadlineNs) {
    WaitOutcome out = FrontendWait(*m.frontend, AudioWaitSlice(m, deadlineNs), false, KeyboardEmpty(m));
    AudioRenderTo(m, NowNs(m));
    EndOnSignal();
    ApplyInput(m, out.events);
    HandleEnd(out.end);
  }
}

// At the start of a wait: presents the display when it changed, at most
// once a frame period unless every wait presents or the show now waits for
// the viewer. A change that comes too soon is shown once the period is
// over, if this wait lasts that long.
void PresentAtWait(Machine& m, int64_t deadlineNs, bool forViewer) {
  if (ShowsLastPresented(m)) return;
  int64_t now = NowNs(m);
  if (!m.present.any || m.present.everyWait || forViewer || now - m.present.lastNs >= kFramePeriodNs) {
    Present(m, CaptureFrame(m));
    return;
  }
  // The page as it stands now, shown when the period is over (a change
  // that this wait does not outlast is not captured at all).
  int64_t due = m.present.lastNs + kFramePeriodNs;
  if (deadlineNs >= due) {
    Frame f = CaptureFrame(m);
    PassTime(m, due);
    Present(m, f);
  }
}

}  // namespace

int64_t NowNs(Machine& m) { return FrontendNow(*m.frontend); }

uint32_t TicksAt(int64_t ns) {
  __int128 t = static_cast<__int128>(ns) * kPitHz / (static_cast<__int128>(kTickDivisor) * kNsPerSecond);
  return static_cast<uint32_t>(t);
}

int64_t TickStartNs(int64_t tick) {
  __int128 num = static_cast<__int128>(tick) * kTickDivisor * kNsPerSecond;
  return static_cast<int64_t>((num + kPitHz - 1) / kPitHz);
}

int64_t TicksToNs(double ticks) {
  return std::llround(ticks * static_cast<double>(kTickDivisor) * 1e9 / static_cast<double>(kPitHz));
}

int64_t DelayUnitsToNs(int64_t units) {
  __int128 num = static_cast<__int128>(units) * kTickDivisor * kNsPerSecond * 2;
  __int128 den = static_cast<__int128>(kPitHz) * 44 * 2;
  return static_cast<int64_t>((num + den / 2) / den);
}

uint32_t ReadTicks(Machine& m) { return TicksAt(NowNs(m)); }

int64_t WaitStartNs(Machine& m) {
  int64_t now = NowNs(m);
  if (FrontendRealClock(*m.frontend) && m.clock.chained && now >= m.clock.lastDeadlineNs &&
      now - m.clock.lastDeadlineNs <= kChainSlackNs)
    return m.clock.lastDeadlineNs;
  return now;
}

int64_t ToneStartNs(Machine& m) {
  return std::max({m.clock.tonesEndNs, WaitStartNs(m), AudioOpenFromNs(m)});
}

void WaitUntil(Machine& m, int64_t deadlineNs) {
  if (deadlineNs <= NowNs(m)) return;
  ++m.clock.waits;
  PresentAtWait(m, deadlineNs, false);
  PassTime(m, deadlineNs);
  m.clock.lastDeadlineNs = deadlineNs;
  m.clock.chained = true;
}

void WaitForToneQueue(Machine& m) {
  int64_t lead = FrontendRealClock(*m.frontend) ? kToneLeadNs : 0;
  WaitUntil(m, m.clock.tonesEndNs - lead);
}

void WaitUntilTonesEnd(Machine& m, int64_t endNs) {
  WaitUntil(m, endNs);
  // Woken past endNs in WaitForToneQueue's early wait: the chain goes on
  // from endNs, where a wait for it would have left it.
  if (FrontendRealClock(*m.frontend) && m.clock.chained && m.clock.lastDeadlineNs < endNs &&
      m.clock.lastDeadlineNs >= endNs - kToneLeadNs && NowNs(m) >= endNs)
    m.clock.lastDeadlineNs = endNs;
}

void WaitTicks(Machine& m, int n) {
  for (int i = 0; i < n; ++i) {
    // The low byte of the count changes exactly when the next tick begins.
    int64_t next = TickStartNs(static_cast<int64_t>(TicksAt(NowNs(m))) + 1);
    WaitUntil(m, next);
  }
}

int32_t CalibrateDelay(Machine&) {
  // A 486 of the time counted about this many passes per tick; the number
  // only has to be plausible, since units are timed by the clock.
  return 44 * 2000;
}

void Delay(Machine& m, int units, int32_t /*calibration*/) {
  // Kept: the count is an unsigned 16-bit word: -1 waits 65535 units.
  uint16_t n = static_cast<uint16_t>(units);
  if (n == 0) return;
  int64_t deadline = WaitStartNs(m) + DelayUnitsToNs(n);
  WaitUntil(m, deadline);
  // A step whose deadline had already passed still moves the chain on, so
  // that the steps after it make up the time; otherwise every later step
  // would find the same old deadline passed and the effect would rush.
  m.clock.lastDeadlineNs = deadline;
  m.clock.chained = true;
}

bool WaitForInput(Machine& m, int64_t deadlineNs, bool forViewer) {
  if (!forViewer && deadlineNs <= NowNs(m)) return false;
  ++m.clock.waits;
  PresentAtWait(m, deadlineNs, forViewer);
  if (forViewer) FrontendViewerWait(*m.frontend, m.viewerWait);
  while (true) {
    WaitOutcome out = FrontendWait(*m.frontend, AudioWaitSlice(m, deadlineNs), forViewer, KeyboardEmpty(m));
    AudioRenderTo(m, NowNs(m));
    EndOnSignal();
    HandleEnd(out.end);
    if (!out.events.empty()) {
      ApplyInput(m, out.events);
      m.clock.chained = false;
      return true;
    }
    if (deadlineNs != kNoDeadline && NowNs(m) >= deadlineNs) {
      m.clock.lastDeadlineNs = deadlineNs;
      m.clock.chained = true;
      return false;
    }
  }
}

void RestBetweenLines(Machine& m) {
  if (!ShowsLastPresented(m)) Present(m, CaptureFrame(m));
  int64_t until = NowNs(m) + kFramePeriodNs;
  while (NowNs(m) < until) {
    WaitOutcome out = FrontendWait(*m.frontend, AudioWaitSlice(m, until), false, KeyboardEmpty(m));
    AudioRenderTo(m, NowNs(m));
    HandleEnd(out.end);
    if (!out.events.empty()) {
      ApplyInput(m, out.events);
      return;  // the line loop sees the key (ESC) at once
    }
  }
}

void RestartTime(Machine& m) {
  uint64_t waits = m.clock.waits;
  m.clock = ClockState{};
  m.clock.waits = waits;
  m.music.queuedStarts.fill(0);
  m.music.nextQueued = 0;
  bool everyWait = m.present.everyWait;
  m.present = PresentState{};
  m.present.everyWait = everyWait;
  m.speakerPorts.told = 0;
  AudioStart(m, m.audio.wav);
}

void PresentFinal(Machine& m) {
  if (ShowsLastPresented(m)) return;
  Present(m, CaptureFrame(m));
}

}  // namespace textshow
