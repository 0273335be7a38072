// Fuzz target: ANSI art and its SAUCE record: the record read from the
// file's end, the art read as a screen, and the screen written back out as
// ANSI art.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "authoring/ansi_art.h"
#include "authoring/sauce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  textshow::ReadSauce(file);
  std::string error;
  std::optional<textshow::AnsiArt> art = textshow::ReadAnsiArt(file, error);
  if (!art) return 0;
  int replaced = 0;
  textshow::WriteAnsiArt(art->art, art->sauce.value_or(textshow::Sauce{}), replaced);
  return 0;
}
