// The screen store: four page slots of 2000 cells, the screen files that
// LOAD reads into them, CLR, and the dispatch from effect number to
// transition effect.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/machine.h"

namespace textshow {

inline constexpr int kStoreCells = 8000;
inline constexpr int kSlotCells = 2000;

struct ScreenStore {
  std::vector<Cell> cells = std::vector<Cell>(kStoreCells, 0);
  int16_t currentSlot = 0;
  int16_t previousSlot = 0;
  int16_t effectNumber = 0;
};

// LOAD with the file name and effect number cut from the line: the
// missing-file message and the end of the program, or the slot rotation,
// the file read into the new slot, the monochrome rewrite and the effect.
void LoadScreen(Machine& m, ScreenStore& store, const std::string& fileName, int effect, int effectDelay);

// CLR: a cleared store, slot 0 current, and the effect.
void ClearStore(Machine& m, ScreenStore& store, int effect, int effectDelay);

// The whole-screen rectangle the dispatcher passes to the rectangle effects.
struct EffectRect {
  int top = 1;
  int left = 1;
  int bottom = 25;
  int right = 80;
};

// Runs transition effect `number` (anything outside 1-37 is Cut) with the
// previous page at prevSlot of prevStore and the new page at newSlot of
// newStore.
void RunEffect(Machine& m, int number, std::span<const Cell> prevStore, int prevSlot,
               std::span<const Cell> newStore, int newSlot, EffectRect rect, int effectDelay);

// Delay(n units), then Delay(effectDelay).
void StepPause(Machine& m, int n, int effectDelay);

}  // namespace textshow
