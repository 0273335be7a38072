// Listing, taking out and making library entries.
#include "authoring/library_entries.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

#include "console/machine.h"
#include "console/regions.h"
#include "screens/library.h"

namespace textshow {

namespace {


// Works in both directions between screen libraries and single pictures. ListLibrary walks the
// entry table in the file's 16-bit words, measures each record and unpacks the showable ones with
// the same region code that draws them in a show. ParseEntrySource and EntryArt serve the making
// of entries: the first splits an argument into name, file and rectangle, the second cuts that
// rectangle, or the drawn part, out of a full screen.
uint8_t Low(int16_t w) { return static_cast<uint8_t>(static_cast<uint16_t>(w) & 0xFF); }
uint8_t High(int16_t w) { return static_cast<uint8_t>(static_cast<uint16_t>(w) >> 8); }

// A blank counts as drawn only if its background, attribute bits 4 to 6, is not black: a space in
// 17h is visible, one in 07h or 87h is not.
bool Visible(const ArtCell& c) {
  bool blank = c.character == ' ' || c.character == 0 || c.character == 0xFF;
  return !blank || (c.attribute & 0x70) != 0;
}

// Reads a whole number of at most 3 digits from text at i.
bool Number(std::string_view text, size_t& i, int& value) {
  size_t digits = 0;
  value = 0;
  // Stopping at 3 digits rules out overflow. Further digits stay unread, so 1000 gives 100 and the
  // leftover 0 fails the caller's test for a comma or the end.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  return digits > 0;
}

}  // namespace

std::optional<std::vector<LibraryListing>> ListLibrary(std::span<const uint8_t> file, std::string& error) {
  ScreenLibrary library;
  if (ReadLibraryBytes(file, library) != 0) {
    error = "not a screen library (OPEN refuses it: too short, too large, or no mark 26 in its second word)";
    return std::nullopt;
  }
  const std::vector<int16_t>& w = library.words;
  std::vector<LibraryListing> out;
  int entries = w.empty() ? 0 : w[0];
  std::vector<int> starts;
  // Entry i uses words 7i to 7i + 6: the record's position in the first, the name in the last
  // four. Entry 1 has its position in word 7 and its name in words 10 to 13. The second condition
  // ends the walk when the count in word 0 promises more entries than the file holds.
  for (int i = 1; i <= entries && 7 * static_cast<size_t>(i) + 6 < w.size(); ++i) {
    LibraryListing e;
    e.number = i;
    for (int j = 0; j < 8; ++j) {
      int16_t word = w[7 * static_cast<size_t>(i) + 3 + static_cast<size_t>(j / 2)];
      uint8_t b = j % 2 == 0 ? Low(word) : High(word);
      // Names have up to 8 characters, two a word with the low byte first; a zero byte ends a
      // shorter one.
      if (b == 0) break;
      e.name += static_cast<char>(b);
    }
    e.record = w[7 * static_cast<size_t>(i)];
    // The corners take two words, so both must lie inside the file. An entry that fails this is
    // still listed, but without a size or art.
    if (e.record >= 0 && static_cast<size_t>(e.record) + 1 < w.size()) {
      e.top = Low(w[static_cast<size_t>(e.record)]);
      e.left = High(w[static_cast<size_t>(e.record)]);
      e.bottom = Low(w[static_cast<size_t>(e.record) + 1]);
      e.right = High(w[static_cast<size_t>(e.record) + 1]);
      e.showable = e.top >= 1 && e.left >= 1 && e.bottom <= kRows && e.right <= kColumns && e.top <= e.bottom &&
                   e.left <= e.right;
      starts.push_back(e.record);
    }
    out.push_back(std::move(e));
  }
  std::sort(starts.begin(), starts.end());
  std::unique_ptr<Machine> machine;  // made for the first entry unpacked
  for (LibraryListing& e : out) {
    if (e.record < 0 || static_cast<size_t>(e.record) + 1 >= w.size()) continue;
    // A record is taken to run up to the next higher start, or to the end of the file. With starts
    // 30, 50 and 50 in 90 words, the sizes are 20, 40 and 40: upper_bound steps over equal starts,
    // so entries sharing a record don't get size 0.
    auto next = std::upper_bound(starts.begin(), starts.end(), e.record);
    e.words = (next == starts.end() ? static_cast<int>(w.size()) : *next) - e.record;
    if (!e.showable) continue;
    // Unpacked as SHOW unpacks it, over a blank screen.
    std::vector<Cell> screen(kColumns * kRows, MakeCell(' ', 0x07));
    if (!machine) machine = std::make_unique<Machine>();
    UnpackRegion(*machine, std::span<const int16_t>(w).subspan(static_cast<size_t>(e.record)), screen, 0);
    e.art.top = e.top;
    e.art.left = e.left;
    e.art.bottom = e.bottom;
    e.art.right = e.right;
    for (int r = e.top; r <= e.bottom; ++r)
      for (int c = e.left; c <= e.right; ++c) {
        // Rows and columns count from 1, the cells from 0: row 2, column 5 is cell 84.
        Cell cell = screen[static_cast<size_t>((r - 1) * kColumns + (c - 1))];
        e.art.cells.push_back(ArtCell{CellCharacter(cell), CellAttribute(cell)});
      }
  }
  return out;
}

std::optional<EntrySource> ParseEntrySource(std::string_view argument, std::string& error) {
  EntrySource s;
  std::string_view rest = argument;
  size_t equals = rest.find('=');
  size_t at = rest.rfind('@');
  // An equals sign after the last @ does not set off a name.
  if (equals != std::string_view::npos && (at == std::string_view::npos || equals < at)) {
    s.name = std::string(rest.substr(0, equals));
    rest = rest.substr(equals + 1);
    // The @ must be found again because the cut moved it: in LOGO=A.ANS@3,10,5,40 it goes from
    // offset 10 to 5.
    at = rest.rfind('@');
  }
  if (at != std::string_view::npos) {
    std::string_view rect = rest.substr(at + 1);
    rest = rest.substr(0, at);
    int v[4];
    size_t i = 0;
    bool ok = true;
    for (int k = 0; k < 4 && ok; ++k) {
      ok = Number(rect, i, v[k]);
      if (ok && k < 3) ok = i < rect.size() && rect[i++] == ',';
    }
    ok = ok && i == rect.size();
    // The values are looked at only when all four were read, since a failed read leaves the later
    // ones unset.
    if (!ok || v[0] < 1 || v[1] < 1 || v[2] > kRows || v[3] > kColumns || v[0] > v[2] || v[1] > v[3]) {
      error = "\"" + std::string(argument) + "\": the rectangle after @ is TOP,LEFT,BOTTOM,RIGHT on the 80 x 25 screen";
      return std::nullopt;
    }
    s.hasRect = true;
    s.top = v[0];
    s.left = v[1];
    s.bottom = v[2];
    s.right = v[3];
  }
  s.file = std::string(rest);
  if (s.file.empty()) {
    error = "\"" + std::string(argument) + "\" names no file";
    return std::nullopt;
  }
  return s;
}

std::string EntryNameOfFile(const std::string& path) {
  std::string name = std::filesystem::path(path).stem().string();
  // Changes a to z only. Length and blanks are not checked here.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return name;
}

std::optional<ScreenArt> EntryArt(const ScreenArt& screen, const EntrySource& source) {
  int top = source.top, left = source.left, bottom = source.bottom, right = source.right;
  if (!source.hasRect) {
    // The box starts inside out, so the first visible cell sets all four sides. Cells at row 3,
    // column 10 and row 5, column 4 give 3,4 to 5,10. A bottom still at 0 means that nothing was
    // drawn.
    top = kRows + 1, left = kColumns + 1, bottom = 0, right = 0;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kColumns; ++c)
        if (Visible(screen.cells[static_cast<size_t>((r - 1) * kColumns + (c - 1))])) {
          top = std::min(top, r);
          bottom = std::max(bottom, r);
          left = std::min(left, c);
          right = std::max(right, c);
        }
    if (bottom == 0) return std::nullopt;
  }
  ScreenArt art;
  art.top = top;
  art.left = left;
  art.bottom = bottom;
  art.right = right;
  // A given rectangle is copied whole, blanks included. It must lie on the screen, as
  // ParseEntrySource ensures, and screen must hold all its rows and columns, because the index is
  // not checked.
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) art.cells.push_back(screen.cells[static_cast<size_t>((r - 1) * kColumns + (c - 1))]);
  return art;
}

}  // namespace textshow
