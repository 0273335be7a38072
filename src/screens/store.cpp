// The screen store, LOAD and CLR.
#include "screens/store.h"

#include <algorithm>

#include "console/bios.h"
#include "console/console.h"
#include "console/errors.h"
#include "console/files.h"
#include "console/screen.h"

namespace textshow {

namespace {

constexpr size_t kHeaderBytes = 7;
constexpr size_t kSlotBytes = kSlotCells * 2;
// Screen files are 4007 bytes; a larger file is read only as far as a slot
// needs, but nothing absurd is read into memory either.
constexpr size_t kMaxScreenFile = 1 << 20;

bool MonochromeDisplay(Machine& m) { return PeekByte(m, 0, 0x463) == 0xB4; }

}  // namespace

void LoadScreen(Machine& m, ScreenStore& store, const std::string& fileName, int effect, int effectDelay) {
  store.effectNumber = static_cast<int16_t>(effect);
  if (FileExists(m, fileName) == 0) {
    std::string message = "File " + fileName + " not found.  Try again.";
    SetColor(m, 7, 0, 0);
    ClearScreen(m);
    PrintText(m, "File ");
    PrintText(m, fileName);
    PrintLine(m, " not found.  Try again.");
    EndProgram(m, 1, message);
  }
  store.previousSlot = store.currentSlot;
  store.currentSlot = static_cast<int16_t>(store.currentSlot + kSlotCells);
  if (store.currentSlot > 6000) store.currentSlot = 0;

  FileRead file = ReadDosFile(m, fileName, kMaxScreenFile);
  if (file.error != FileError::None) Fatal(FileErrorText(file.error));
  if (file.bytes.size() > kHeaderBytes) {
    size_t length = file.bytes.size() >= kHeaderBytes ? file.bytes[5] + 256u * file.bytes[6] : 0;
    // Only the first 4000 data bytes belong to the page: nothing beyond the
    // slot is written, and a file shorter than its header says gives what
    // it has.
    length = std::min({length, kSlotBytes, file.bytes.size() - kHeaderBytes});
    Cell* slot = store.cells.data() + store.currentSlot;
    for (size_t i = 0; i < length; ++i) {
      uint8_t b = file.bytes[kHeaderBytes + i];
      Cell& c = slot[i / 2];
      c = (i % 2 == 0) ? MakeCell(b, CellAttribute(c)) : MakeCell(CellCharacter(c), b);
    }
  }
  if (MonochromeDisplay(m))
    MonoAttributes(std::span<Cell>(store.cells.data() + store.currentSlot, kSlotCells), kSlotCells);
  RunEffect(m, store.effectNumber, store.cells, store.previousSlot, store.cells, store.currentSlot, EffectRect{},
            effectDelay);
}

void ClearStore(Machine& m, ScreenStore& store, int effect, int effectDelay) {
  std::fill(store.cells.begin(), store.cells.end(), Cell{0});
  store.previousSlot = store.currentSlot;
  store.currentSlot = 0;
  store.effectNumber = static_cast<int16_t>(effect);
  RunEffect(m, store.effectNumber, store.cells, store.previousSlot, store.cells, store.currentSlot, EffectRect{},
            effectDelay);
}

}  // namespace textshow
