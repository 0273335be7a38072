// The one drawing helper of the effects: a page block onto the display.
#include "screens/effects/draw.h"

#include <algorithm>

#include "console/regions.h"

namespace textshow {

void ShowPageFrom(Machine& m, PageRef page, int fromRow, int fromColumn, int top, int left, int bottom,
                  int right) {
  // Rows cut off at the top move the source down equally, so the rest keeps its place: top -1 with
  // fromRow 1 becomes top 1 with fromRow 3.
  if (top < 1) {
    fromRow += 1 - top;
    top = 1;
  }
  if (left < 1) {
    fromColumn += 1 - left;
    left = 1;
  }
  bottom = std::min(bottom, kRows);
  right = std::min(right, kColumns);
  // Row 26 from AlternateRowsWeave ends here, its bottom having been cut to 25.
  if (top > bottom || left > right) return;
  int64_t offset = static_cast<int64_t>(page.slot) + static_cast<int64_t>(fromRow - 1) * kColumns + (fromColumn - 1);
  if (offset < 0 || offset >= static_cast<int64_t>(page.store.size())) return;
  RestoreRegion(m, top, left, bottom, right, kColumns, page.store.subspan(static_cast<size_t>(offset)));
}

}  // namespace textshow
