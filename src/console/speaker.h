// The PC speaker: timer channel 2 (ports 42h and 43h) and the speaker bits
// of port 61h as programs drive them, the tones that the console and the
// music player queue at machine times, and the square wave the mixer draws
// from the timer count, band-limited.
#pragma once

#include <cstdint>

#include "console/machine.h"

namespace textshow {

// The timer's input clock: the speaker sounds 1 193 182 / count hertz.
inline constexpr int64_t kTimerHz = 1193182;

// The timer count for a frequency: 1 193 182 / f rounded, 1-65536.
uint32_t TimerCountFor(double frequency);

// The frequency a timer count sounds.
double TimerCountFrequency(uint32_t count);

// Whether a count sounds at all at 48 kHz: above the Nyquist frequency
// (24 kHz) the speaker is rendered as silence.
bool TimerCountAudible(uint32_t count);

// Port output and input. 43h takes control words (channel 2's access mode
// and operating mode; latch commands and other channels change nothing
// here), 42h channel 2's count (low byte, high byte or both, as the control
// word says; 0 counts 65536), 61h the gate (bit 0) and the speaker data
// (bit 1). The speaker sounds while both bits are set and a count has been
// loaded; a new count while it sounds changes the tone without a gap.
// Reading 61h gives back what was written; other ports read 0.
void PortWrite(Machine& m, uint16_t port, uint8_t value);
uint8_t PortRead(Machine& m, uint16_t port);

// From atNs on (not before AudioOpenFromNs: the audio already rendered
// stays as it is) the speaker sounds the square wave of a
// timer count; 0 is silence. restart: the count starts afresh then (as
// after a control word, which the console's tone routines write for every
// tone); otherwise a new count takes over at the end of a half-cycle.
void SpeakerTone(Machine& m, int64_t atNs, uint32_t count, bool restart = true);

// Sounds a timer count (0: silence) from startNs for lengthNs, then
// silence. A start before AudioOpenFromNs moves there, and the end with
// it: a tone queued late keeps its length. startNs becomes the start it got.
void SpeakerToneFor(Machine& m, int64_t& startNs, int64_t lengthNs, uint32_t count);

// Mixer: turns the speaker's changes into band-limited steps for every
// edge before sample position limit.
void SpeakerRenderEdges(AudioTimeline& a, int64_t limit);

}  // namespace textshow
