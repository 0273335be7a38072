// The sound device of the real machine: the emulated PC's audio, 48 kHz
// 16-bit mono, queued to SDL2 audio. The terminal and window frontends own
// one while a person watches; a machine without a sound device simply has
// none open, and the show runs silently with the same timing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace textshow {

struct AudioDevice {
  uint32_t id = 0;         // SDL's device id; 0 while none is open
  bool open = false;
  int rate = 48000;
  int64_t queuedSamples = 0;  // handed over since the device opened
  int64_t paddedSamples = 0;  // silence added to refill a queue that ran low
  int64_t droppedSamples = 0; // samples left out to shorten a queue that grew long
};

// The latency the queue is kept at: audio reaches the speakers this long
// after the machine time it was stamped with.
inline constexpr int kAudioDeviceTargetMs = 60;

// Opens the default sound device for 16-bit mono at the rate. False, with
// nothing open, when SDL has no audio or no device answers: that is not an
// error, the show is merely silent.
bool AudioDeviceOpen(AudioDevice& d, int rate = 48000);

// The same with standard error silenced meanwhile, for a frontend whose
// screen is the terminal standard error writes to.
bool AudioDeviceOpenQuietly(AudioDevice& d, int rate = 48000);

// Queues samples to play. The queue is kept near the target latency: when
// it has nearly run dry (the program did not wait for a while) silence is
// put in front, and when it has grown far too long (the device runs slower
// than the clock) part of the block is left out.
void AudioDeviceQueue(AudioDevice& d, const int16_t* samples, size_t count);

// Lets what is queued play out, for at most half a second, and closes the
// device. Nothing happens when none is open.
void AudioDeviceClose(AudioDevice& d);

}  // namespace textshow
