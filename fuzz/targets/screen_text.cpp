// Fuzz target: the screen text form that authors write screens in, read
// into a screen and written out as a screen file (a whole screen) or a
// library record (a rectangle).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "authoring/library_writer.h"
#include "authoring/screen_file.h"
#include "authoring/screen_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::optional<textshow::ScreenArt> art =
      textshow::ParseScreenText(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!art) return 0;
  if (art->IsFullScreen())
    textshow::ScreenFileBytes(*art);
  else
    textshow::PackRecordWords(*art);
  return 0;
}
