// The real machine under the emulated one. The emulated PC calls these few
// functions at its waits; each one switches on the frontend's kind.
#pragma once

#include <cstdint>

#include "frontends/frame.h"
#include "frontends/headless.h"
#include "frontends/window.h"

namespace textshow {

// The terminal frontend joins this list when it is built.
enum class FrontendKind : uint8_t {
  Headless,
  Window,
};

struct Frontend {
  FrontendKind kind = FrontendKind::Headless;
  HeadlessState headless;
  WindowState window;
};

// Nanoseconds since the program started, on the frontend's clock.
int64_t FrontendNow(Frontend& f);

// Shows the frame (or records it, headless).
void FrontendPresent(Frontend& f, const Frame& frame);

// Lets time pass until deadlineNs (kNoDeadline: until input). forViewer
// marks the waits where the show waits for the viewer; keyboardEmpty says
// whether the emulated keyboard buffer is empty. Returns early with the
// input events that arrived.
WaitOutcome FrontendWait(Frontend& f, int64_t deadlineNs, bool forViewer, bool keyboardEmpty);

// Input that is already there, without letting time pass.
WaitOutcome FrontendPoll(Frontend& f);

// Gives the screen back to an ordinary console while a command runs, and
// takes it again afterwards.
void FrontendSuspend(Frontend& f);
void FrontendResume(Frontend& f);

// Whether the frontend runs on the real clock (waits are then chained on
// deadlines so that pacing does not drift).
bool FrontendRealClock(const Frontend& f);

// Whether a human watches (RUN asks only such a viewer).
bool FrontendIsInteractive(const Frontend& f);

}  // namespace textshow
