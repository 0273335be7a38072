// The speaker effects and music.
#include "sound/sound.h"

#include <cstdint>

#include "console/clock.h"
#include "console/speaker.h"

namespace textshow {

namespace {

// The effect table: for effect n the word -n, the tone count, then pairs of
// frequency (Hz) and duration (ticks). Exactly 100 words.
constexpr int16_t kEffectTable[100] = {
    -1, 1, 100, 5,
    -2, 1, 200, 5,
    -3, 1, 400, 5,
    -4, 1, 800, 5,
    -5, 1, 1600, 5,
    -6, 4, 659, 1, 523, 1, 659, 1, 523, 1,
    -7, 10, 300, 1, 350, 1, 400, 1, 450, 1, 500, 1, 550, 1, 600, 1, 650, 1, 700, 1, 750, 1,
    -8, 8, 1000, 1, 1100, 1, 1200, 1, 1300, 1, 1400, 1, 1500, 1, 1600, 1, 1700, 1,
    -9, 6, 200, 1, 400, 1, 800, 1, 1600, 1, 3200, 1, 6400, 1,
    -10, 7, 220, 1, 330, 1, 440, 1, 660, 1, 880, 1, 1319, 1, 1760, 1,
};
static_assert(sizeof(kEffectTable) / sizeof(kEffectTable[0]) == 100);

// The divisor a program writes to timer channel 2 for a frequency; the
// player divides 1 190 000, not the timer's 1 193 182.
int SpeakerDivisor(int frequency) { return 1190000 / frequency; }

}  // namespace

void SpeakerTune(Machine& m, int n) {
  WaitTicks(m, 1);
  uint16_t effect = static_cast<uint16_t>(n);
  if (effect == 0 || effect > 10) return;
  int at = -1;
  for (int i = 0; i < 100; ++i) {
    if (kEffectTable[i] == -static_cast<int>(effect)) {
      at = i;
      break;
    }
  }
  if (at < 0 || at + 1 >= 100) return;
  int count = kEffectTable[at + 1];
  for (int k = 0; k < count && at + 3 + 2 * k < 100; ++k) {
    int frequency = kEffectTable[at + 2 + 2 * k];
    int duration = kEffectTable[at + 3 + 2 * k];
    int divisor = SpeakerDivisor(frequency);
    SpeakerSet(m, NowNs(m), static_cast<double>(kPitHz) / divisor);
    WaitTicks(m, duration);
  }
  SpeakerSet(m, NowNs(m), 0.0);
}

void MusicPlayer(Machine& m, const std::string& music) {
  // The music macro language player is not built yet: nothing sounds.
}

void PlayMusicFile(Machine& m, const std::string& fileName, int count) {
  // Music files are not played yet.
}

}  // namespace textshow
