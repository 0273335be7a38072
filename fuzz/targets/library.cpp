// Fuzz target: the library reader and unpacker: the input read as a
// library file, and every entry found by its own name and revealed (no
// effect), in colour and in the monochrome attribute mode.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "console/errors.h"
#include "frontends/frontend_records.h"
#include "screens/library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  textshow::ScreenLibrary library;
  if (textshow::ReadLibraryBytes(std::span<const uint8_t>(data, size), library) != 0) return 0;
  static textshow::Machine m = [] {
    textshow::Machine machine;
    machine.frontend->kind = textshow::FrontendKind::Headless;
    textshow::ResetMachine(machine);
    return machine;
  }();
  int entries = library.words.empty() ? 0 : library.words[0];
  // Every entry that lies in the words, but no more than 16 of them (the
  // reader and unpacker are the same for each).
  for (int i = 1; i <= entries && i <= 16 && 7 * static_cast<size_t>(i) + 6 < library.words.size(); ++i) {
    std::string name;
    for (int j = 0; j < 8; ++j) {
      uint16_t w = static_cast<uint16_t>(library.words[7 * static_cast<size_t>(i) + 3 + static_cast<size_t>(j / 2)]);
      char c = static_cast<char>(j % 2 == 0 ? (w & 0xFF) : (w >> 8));
      if (c == 0) break;
      name += c;
    }
    try {
      textshow::ShowLibraryEntry(m, name, library, 0, i % 2 == 0 ? 3 : 0, 0);
    } catch (const textshow::ProgramEnd&) {
    } catch (const textshow::FatalError&) {
    }
  }
  return 0;
}
