// Repeated pictures in a VP9 stream without the encoder: a one-byte frame
// header asks the decoder to show a reference slot again. Following the
// encoder's frames (which slots each refreshes) tells which slot holds the
// picture shown last.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace textshow {

struct Vp9Repeat {
  std::array<int64_t, 8> slots{};  // the frame each reference slot holds (-1: unknown)
  int64_t frames = 0;              // the encoder's frames seen
  int64_t lastShown = -1;          // the frame shown last (-1: unknown)
  int profile = 0;
  Vp9Repeat() { slots.fill(-1); }
};

// Takes one of the encoder's frames (a packet) into account. False when
// it cannot be read as one shown frame; then nothing can be repeated until
// a frame that can.
bool Vp9FollowFrame(Vp9Repeat& r, const uint8_t* data, size_t size);

// Whether a slot holds the frame shown last.
bool Vp9CanRepeat(const Vp9Repeat& r);

// The frame that shows the last shown frame again (one byte). Only when
// Vp9CanRepeat.
std::vector<uint8_t> Vp9RepeatFrame(const Vp9Repeat& r);

}  // namespace textshow
