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
// Screen files are 4007 bytes (4008 with a trailing 1Ah). A larger file is
// read, and only its first 4000 data bytes are used; a file above this
// size is refused as a fatal error rather than read into memory.
constexpr size_t kMaxScreenFile = 1 << 20;

bool MonochromeDisplay(Machine& m) { return PeekByte(m, 0, 0x463) == 0xB4; }

}  // namespace

void ReadScreenData(std::span<const uint8_t> bytes, std::span<Cell> slot) {
  if (bytes.size() < kHeaderBytes) return;
  // Kept: the header's length is believed: a shorter one fills only the
  // first cells of the slot, and the rest keeps what the slot held.
  size_t length = bytes[5] + 256u * bytes[6];
  length = std::min({length, slot.size() * 2, bytes.size() - kHeaderBytes});
  const uint8_t* data = bytes.data() + kHeaderBytes;
  size_t cells = length / 2;
  for (size_t i = 0; i < cells; ++i) slot[i] = MakeCell(data[2 * i], data[2 * i + 1]);
  // An odd length ends with a character byte, without its attribute.
  if (length % 2 != 0) slot[cells] = MakeCell(data[length - 1], CellAttribute(slot[cells]));
}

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
  // Kept: the slots rotate 2000, 4000, 6000, 0: the first LOAD's previous
  // page is slot 0, all zero cells, and the fifth LOAD overwrites the first.
  store.previousSlot = store.currentSlot;
  store.currentSlot = static_cast<int16_t>(store.currentSlot + kSlotCells);
  if (store.currentSlot > 6000) store.currentSlot = 0;

  FileRead file = ReadDosFile(m, fileName, kMaxScreenFile);
  if (file.error != FileError::None) Fatal(FileErrorText(file.error));
  ReadScreenData(file.bytes, std::span<Cell>(store.cells).subspan(static_cast<size_t>(store.currentSlot), kSlotCells));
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
