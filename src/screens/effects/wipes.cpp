// The wipe transitions: the new page uncovered in place.
#include "console/regions.h"
#include "screens/effects/effects.h"

namespace textshow {

void Cut(Machine& m, const EffectPages& p) {
  RestoreRegion(m, 1, 1, 25, 80, 80, p.newStore.subspan(static_cast<size_t>(p.newSlot)));
}

}  // namespace textshow
