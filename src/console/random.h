// The pseudo-random generator of the random transition effects: seeded from
// the time of day (or from --seed), drawing single-precision values in [0, 1).
//
// The generator is PCG32 (O'Neill's permuted congruential generator, XSH RR
// output: a 64-bit linear congruential state, 32-bit outputs): small, fast
// and statistically sound, far beyond what the effects' orders need. A
// seed is spread over the state and the stream with SplitMix64.
#pragma once

#include <cstdint>

#include "console/machine.h"

namespace textshow {

// Seeds the generator, as each random effect does when it starts. Without
// --seed the seed is the host's time of day in nanoseconds, so every run
// gives a different order. With --seed N it is N combined with the number
// of seedings made so far in this run: a run repeats exactly, while two
// random effects of one run still differ from each other.
void RandomizeFromTimeOfDay(Machine& m);

// Seeds the generator from a 64-bit value (the same value, the same draws).
void SeedRandom(Machine& m, uint64_t seed);

// The next draw: a single-precision value uniformly distributed in [0, 1),
// a multiple of 2^-24.
float RandomDraw(Machine& m);

}  // namespace textshow
