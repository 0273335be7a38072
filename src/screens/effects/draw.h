// What the effects draw with: a page of a store shown on the display,
// cut to the screen.
#pragma once

#include "screens/effects/effects.h"

namespace textshow {

// A page: the cells of a store and the base of the page's slot.
struct PageRef {
  std::span<const Cell> store;
  int slot = 0;
};

inline PageRef NewPage(const EffectPages& p) { return {p.newStore, p.newSlot}; }
inline PageRef PrevPage(const EffectPages& p) { return {p.prevStore, p.prevSlot}; }

// Shows the page's block that begins at page cell (fromRow, fromColumn) at
// rows top..bottom, columns left..right of the display (RestoreRegion with
// row width 80). The rectangle is cut to rows 1-25 and columns 1-80, the
// source moving along where the top or left edge is cut; a rectangle
// wholly off the screen draws nothing. Source cells outside the store are
// not read: their display cells stay as they are.
void ShowPageFrom(Machine& m, PageRef page, int fromRow, int fromColumn, int top, int left, int bottom,
                  int right);

// Copies page rows top..bottom, columns left..right to the same place.
inline void CopyPage(Machine& m, PageRef page, int top, int left, int bottom, int right) {
  ShowPageFrom(m, page, top, left, top, left, bottom, right);
}

// The whole page to the same place.
inline void CopyWholePage(Machine& m, PageRef page) { CopyPage(m, page, 1, 1, 25, 80); }

}  // namespace textshow
