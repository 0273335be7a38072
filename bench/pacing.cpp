// Measures real-clock pacing: an effect-like run of steps, each a little
// drawing and a pause of n delay units, timed against its nominal length.
// Prints one line per scenario; the pacing target is within 1 %.
#include <time.h>

#include <cstdio>
#include <vector>

#include "console/clock.h"
#include "console/regions.h"
#include "frontends/frontend_records.h"
#include "frontends/headless.h"
#include "frontends/monotonic.h"

using namespace textshow;

namespace {

void Busy(int64_t ns) {
  int64_t end = MonotonicNs() + ns;
  while (MonotonicNs() < end) {
  }
}

}  // namespace

int main() {
  struct Scenario {
    const char* name;
    int steps;
    int units;
    int64_t workNs;  // drawing time per step
  };
  const Scenario scenarios[] = {
      {"wipe 79 x 10 units, no work", 79, 10, 0},
      {"wipe 79 x 10 units, 2 ms work", 79, 10, 2000000},
      {"spiral 182 x 3 units, 1 ms work", 182, 3, 1000000},
      {"serpentine 40 x 50 units, 5 ms work", 40, 50, 5000000},
  };
  std::vector<Cell> page(2000, MakeCell('#', 0x1E));
  for (const Scenario& s : scenarios) {
    Machine m;
    m.frontend->kind = FrontendKind::Headless;
    m.frontend->headless.realtime = true;
    ResetMachine(m);
    HeadlessSetEvents(m.frontend->headless, {});
    int64_t start = MonotonicNs();
    for (int i = 0; i < s.steps; ++i) {
      RestoreRegion(m, 1, 1, 25, 80, 80, page);
      Busy(s.workNs);
      Delay(m, s.units, 0);
    }
    int64_t elapsed = MonotonicNs() - start;
    int64_t nominal = DelayUnitsToNs(static_cast<int64_t>(s.steps) * s.units);
    std::printf("%-40s nominal %8.2f ms  real %8.2f ms  error %+6.2f %%\n", s.name, nominal / 1e6, elapsed / 1e6,
                100.0 * static_cast<double>(elapsed - nominal) / static_cast<double>(nominal));
  }
  return 0;
}
