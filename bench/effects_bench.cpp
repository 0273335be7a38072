// Benchmark of the transition effects: runs each of the 37 effects on a
// headless machine (virtual clock, every wait presenting as with
// --every-wait, no frames file) and reports the CPU time spent per step,
// that is the drawing and the frame capture between pauses, which the
// pauses themselves do not include. A step is one wait of effectDelay
// (measured by running each effect at effectDelay 0 and 1): a pass for
// InterlacedRows, a page row for RowsDropIn and RowsRollDown. Not a test:
// it asserts nothing.
//
// Usage: textshow_bench_effects [repetitions]   (default 20)
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/clock.h"
#include "frontends/frontend_records.h"
#include "screens/store.h"

using namespace textshow;

namespace {

int64_t CpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

Machine BenchMachine() {
  Machine m;
  m.frontend->kind = FrontendKind::Headless;
  m.present.everyWait = true;
  m.seed = 1;
  ResetMachine(m);
  return m;
}

std::vector<Cell> BenchStore() {
  std::vector<Cell> store(kStoreCells);
  for (size_t i = 0; i < store.size(); ++i) store[i] = MakeCell(static_cast<uint8_t>(0x80 | (i & 0x7F)), static_cast<uint8_t>(i >> 7));
  return store;
}

// Virtual Delay units an effect takes at an effectDelay.
int64_t EffectUnits(int number, const std::vector<Cell>& store, int effectDelay) {
  Machine m = BenchMachine();
  int64_t start = NowNs(m);
  RunEffect(m, number, store, 0, store, 2000, EffectRect{}, effectDelay);
  long double units = static_cast<long double>(NowNs(m) - start) * kPitHz * 44 / (kTickDivisor * 1e9L);
  return static_cast<int64_t>(units + 0.5L);
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = argc > 1 ? std::atoi(argv[1]) : 20;
  if (repetitions < 1) repetitions = 1;
  std::vector<Cell> store = BenchStore();
  std::printf("%-7s %8s %10s %14s %14s\n", "effect", "steps", "units", "CPU per run", "CPU per step");
  double total = 0;
  for (int number = 1; number <= 37; ++number) {
    int64_t fixed = EffectUnits(number, store, 0);
    int64_t steps = EffectUnits(number, store, 1) - fixed;
    int64_t cpu = 0;
    for (int r = 0; r < repetitions; ++r) {
      Machine m = BenchMachine();
      int64_t start = CpuNs();
      RunEffect(m, number, store, 0, store, 2000, EffectRect{}, 0);
      cpu += CpuNs() - start;
    }
    double perRun = static_cast<double>(cpu) / repetitions / 1e6;
    total += perRun;
    std::printf("%-7d %8lld %10lld %11.3f ms %11.2f us\n", number, static_cast<long long>(steps),
                static_cast<long long>(fixed), perRun, steps > 0 ? perRun * 1000 / static_cast<double>(steps) : 0.0);
  }
  std::printf("all 37 effects: %.3f ms of CPU time\n", total);
  return 0;
}
