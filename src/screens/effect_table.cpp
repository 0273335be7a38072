// The dispatch from effect number to transition effect, and the pause of
// one effect step.
#include "console/clock.h"
#include "screens/effects/effects.h"
#include "screens/store.h"

namespace textshow {

void StepPause(Machine& m, int n, int effectDelay) {
  Delay(m, n, 0);
  Delay(m, effectDelay, 0);
}

void RunEffect(Machine& m, int number, std::span<const Cell> prevStore, int prevSlot,
               std::span<const Cell> newStore, int newSlot, EffectRect rect, int effectDelay) {
  EffectPages pages{prevStore, prevSlot, newStore, newSlot, effectDelay};
  switch (number) {
    default:
      Cut(m, pages);
      return;
  }
}

}  // namespace textshow
