// The door, band, squeeze and falling-row transitions: whole columns or
// rows of a page moved across the screen. DoorsOpen, BandSweep and
// SqueezeLeft animate the previous page. Kept: it is always taken from the
// store, never from the display, so what was drawn over the last LOAD's
// page is not part of it.
#include <array>

#include "console/clock.h"
#include "console/regions.h"
#include "console/screen.h"
#include "screens/effects/draw.h"

namespace textshow {

// The previous page splits in the middle and its halves slide apart, one
// column each a step, uncovering the new page between them. Each step
// waits k units before drawing (40 down to 2, so the doors speed up) and
// effectDelay after it; a final full copy replaces the last door columns.
void DoorsOpen(Machine& m, const EffectPages& p) {
  for (int k = 40; k >= 2; --k) {
    Delay(m, k, 0);
    ShowPageFrom(m, PrevPage(p), 1, 42 - k, 1, 1, 25, k - 1);
    ShowPageFrom(m, PrevPage(p), 1, 41, 1, 82 - k, 25, 80);
    CopyPage(m, NewPage(p), 1, k, 25, 81 - k);
    Delay(m, p.effectDelay, 0);
  }
  CopyWholePage(m, NewPage(p));
}

// The new page's halves enter from the edges and meet in the middle; the
// pause grows from 1 to 39 units, so the doors slow down. The final copy
// fills columns 40 and 41.
void DoorsClose(Machine& m, const EffectPages& p) {
  for (int k = 1; k <= 39; ++k) {
    ShowPageFrom(m, NewPage(p), 1, 41 - k, 1, 1, 25, k);
    ShowPageFrom(m, NewPage(p), 1, 41, 1, 81 - k, 25, 80);
    StepPause(m, k, p.effectDelay);
  }
  CopyWholePage(m, NewPage(p));
}

namespace {

// BandSweep reads the previous page as one run of cells in row-major order,
// up to eleven positions beyond its last cell (band rows run on into the
// next row). The store lies in one piece, so past a slot those are the
// first cells of the following slot; past the end of the store (a previous
// page in the last slot, or SHOW's page copy) they are zero cells,
// character 0 on attribute 0, as a cleared store holds.
constexpr int kBandRunCells = kScreenCells + 11;

std::array<Cell, kBandRunCells> BandRun(PageRef page) {
  std::array<Cell, kBandRunCells> run{};
  for (int i = 0; i < kBandRunCells; ++i) {
    int64_t at = static_cast<int64_t>(page.slot) + i;
    if (at >= 0 && at < static_cast<int64_t>(page.store.size())) run[static_cast<size_t>(i)] = page.store[static_cast<size_t>(at)];
  }
  return run;
}

}  // namespace

// An eleven-column band of the previous page travels from the left edge to
// the right; the picture inside it moves two columns a step while the band
// moves one, and the new page grows behind it.
void BandSweep(Machine& m, const EffectPages& p) {
  std::array<Cell, kBandRunCells> run = BandRun(PrevPage(p));
  std::span<const Cell> source(run);
  for (int k = 1; k <= 71; ++k) {
    // One copy over rows 1-25, columns k..k+10 (cut at 80), the first
    // source cell being the run's position 81 - k.
    RestoreRegion(m, 1, k, 25, MinInt(k + 10, 80), 80, source.subspan(static_cast<size_t>(81 - k)));
    StepPause(m, 8, p.effectDelay);
    CopyPage(m, NewPage(p), 1, 1, 25, k + 1);
  }
  CopyWholePage(m, NewPage(p));
}

// The boundary between the previous and the new page moves left one column
// a step; the strip of up to eleven columns that ends at it is scrolled two
// columns left, so the previous page is pushed together towards the left
// edge. The last two steps do not scroll; there is no final copy.
void SqueezeLeft(Machine& m, const EffectPages& p) {
  for (int k = 79; k >= 1; --k) {
    int w = Clamp(81 - k, 1, 10);
    ShowPageFrom(m, PrevPage(p), 1, k + 1, 1, k, 25, k);
    StepPause(m, 8, p.effectDelay);
    if (k > 2) ScrollRegionLeft(m, 1, MaxInt(1, k - w), 25, k, 2, 0);
    CopyPage(m, NewPage(p), 1, k, 25, k + 1);
  }
}

// Each page row, bottom first, falls from row 1 to its own row, leaving
// copies above it that the next rows overwrite. 5 units a row draw,
// effectDelay once a page row.
void RowsDropIn(Machine& m, const EffectPages& p) {
  for (int s = 25; s >= 1; --s) {
    for (int r = 1; r <= s; ++r) {
      ShowPageFrom(m, NewPage(p), s, 1, r, 1, r, 80);
      Delay(m, 5, 0);
    }
    Delay(m, p.effectDelay, 0);
  }
}

// Each page row, top first, rolls from its own row down to row 25, leaving
// copies below its place.
void RowsRollDown(Machine& m, const EffectPages& p) {
  for (int s = 1; s <= 25; ++s) {
    for (int r = s; r <= 25; ++r) {
      ShowPageFrom(m, NewPage(p), s, 1, r, 1, r, 80);
      Delay(m, 5, 0);
    }
    Delay(m, p.effectDelay, 0);
  }
}

}  // namespace textshow
