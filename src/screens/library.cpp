// Screen libraries: reading a library file whole, finding an entry by
// name and revealing its screen.
#include "screens/library.h"

#include <algorithm>

#include "console/errors.h"
#include "console/files.h"
#include "console/regions.h"
#include "screens/store.h"

namespace textshow {

namespace {

constexpr size_t kHeaderBytes = 7;
constexpr size_t kMaxBodyBytes = 65535;
// A library body holds at most 65535 bytes; a larger file is still opened,
// but nothing absurd is read into memory.
constexpr size_t kMaxLibraryFile = 16u << 20;

}  // namespace

// Trims blanks at both ends and folds a-z to capitals.
void TrimAndFold(std::string& name) {
  size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) {
    name.clear();
    return;
  }
  size_t last = name.find_last_not_of(' ');
  name = name.substr(first, last - first + 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string LibraryFileName(const std::string& name) {
  if (name.find('.') == std::string::npos) return name + ".LBR";
  return name;
}

int LoadLibrary(Machine& m, const std::string& fileName, ScreenLibrary& library) {
  library.words.assign(1, 0);
  if (FileExists(m, fileName) != -1) return -2;
  FileRead file = ReadDosFile(m, fileName, kMaxLibraryFile);
  if (file.error != FileError::None) Fatal(FileErrorText(file.error));
  return ReadLibraryBytes(file.bytes, library);
}

int ReadLibraryBytes(std::span<const uint8_t> bytes, ScreenLibrary& library) {
  int64_t size = static_cast<int64_t>(bytes.size());
  int64_t n = (size - 8) / 2;  // truncated toward zero, as the word count always was
  if (n < 0) n = 0;
  // W[0] .. W[n], but never more words than the 65535 body bytes can fill.
  library.words.assign(static_cast<size_t>(std::min<int64_t>(n, kMaxBodyBytes / 2 + 1)) + 1, 0);
  if (n < 2) return -1;
  int16_t mark = static_cast<int16_t>(bytes[9] | (bytes[10] << 8));
  if (mark != 26) return -1;
  size_t body = std::min(bytes.size() - kHeaderBytes, kMaxBodyBytes);
  // Two body bytes a word, low byte first, as far as the words go; an odd
  // last byte fills only a word's low byte.
  const uint8_t* p = bytes.data() + kHeaderBytes;
  size_t words = std::min(library.words.size(), (body + 1) / 2);
  size_t whole = std::min(words, body / 2);
  for (size_t k = 0; k < whole; ++k) library.words[k] = static_cast<int16_t>(p[2 * k] | (p[2 * k + 1] << 8));
  if (words > whole) library.words[whole] = static_cast<int16_t>(p[2 * whole]);
  return 0;
}

namespace {


uint8_t LowByte(int16_t w) { return static_cast<uint8_t>(static_cast<uint16_t>(w) & 0xFF); }
uint8_t HighByte(int16_t w) { return static_cast<uint8_t>(static_cast<uint16_t>(w) >> 8); }

// Byte j (1 to 8) of the name of entry i: bytes in file order of W[7i + 3]
// to W[7i + 6].
uint8_t NameByte(const ScreenLibrary& library, size_t i, int j) {
  int16_t w = library.words[7 * i + 3 + static_cast<size_t>((j - 1) / 2)];
  return (j % 2 == 1) ? LowByte(w) : HighByte(w);
}

}  // namespace

int FindLibraryEntry(const std::string& name, const ScreenLibrary& library) {
  if (library.words.empty()) return 0;
  int entries = library.words[0];
  for (int i = 1; i <= entries; ++i) {
    // An entry that does not lie wholly inside the words cannot match,
    // nor can any after it.
    if (7 * static_cast<size_t>(i) + 6 >= library.words.size()) return 0;
    bool same = true;
    for (int j = 1; j <= 8 && same; ++j) {
      uint8_t want = j <= static_cast<int>(name.size()) ? static_cast<uint8_t>(name[static_cast<size_t>(j - 1)]) : 0;
      same = NameByte(library, static_cast<size_t>(i), j) == want;
    }
    if (same) return i;
  }
  return 0;
}

int ShowLibraryEntry(Machine& m, std::string& name, const ScreenLibrary& library, int effect, int monoDisplay,
                     int effectDelay) {
  TrimAndFold(name);
  int i = FindLibraryEntry(name, library);
  if (i == 0) return 1;
  int s = library.words[7 * static_cast<size_t>(i)];
  if (s < 0 || static_cast<size_t>(s) + 1 >= library.words.size()) return 3;
  int top = LowByte(library.words[static_cast<size_t>(s)]);
  int left = HighByte(library.words[static_cast<size_t>(s)]);
  int bottom = LowByte(library.words[static_cast<size_t>(s) + 1]);
  int right = HighByte(library.words[static_cast<size_t>(s) + 1]);
  if (bottom > kRows) return 2;
  if (top < 1 || left < 1 || right > kColumns || top > bottom || left > right) return 3;
  RevealLibraryScreen(m, library, s, effect, monoDisplay, effectDelay);
  return 0;
}

void RevealLibraryScreen(Machine& m, const ScreenLibrary& library, int s, int effect, int monoDisplay,
                         int effectDelay) {
  if (s < 0 || static_cast<size_t>(s) + 1 >= library.words.size()) return;
  std::span<const int16_t> record = std::span<const int16_t>(library.words).subspan(static_cast<size_t>(s));
  EffectRect rect{LowByte(record[0]), HighByte(record[0]), LowByte(record[1]), HighByte(record[1])};
  std::vector<Cell> work(kScreenCells);
  SaveRegion(m, 1, 1, 25, 80, work);
  UnpackRegion(m, record, work, monoDisplay);
  std::vector<Cell> old;
  if (UsesPreviousPage(effect)) {
    old.resize(kScreenCells);
    SaveRegion(m, 1, 1, 25, 80, old);
  }
  RunEffect(m, effect, old, 0, work, 0, rect, effectDelay);
}

}  // namespace textshow
