// The wipe transitions: every step copies part of the new page to the same
// place on the display, so the page is uncovered while nothing moves.
#include "screens/effects/draw.h"
#include "console/screen.h"

namespace textshow {

// Kept: the only effect without a pause: effectDelay does not slow it.
void Cut(Machine& m, const EffectPages& p) { CopyWholePage(m, NewPage(p)); }

void WipeRightToLeft(Machine& m, const EffectPages& p) {
  for (int b = 79; b >= 1; --b) {
    CopyPage(m, NewPage(p), 1, b, 25, 80);
    StepPause(m, 10, p.effectDelay);
  }
}

void WipeLeftToRight(Machine& m, const EffectPages& p) {
  for (int b = 2; b <= 80; ++b) {
    CopyPage(m, NewPage(p), 1, 1, 25, b);
    StepPause(m, 10, p.effectDelay);
  }
}

void WipeBottomToTop(Machine& m, const EffectPages& p) {
  for (int b = 25; b >= 1; --b) {
    CopyPage(m, NewPage(p), b, 1, 25, 80);
    StepPause(m, 10, p.effectDelay);
  }
}

// Its pause is one unit longer than the other straight wipes'.
void WipeTopToBottom(Machine& m, const EffectPages& p) {
  for (int b = 1; b <= 25; ++b) {
    CopyPage(m, NewPage(p), 1, 1, b, 80);
    StepPause(m, 11, p.effectDelay);
  }
}

// Rows 1 and 25, then 2 and 24, ...; the thirteenth step copies row 13
// twice and completes the page.
void RowsCloseToMiddle(Machine& m, const EffectPages& p) {
  for (int r = 1; r <= 13; ++r) {
    CopyPage(m, NewPage(p), r, 1, r, 80);
    CopyPage(m, NewPage(p), 26 - r, 1, 26 - r, 80);
    StepPause(m, 50, p.effectDelay);
  }
}

// Row 13 twice, then 12 and 14, ..., 1 and 25, and a final full copy.
void RowsOpenFromMiddle(Machine& m, const EffectPages& p) {
  int second = 12;
  for (int r = 13; r >= 1; --r) {
    CopyPage(m, NewPage(p), r, 1, r, 80);
    ++second;
    CopyPage(m, NewPage(p), second, 1, second, 80);
    StepPause(m, 50, p.effectDelay);
  }
  CopyWholePage(m, NewPage(p));
}

// A box growing from the centre of the rectangle, its height following its
// width by the proportion cy : cx with integer quotients (which round the
// row down). The pause is the smaller of 1190 / cy and 360 / cx. The loop
// stops two columns short of the left edge on an even centre column, so
// the final copy of the rectangle adds the outermost columns. A rectangle
// outside the screen is first cut to it (the dispatcher and SHOW only pass
// rectangles on the screen).
void BoxOut(Machine& m, EffectRect rect, const EffectPages& p) {
  int t = MaxInt(rect.top, 1), l = MaxInt(rect.left, 1);
  int b = MinInt(rect.bottom, kRows), r = MinInt(rect.right, kColumns);
  if (t > b || l > r) return;
  int cy = (t + b) / 2;
  int cx = (l + r) / 2;
  int n = MinInt(1190 / cy, 360 / cx);
  for (int c = cx; c >= l; c -= 2) {
    int rr = (c * cy) / cx;
    int top = MaxInt(rr, 1);
    int bottom = top + 2 * (cy - top);
    int right = c + 2 * (cx - c);
    CopyPage(m, NewPage(p), top, c, bottom, right);
    StepPause(m, n, p.effectDelay);
  }
  CopyPage(m, NewPage(p), t, l, b, r);
}

// Four strips of 20 columns: the left half of each uncovered downwards in
// blocks of six rows, the right half upwards. Kept: rows 1-5 of each right half
// get no pause of their own: they show up with the next strip's first
// block, or at the end.
void SerpentineColumns(Machine& m, const EffectPages& p) {
  for (int c = 1; c <= 61; c += 20) {
    for (int r = 1; r <= 21; r += 5) {
      CopyPage(m, NewPage(p), r, c, r + 5, c + 9);
      StepPause(m, 50, p.effectDelay);
    }
    for (int r = 25; r >= 5; r -= 5) {
      CopyPage(m, NewPage(p), r, c + 10, r + 5, c + 19);
      StepPause(m, 50, p.effectDelay);
    }
    CopyPage(m, NewPage(p), 1, c + 10, 5, c + 19);
  }
}

// A rectangle growing from the top-left corner one row and four columns a
// step; from step 21 on it spans the full width. A final full copy.
void CornerGrow(Machine& m, const EffectPages& p) {
  int w = 1;
  for (int r = 1; r <= 25; ++r) {
    CopyPage(m, NewPage(p), 1, 1, r, MinInt(w, 80));
    w += 4;
    StepPause(m, 40, p.effectDelay);
  }
  CopyWholePage(m, NewPage(p));
}

}  // namespace textshow
