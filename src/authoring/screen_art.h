// A rectangle of text-mode cells as an author draws it: the record that
// the screen sources are read into and the screen files and libraries are
// written from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textshow {

struct ArtCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
};

// Rows and columns counted from 1, bounds inclusive; cells row after row.
struct ScreenArt {
  int top = 1;
  int left = 1;
  int bottom = 25;
  int right = 80;
  std::vector<ArtCell> cells;

  int Rows() const { return bottom - top + 1; }
  int Columns() const { return right - left + 1; }
  bool IsFullScreen() const { return top == 1 && left == 1 && bottom == 25 && right == 80; }
};

// A rectangle of art put on a whole screen of blanks in 07h.
inline ScreenArt OnBlankScreen(const ScreenArt& part) {
  ScreenArt art;
  art.cells.assign(80 * 25, ArtCell{});
  for (int r = part.top; r <= part.bottom; ++r)
    for (int c = part.left; c <= part.right; ++c)
      art.cells[static_cast<size_t>((r - 1) * 80 + (c - 1))] =
          part.cells[static_cast<size_t>((r - part.top) * part.Columns() + (c - part.left))];
  return art;
}

}  // namespace textshow
