// Fuzz target: the library tools' readers: a library file listed and its
// entries unpacked, and an entry argument of lib build. The first byte
// chooses which.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "authoring/library_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string error;
  if (data[0] % 2 == 0) {
    textshow::ListLibrary(std::span<const uint8_t>(data + 1, size - 1), error);
  } else {
    textshow::ParseEntrySource(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), error);
  }
  return 0;
}
