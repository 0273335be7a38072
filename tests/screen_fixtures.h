// Fixture makers for the screen tests: pages of distinct cells, screen
// files, and screen libraries (entries, names and run-length packed
// rectangles), all generated here rather than kept as binaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/machine.h"

namespace textshow::testing {

// A cell that stands for the number v (0 to 32767): character 80h + the low
// 7 bits, attribute the rest. No such character is 0, 7 or a blank, so
// these cells never look like zero cells, run markers or scroll blanks.
inline Cell PatternCell(int v) {
  return MakeCell(static_cast<uint8_t>(0x80 | (v & 0x7F)), static_cast<uint8_t>(v >> 7));
}

// The number a pattern cell stands for, or -1 for any other cell.
inline int PatternValue(Cell c) {
  if ((CellCharacter(c) & 0x80) == 0) return -1;
  return (CellAttribute(c) << 7) | (CellCharacter(c) & 0x7F);
}

// Bases that give every page its own cells: page cell (r, c) of the page
// with base b is PatternCell(b + (r - 1) * 80 + (c - 1)).
inline constexpr int kOldScreenBase = 10000;  // what the display shows first
inline constexpr int kPageBase[4] = {2000, 4000, 6000, 8000};

inline Cell PageCell(int base, int row, int column) { return PatternCell(base + (row - 1) * 80 + (column - 1)); }

inline std::vector<Cell> PatternPage(int base) {
  std::vector<Cell> page(kScreenCells);
  for (int i = 0; i < kScreenCells; ++i) page[static_cast<size_t>(i)] = PatternCell(base + i);
  return page;
}

// A page of one cell everywhere.
inline std::vector<Cell> FilledPage(Cell c) { return std::vector<Cell>(kScreenCells, c); }

inline void PutWord(std::string& out, uint16_t w) {
  out += static_cast<char>(w & 0xFF);
  out += static_cast<char>(w >> 8);
}

// A screen file: the 7-byte memory-image header (FDh, segment B800h, offset
// 0, length), the cells as character and attribute bytes, and a trailing
// 1Ah. headerLength -1 gives the length of the data written.
inline std::string ScreenFileBytes(const std::vector<Cell>& cells, int headerLength = -1, bool trailer = true) {
  std::string out;
  out += static_cast<char>(0xFD);
  PutWord(out, 0xB800);
  PutWord(out, 0);
  PutWord(out, static_cast<uint16_t>(headerLength < 0 ? cells.size() * 2 : static_cast<size_t>(headerLength)));
  for (Cell c : cells) PutWord(out, c);
  if (trailer) out += '\x1a';
  return out;
}

// The run-length code of a library record's cell stream: a run of equal
// cells (up to 256) as the marker 07h with the repeat count in its high
// byte followed by the cell; a single cell as itself, unless its character
// is 7, which always needs the marker.
inline std::vector<int16_t> PackCells(const std::vector<Cell>& cells) {
  std::vector<int16_t> words;
  for (size_t i = 0; i < cells.size();) {
    size_t run = 1;
    while (i + run < cells.size() && cells[i + run] == cells[i] && run < 256) ++run;
    if (run == 1 && CellCharacter(cells[i]) != 7) {
      words.push_back(static_cast<int16_t>(cells[i]));
    } else {
      words.push_back(static_cast<int16_t>(0x07 | ((run - 1) << 8)));
      words.push_back(static_cast<int16_t>(cells[i]));
    }
    i += run;
  }
  return words;
}

// One screen of a library: its name as stored (up to 8 bytes, NUL-padded
// when shorter), its rectangle, and its cells row by row.
struct LibraryScreen {
  std::string name;
  int top = 1, left = 1, bottom = 25, right = 80;
  std::vector<Cell> cells;
};

// The cells of the pattern page with the given base inside a rectangle, row
// by row (rows below 25 continue the pattern).
inline std::vector<Cell> RectangleCells(int base, int top, int left, int bottom, int right) {
  std::vector<Cell> cells;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) cells.push_back(PageCell(base, r, c));
  return cells;
}

// The words of a library body: W[0] the entry count, W[1] the mark 26,
// W[2]..W[6] zero, the entries from W[7] on, then the records in order.
inline std::vector<int16_t> LibraryWords(const std::vector<LibraryScreen>& screens) {
  std::vector<int16_t> w(7 + 7 * screens.size(), 0);
  w[0] = static_cast<int16_t>(screens.size());
  w[1] = 26;
  for (size_t i = 0; i < screens.size(); ++i) {
    const LibraryScreen& s = screens[i];
    size_t entry = 7 * (i + 1);
    w[entry] = static_cast<int16_t>(w.size());
    for (int j = 0; j < 8; ++j) {
      uint8_t b = j < static_cast<int>(s.name.size()) ? static_cast<uint8_t>(s.name[static_cast<size_t>(j)]) : 0;
      int16_t& slot = w[entry + 3 + static_cast<size_t>(j / 2)];
      uint16_t word = static_cast<uint16_t>(slot);
      word = static_cast<uint16_t>(j % 2 == 0 ? (word & 0xFF00) | b : (word & 0x00FF) | (b << 8));
      slot = static_cast<int16_t>(word);
    }
    w.push_back(static_cast<int16_t>(s.top | (s.left << 8)));
    w.push_back(static_cast<int16_t>(s.bottom | (s.right << 8)));
    std::vector<int16_t> packed = PackCells(s.cells);
    w.insert(w.end(), packed.begin(), packed.end());
  }
  return w;
}

// A library file: the memory-image header, the body words, a trailing 1Ah.
inline std::string LibraryFileBytes(const std::vector<int16_t>& words, bool trailer = true) {
  std::string out;
  out += static_cast<char>(0xFD);
  PutWord(out, 0x9000);
  PutWord(out, 0);
  PutWord(out, static_cast<uint16_t>(words.size() * 2));
  for (int16_t w : words) PutWord(out, static_cast<uint16_t>(w));
  if (trailer) out += '\x1a';
  return out;
}

}  // namespace textshow::testing
