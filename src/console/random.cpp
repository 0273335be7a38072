// PCG32 seeded through SplitMix64; the time of day from the host's clock.
#include "console/random.h"

#include <time.h>

namespace textshow {

namespace {

uint64_t SplitMix64(uint64_t& x) {
  // Advances the caller's x, so successive calls on one variable give SeedRandom different values
  // for state and stream.
  x += 0x9E3779B97F4A7C15ull;
  uint64_t z = x;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t NextPcg32(RandomState& r) {
  uint64_t old = r.state;
  r.state = old * 6364136223846793005ull + r.increment;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  uint32_t rot = static_cast<uint32_t>(old >> 59);
  // Rotates right by rot; the mask turns a left shift of 32, undefined when rot is 0, into 0.
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int64_t TimeOfDayNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

void SeedRandom(Machine& m, uint64_t seed) {
  RandomState& r = m.random;
  uint64_t x = seed;
  uint64_t initState = SplitMix64(x);
  r.increment = (SplitMix64(x) << 1) | 1;  // the stream must be odd
  r.state = 0;
  NextPcg32(r);
  r.state += initState;
  NextPcg32(r);
}

void RandomizeFromTimeOfDay(Machine& m) {
  uint32_t seedings = m.random.seedings;
  // The seed fills the high half and the count the low half: --seed 5 gives 0x500000000, then
  // 0x500000001.
  uint64_t seed = m.seed ? (static_cast<uint64_t>(*m.seed) << 32) | seedings
                         : static_cast<uint64_t>(TimeOfDayNs());
  SeedRandom(m, seed);
  m.random.seedings = seedings + 1;
}

float RandomDraw(Machine& m) {
  // Keeps the top 24 bits, which a float holds exactly; the largest draw, 16777215 / 16777216,
  // therefore cannot round up to 1.
  return static_cast<float>(NextPcg32(m.random) >> 8) * (1.0f / 16777216.0f);
}

}  // namespace textshow
