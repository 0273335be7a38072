// The 37 transition effects, by family. Each draws the new page (and three
// of them the previous page as well) from a store onto the display, step
// by step, pausing with StepPause between steps; none reads a key.
//
// Conventions every effect keeps: rows 1-25 and columns 1-80, inclusive;
// page cell (r, c) of the page in slot s is store element
// s + (r - 1) * 80 + (c - 1); a rectangle is drawn with RestoreRegion at a
// source row width of 80, cut at row 25 and column 80, and one wholly off
// the screen is not drawn (the step still pauses). Every effect ends with
// the whole new page on the display.
#pragma once

#include <span>
#include <vector>

#include "console/machine.h"

namespace textshow {

// The pages an effect draws from: the previous page at prevSlot of
// prevStore (effects 17, 21 and 22 only), the new page at newSlot of
// newStore, and the Delay units added to every step.
struct EffectPages {
  std::span<const Cell> prevStore;
  int prevSlot = 0;
  std::span<const Cell> newStore;
  int newSlot = 0;
  int effectDelay = 0;
};

// A rectangle, top row, left column, bottom row, right column. The rectangle
// effects (RandomDissolve, BoxOut) work inside one; LOAD passes the whole
// screen, SHOW the library screen's own rectangle.
struct EffectRect {
  int top = 1;
  int left = 1;
  int bottom = 25;
  int right = 80;
};

// The pause of one step: Delay(n units), then Delay(effectDelay).
// StepPause(0) waits effectDelay units only.
void StepPause(Machine& m, int n, int effectDelay);

// Wipes (wipes.cpp): the new page uncovered in place.
void Cut(Machine& m, const EffectPages& p);
void WipeRightToLeft(Machine& m, const EffectPages& p);
void WipeLeftToRight(Machine& m, const EffectPages& p);
void WipeBottomToTop(Machine& m, const EffectPages& p);
void WipeTopToBottom(Machine& m, const EffectPages& p);
void RowsCloseToMiddle(Machine& m, const EffectPages& p);
void RowsOpenFromMiddle(Machine& m, const EffectPages& p);
void BoxOut(Machine& m, EffectRect rect, const EffectPages& p);
void SerpentineColumns(Machine& m, const EffectPages& p);
void CornerGrow(Machine& m, const EffectPages& p);

// Blinds and interlaces (blinds.cpp): many bands opening in the same step.
void HorizontalBlinds(Machine& m, const EffectPages& p);
void InterlacedRows(Machine& m, const EffectPages& p);
void VerticalBlindsWide(Machine& m, const EffectPages& p);
void VerticalBlindsNarrow(Machine& m, const EffectPages& p);
void TwoHalvesWipeRight(Machine& m, const EffectPages& p);
void DiagonalDissolve(Machine& m, const EffectPages& p);
void AlternateRowsWeave(Machine& m, const EffectPages& p);
void RowPairsTypewriter(Machine& m, const EffectPages& p);

// Slides and pushes (slides.cpp): the new page moves in from an edge.
void SlideInFromLeft(Machine& m, const EffectPages& p);
void SlideInFromRight(Machine& m, const EffectPages& p);
void SlideUpFromBottom(Machine& m, const EffectPages& p);
void SlideDownFromTop(Machine& m, const EffectPages& p);
void SplitLeftUpRightDown(Machine& m, const EffectPages& p);
void SplitLeftDownRightUp(Machine& m, const EffectPages& p);
void PushUp(Machine& m, const EffectPages& p);
void PushDown(Machine& m, const EffectPages& p);

// Doors, bands, squeeze and falling rows (doors.cpp). DoorsOpen, BandSweep
// and SqueezeLeft draw the previous page as well.
void DoorsOpen(Machine& m, const EffectPages& p);
void DoorsClose(Machine& m, const EffectPages& p);
void BandSweep(Machine& m, const EffectPages& p);
void SqueezeLeft(Machine& m, const EffectPages& p);
void RowsDropIn(Machine& m, const EffectPages& p);
void RowsRollDown(Machine& m, const EffectPages& p);

// Random and geometric effects (random.cpp).
void RandomTiles(Machine& m, const EffectPages& p);
void TilesFlyIn(Machine& m, const EffectPages& p);
void RandomDissolve(Machine& m, EffectRect rect, const EffectPages& p);
void ClockSweep(Machine& m, const EffectPages& p);
void Spiral(Machine& m, const EffectPages& p);

// One block of the spiral: the angle a in degrees, the radius and the
// vertical radius, the block's top-left cell before limiting, and the
// rectangle drawn (its bounds each limited to the screen).
struct SpiralBlock {
  int degrees = 0;
  int rad = 0;
  int ry = 0;
  int row = 0;
  int column = 0;
  EffectRect drawn;
};

// The angle factor of the spiral: the single-precision value 3C8EF9D4h, a
// little less than pi / 180.
float SpiralAngleFactor();

// The 182 blocks of the spiral in drawing order, computed with the given
// angle factor (Spiral uses SpiralAngleFactor()).
std::vector<SpiralBlock> SpiralBlocks(float angleFactor);

}  // namespace textshow
