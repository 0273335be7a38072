// The screen store: four page slots of 2000 cells, the screen files that
// LOAD reads into them, CLR, and the dispatch from effect number to
// transition effect.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/machine.h"
#include "screens/effects/effects.h"

namespace textshow {

inline constexpr int kStoreCells = 8000;
inline constexpr int kSlotCells = 2000;

// The four page slots (bases 0, 2000, 4000, 6000), all zero cells at
// start-up, the slot of the page being brought onto the display, the slot
// of the page before it, and the effect of the last LOAD or CLR.
struct ScreenStore {
  std::array<Cell, kStoreCells> cells{};
  int16_t currentSlot = 0;
  int16_t previousSlot = 0;
  int16_t effectNumber = 0;
};

// The data of a screen file into a slot, byte by byte from its first cell
// on (character byte, then attribute byte): as many bytes as the header's
// length L (bytes 5 and 6) says, but never more than the slot's 4000 nor
// more than the file holds after its 7-byte header. A file too short for a
// header loads nothing; the cells beyond the data keep what the slot held.
void ReadScreenData(std::span<const uint8_t> file, std::span<Cell> slot);

// LOAD with the file name and effect number cut from the line: the
// missing-file message and the end of the program, or the slot rotation,
// the file read into the new slot, the monochrome rewrite and the effect.
// Only the first 4000 data bytes of a file are loaded, whatever length its
// header gives; a file shorter than its header says loads what it has,
// and the cells beyond keep what the slot held.
void LoadScreen(Machine& m, ScreenStore& store, const std::string& fileName, int effect, int effectDelay);

// CLR: a cleared store, slot 0 current, and the effect.
void ClearStore(Machine& m, ScreenStore& store, int effect, int effectDelay);

// Runs transition effect `number` (anything outside 1-37 is Cut) with the
// previous page at prevSlot of prevStore (used by effects 17, 21 and 22),
// the new page at newSlot of newStore, and rect for effects 25 and 26.
void RunEffect(Machine& m, int number, std::span<const Cell> prevStore, int prevSlot,
               std::span<const Cell> newStore, int newSlot, EffectRect rect, int effectDelay);

// Whether effect `number` draws the previous page as well (17, 21, 22).
bool UsesPreviousPage(int number);

}  // namespace textshow
