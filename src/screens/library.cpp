// Screen libraries: reading a library file whole.
#include "screens/library.h"

#include <algorithm>

#include "console/errors.h"
#include "console/files.h"

namespace textshow {

namespace {

constexpr size_t kHeaderBytes = 7;
constexpr size_t kMaxBodyBytes = 65535;
// A library body holds at most 65535 bytes; a larger file is still opened,
// but nothing absurd is read into memory.
constexpr size_t kMaxLibraryFile = 16u << 20;

}  // namespace

std::string LibraryFileName(const std::string& name) {
  if (name.find('.') == std::string::npos) return name + ".LBR";
  return name;
}

int LoadLibrary(Machine& m, const std::string& fileName, ScreenLibrary& library) {
  library.words.assign(1, 0);
  if (FileExists(m, fileName) != -1) return -2;
  FileRead file = ReadDosFile(m, fileName, kMaxLibraryFile);
  if (file.error != FileError::None) Fatal(FileErrorText(file.error));
  int64_t size = static_cast<int64_t>(file.bytes.size());
  int64_t n = (size - 8) / 2;  // truncated toward zero, as the word count always was
  if (n < 0) n = 0;
  // W[0] .. W[n], but never more words than the 65535 body bytes can fill.
  library.words.assign(static_cast<size_t>(std::min<int64_t>(n, kMaxBodyBytes / 2 + 1)) + 1, 0);
  if (n < 2) return -1;
  int16_t mark = static_cast<int16_t>(file.bytes[9] | (file.bytes[10] << 8));
  if (mark != 26) return -1;
  size_t body = std::min(file.bytes.size() - kHeaderBytes, kMaxBodyBytes);
  for (size_t i = 0; i < body && i / 2 < library.words.size(); ++i) {
    uint16_t w = static_cast<uint16_t>(library.words[i / 2]);
    uint8_t b = file.bytes[kHeaderBytes + i];
    w = (i % 2 == 0) ? static_cast<uint16_t>((w & 0xFF00) | b) : static_cast<uint16_t>((w & 0x00FF) | (b << 8));
    library.words[i / 2] = static_cast<int16_t>(w);
  }
  return 0;
}

int ShowLibraryEntry(Machine& m, std::string name, const ScreenLibrary& library, int effect, int monoDisplay,
                     int effectDelay) {
  // Showing library screens is not built yet: nothing is drawn.
  return 1;
}

}  // namespace textshow
