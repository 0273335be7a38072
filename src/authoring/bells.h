// Synthesized bell tones: the demo show's digitized sounds are made here
// rather than recorded.
#pragma once

#include <cstdint>
#include <vector>

namespace textshow {

// One struck bell: when it starts and how long it rings, in seconds, and
// its pitch in hertz.
struct BellNote {
  double start = 0;
  double frequency = 440;
  double length = 1;
};

// 8-bit unsigned samples (128 = silence) at `rate` samples a second, as
// long as the last note rings: every note a few partials that die away
// (the higher ones sooner), with a short attack and release so that
// nothing clicks; the mix is scaled so that its peak reaches `level`
// (0..1) of full scale. Notes with a length or frequency of 0 or below
// sound as nothing.
std::vector<uint8_t> SynthesizeBells(const std::vector<BellNote>& notes, int rate, double level);

}  // namespace textshow
