// The clock of the emulated PC and every wait of the player: the BIOS tick
// count, the calibrated delay, and the waits for time or for the viewer.
// These are the only places where time passes, input arrives and frames
// are presented.
#pragma once

#include <cstdint>

#include "console/machine.h"

namespace textshow {

// 1 193 182 / 65 536 ticks a second.
inline constexpr int64_t kPitHz = 1193182;
inline constexpr int64_t kTickDivisor = 65536;

// Machine time now, in nanoseconds since the start.
int64_t NowNs(Machine& m);

// The BIOS tick count at a time, and the time at which a tick begins.
uint32_t TicksAt(int64_t ns);
int64_t TickStartNs(int64_t tick);

// Nanoseconds of a number of ticks (a real number of them) and of Delay
// units (1/44 tick each), rounded to the nearest nanosecond.
int64_t TicksToNs(double ticks);
int64_t DelayUnitsToNs(int64_t units);

// TickCount now.
uint32_t ReadTicks(Machine& m);

// n times, waits for the low byte of the tick count to change; nothing for
// n <= 0. The first change may come at any moment.
void WaitTicks(Machine& m, int n);

// Loop passes per tick. The delay is timed by the clock, so no loop is
// measured; the number is a plausible one for a PC of the time.
int32_t CalibrateDelay(Machine& m);

// Waits units (taken as unsigned 16-bit) of 1/44 tick each; 0 returns at once.
void Delay(Machine& m, int units, int32_t calibration);

// The moment a wait whose length the show gives (SLEEP, a step of an
// effect, a tone, a sound) starts from. On the real clock it is the
// deadline that the last wait reached, when that wait ended at most a
// moment ago: wake-ups that come a little late then do not add up over a
// show. After a longer stall, after input ended a wait, and on the virtual
// clock, it is now.
int64_t WaitStartNs(Machine& m);

// The moment a tone or note queued now begins: where the tones queued
// before it end, or, when they have ended, where the show's last wait
// ended (WaitStartNs), as on the virtual clock; but never before the audio
// that is still open (AudioOpenFromNs): after a longer stall the tone
// begins late and keeps its length.
int64_t ToneStartNs(Machine& m);

// Lets time pass until deadlineNs; input arriving meanwhile goes into the
// keyboard buffer and the mouse driver.
void WaitUntil(Machine& m, int64_t deadlineNs);

// For a tone or note played in the foreground: waits until the tones queued
// so far are about to end, so that the next one can be queued to begin
// exactly where they end. On the real clock that is a moment before their
// end (a wake-up a little late then neither shortens the next tone nor
// makes the tones drift); on the virtual clock it is their end.
void WaitForToneQueue(Machine& m);

// Waits until endNs, the end of the tones queued before the one just
// queued; afterwards the show's next wait starts from endNs, as after
// WaitUntil(endNs), even when this wake-up came a little late.
void WaitUntilTonesEnd(Machine& m, int64_t endNs);

// Waits until input arrives or the deadline (kNoDeadline: none) passes;
// returns true when input arrived. forViewer marks the waits where a
// headless run hands over its untimed events (WAIT, PAUSE, INPUT, SLEEP).
// A deadline reached is the start of the next wait (WaitStartNs); input
// ends the chain.
bool WaitForInput(Machine& m, int64_t deadlineNs, bool forViewer);

// A rest for a show that runs lines without waiting, on a frontend with
// a viewer: the page presented if it changed (rests come a frame period
// apart at least, so no more than 60 pictures a second), then a frame
// period of sleep that ends early when input arrives (it goes into the
// keyboard buffer, so ESC still ends the show). Not one of the show's
// waits: the count of waits stays as it is.
void RestBetweenLines(Machine& m);

// After the show ran on another clock (the run to a --start label): the
// chain of waits, the tones' end, the music queue's times and the pacing
// of pictures start afresh at the frontend's time now, and the audio
// timeline with them (a sound begun before is not heard).
void RestartTime(Machine& m);

// Presents the page as it stands if it changed since the last frame
// presented: the final frame of a run, and the page under the question
// about a RUN command.
void PresentFinal(Machine& m);

}  // namespace textshow
