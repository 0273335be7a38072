// Fuzz target: the screen-file reader, the input read into a slot of the
// store as LOAD reads it, in colour and with the monochrome rewrite.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/screen.h"
#include "screens/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The slot keeps what the input before left, as a slot of the store does.
  static std::vector<textshow::Cell> slot(textshow::kSlotCells, 0);
  std::span<const uint8_t> file(data, size);
  textshow::ReadScreenData(file, slot);
  textshow::MonoAttributes(slot, textshow::kSlotCells);
  return 0;
}
