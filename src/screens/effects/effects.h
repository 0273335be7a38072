// The transition effects, by family. Each draws the new page (and some the
// previous one) from a store onto the display, step by step, pausing with
// StepPause between steps.
#pragma once

#include <span>

#include "console/machine.h"

namespace textshow {

// The pages an effect draws from.
struct EffectPages {
  std::span<const Cell> prevStore;
  int prevSlot = 0;
  std::span<const Cell> newStore;
  int newSlot = 0;
  int effectDelay = 0;
};

// Wipes (wipes.cpp).
void Cut(Machine& m, const EffectPages& p);

}  // namespace textshow
