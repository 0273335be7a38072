// Fuzz target: the input as each kind of file a show reads, through the
// command that reads it: the first byte picks LOAD (a screen file), OPEN
// and SHOW (a library, showing its first entry's name), SBPLAY (a VOC
// sound) or XPLAY (a music file), and the rest is the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "screens/library.h"

namespace {

using textshow::MemoryFile;

// The name of the library's first entry as SHOW would be given it, or "X".
std::string FirstEntryName(const std::vector<uint8_t>& file) {
  textshow::ScreenLibrary library;
  if (textshow::ReadLibraryBytes(file, library) != 0 || library.words.size() < 14) return "X";
  std::string name;
  for (int j = 0; j < 8; ++j) {
    uint16_t w = static_cast<uint16_t>(library.words[7 + 3 + static_cast<size_t>(j / 2)]);
    char c = static_cast<char>(j % 2 == 0 ? (w & 0xFF) : (w >> 8));
    if (c == 0 || c == ' ' || c == '\r' || c == '\x1a') break;
    name += c;
  }
  return name.empty() ? "X" : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  std::string script;
  std::string name;
  switch (data[0] % 4) {
    case 0:
      name = "F.SCR";
      script = "LOAD F.SCR 0\r\nLOAD F.SCR 0\r\n";
      break;
    case 1:
      name = "F.LBR";
      script = "OPEN F\r\nSHOW " + FirstEntryName(file) + " 0\r\n";
      break;
    case 2:
      name = "F.VOC";
      script = "SBPLAY F.VOC\r\n";
      break;
    default:
      name = "F.MUS";
      script = "XPLAY F.MUS,2\r\n";
      break;
  }
  auto folder = std::make_shared<std::vector<MemoryFile>>();
  folder->push_back(MemoryFile{name, std::move(file)});
  textshow::fuzz::PlayCapped(std::vector<uint8_t>(script.begin(), script.end()), true, folder, {});
  return 0;
}
