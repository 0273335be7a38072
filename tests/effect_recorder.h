// Running one transition effect on a test machine and keeping what the
// display showed: a frame at the start of every wait at which the display
// had changed (as a headless run records them with --every-wait), the
// screen at the end, and the virtual time the effect took.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "console/clock.h"
#include "frontends/frontend_records.h"
#include "screens/store.h"
#include "show_output.h"
#include "test_support.h"

namespace textshow::testing {

using Screen = std::array<Cell, kScreenCells>;

struct EffectRun {
  std::vector<RecordedFrame> frames;  // the last one is the final screen, when it changed
  Screen final{};
  int64_t elapsedNs = 0;
  Cell At(int row, int column) const { return final[static_cast<size_t>((row - 1) * 80 + (column - 1))]; }
  // The effect's duration in Delay units (1/44 tick), rounded.
  int64_t Units() const { return UnitsOfNs(elapsedNs); }
  static int64_t UnitsOfNs(int64_t ns) {
    long double units = static_cast<long double>(ns) * kPitHz * 44 / (static_cast<long double>(kTickDivisor) * 1e9L);
    return static_cast<int64_t>(units + 0.5L);
  }
  static int64_t UnitsOfUs(int64_t us) { return UnitsOfNs(us * 1000); }
};

// What the effect starts from and draws.
struct EffectSetup {
  std::vector<Cell> display;  // the display before the effect (2000 cells)
  std::vector<Cell> store;    // the store the effect draws from
  int prevSlot = 0;
  int newSlot = 2000;
  std::vector<Cell> prevStore;  // when not empty, the previous page's own store
  int effectDelay = 0;
  EffectRect rect;
  uint32_t seed = 1234;
};

// Runs `run` on the machine with --every-wait recording from now on.
template <class F>
EffectRun Record(Machine& m, F&& run) {
  m.present.everyWait = true;
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  std::FILE* before = m.frontend->headless.frames;
  m.frontend->headless.frames = out;
  int64_t start = NowNs(m);
  run();
  EffectRun result;
  result.elapsedNs = NowNs(m) - start;
  PresentFinal(m);
  std::fclose(out);
  m.frontend->headless.frames = before;
  result.frames = ParseFrames(std::string(buffer, size));
  std::free(buffer);
  for (int i = 0; i < kScreenCells; ++i) result.final[static_cast<size_t>(i)] = m.video[static_cast<size_t>(i)];
  return result;
}

// Runs effect `number` as RunEffect chooses it, with --every-wait recording
// and the random effects seeded (--seed).
inline EffectRun RecordEffect(int number, const EffectSetup& s) {
  Machine m = MakeTestMachine();
  m.seed = s.seed;
  for (size_t i = 0; i < s.display.size() && i < kScreenCells; ++i) m.video[i] = s.display[i];
  const std::vector<Cell>& prev = s.prevStore.empty() ? s.store : s.prevStore;
  return Record(m, [&] { RunEffect(m, number, prev, s.prevSlot, s.store, s.newSlot, s.rect, s.effectDelay); });
}

}  // namespace textshow::testing
