// The blind and interlace transitions: the screen cut into bands or blocks
// that all open in the same step, or alternate rows treated differently.
// None makes a final copy: the steps draw every cell.
#include "console/clock.h"
#include "screens/effects/draw.h"

namespace textshow {

// Five bands of five rows, each opening downwards one row a step.
void HorizontalBlinds(Machine& m, const EffectPages& p) {
  for (int i = 0; i <= 4; ++i) {
    for (int r = 1; r <= 21; r += 5) CopyPage(m, NewPage(p), r, 1, r + i, 80);
    StepPause(m, 50, p.effectDelay);
  }
}

// Three passes over twelve bands starting at the odd rows 1-23, each band
// one row taller per pass. Every band waits 9 units with no effectDelay;
// effectDelay is added once per pass.
void InterlacedRows(Machine& m, const EffectPages& p) {
  for (int i = 0; i <= 2; ++i) {
    for (int r = 1; r <= 23; r += 2) {
      CopyPage(m, NewPage(p), r, 1, r + i, 80);
      Delay(m, 9, 0);
    }
    StepPause(m, 5, p.effectDelay);
  }
}

// Eight bands of ten columns, each opening to the right one column a step.
void VerticalBlindsWide(Machine& m, const EffectPages& p) {
  for (int i = 0; i <= 9; ++i) {
    for (int c = 1; c <= 71; c += 10) CopyPage(m, NewPage(p), 1, c, 25, c + i);
    StepPause(m, 40, p.effectDelay);
  }
}

// Sixteen bands of five columns, opened for ten steps: the page is
// complete after the fifth. Kept: the last five steps copy only cells that
// already show it, so the screen stands still for their pauses.
void VerticalBlindsNarrow(Machine& m, const EffectPages& p) {
  for (int i = 0; i <= 9; ++i) {
    for (int c = 1; c <= 76; c += 5) CopyPage(m, NewPage(p), 1, c, 25, c + i);
    StepPause(m, 90, p.effectDelay);
  }
}

// Both halves wiped to the right in step; step 40 completes the page. Kept:
// step 41 changes nothing but still pauses.
void TwoHalvesWipeRight(Machine& m, const EffectPages& p) {
  for (int i = 0; i <= 40; ++i) {
    for (int c = 1; c <= 41; c += 40) CopyPage(m, NewPage(p), 1, c, 25, c + i);
    StepPause(m, 12, p.effectDelay);
  }
}

// Blocks of 4 x 4 cells showing a diagonal stripe per pass; four passes
// copy every cell exactly once. Kept: a column beyond 80 wraps to the
// start of the same row, not of the next one. The passes wait effectDelay only.
void DiagonalDissolve(Machine& m, const EffectPages& p) {
  for (int i = 3; i >= 0; --i) {
    for (int r0 = 1; r0 <= 25; r0 += 4) {
      for (int j = 3; j >= 0; --j) {
        int row = r0 + j;
        if (row > 25) continue;
        for (int c0 = 1; c0 <= 77; c0 += 4) {
          int column = c0 + i + j;
          if (column > 80) column -= 80;
          CopyPage(m, NewPage(p), row, column, row, column);
        }
      }
    }
    StepPause(m, 0, p.effectDelay);
  }
}

// The odd rows wiped in from the left while the even rows slide in from
// the right, one column a step. Row 26 does not exist: nothing is drawn
// below row 25.
void AlternateRowsWeave(Machine& m, const EffectPages& p) {
  for (int c = 2; c <= 80; ++c) {
    for (int r = 1; r <= 25; r += 2) {
      CopyPage(m, NewPage(p), r, 1, r, c);
      ShowPageFrom(m, NewPage(p), r + 1, 1, r + 1, 81 - c, r + 1, 80);
    }
    StepPause(m, 3, p.effectDelay);
  }
}

// Row by row: an odd row wiped in from the left, then the even row below it
// sliding in from the right edge. After row 25 the 80 slide steps draw
// nothing (there is no row 26) but still pause.
void RowPairsTypewriter(Machine& m, const EffectPages& p) {
  for (int r = 1; r <= 25; r += 2) {
    for (int c = 2; c <= 80; ++c) {
      CopyPage(m, NewPage(p), r, 1, r, c);
      StepPause(m, 3, p.effectDelay);
    }
    for (int c = 80; c >= 1; --c) {
      ShowPageFrom(m, NewPage(p), r + 1, 1, r + 1, c, r + 1, 80);
      StepPause(m, 3, p.effectDelay);
    }
  }
}

}  // namespace textshow
