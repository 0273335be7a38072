// The dispatch from effect number to transition effect, and the pause of
// one effect step.
#include "console/clock.h"
#include "screens/effects/effects.h"
#include "screens/store.h"

namespace textshow {

// Two delays in a row: n is the effect's own pace for the step (50 in HorizontalBlinds, 0 in
// DiagonalDissolve), effectDelay the extra wait its caller asked for. Effects with other timing,
// such as DoorsOpen and RowsDropIn, call Delay themselves.
void StepPause(Machine& m, int n, int effectDelay) {
  Delay(m, n, 0);
  Delay(m, effectDelay, 0);
}

// Returns only when the chosen effect has drawn and paused through its last step. The slots are
// cell positions in their stores, not page numbers, since ShowPageFrom adds row and column offsets
// straight to them. Only effects 25 and 26 receive rect; the others work without it.
void RunEffect(Machine& m, int number, std::span<const Cell> prevStore, int prevSlot,
               std::span<const Cell> newStore, int newSlot, EffectRect rect, int effectDelay) {
  EffectPages p{prevStore, prevSlot, newStore, newSlot, effectDelay};
  switch (number) {
    case 1: Cut(m, p); return;
    case 2: SlideInFromLeft(m, p); return;
    case 3: SlideInFromRight(m, p); return;
    case 4: SlideUpFromBottom(m, p); return;
    case 5: SlideDownFromTop(m, p); return;
    case 6: WipeRightToLeft(m, p); return;
    case 7: WipeLeftToRight(m, p); return;
    case 8: WipeBottomToTop(m, p); return;
    case 9: WipeTopToBottom(m, p); return;
    case 10: HorizontalBlinds(m, p); return;
    case 11: InterlacedRows(m, p); return;
    case 12: VerticalBlindsWide(m, p); return;
    case 13: VerticalBlindsNarrow(m, p); return;
    case 14: RowsCloseToMiddle(m, p); return;
    case 15: RowsOpenFromMiddle(m, p); return;
    case 16: TwoHalvesWipeRight(m, p); return;
    case 17: DoorsOpen(m, p); return;
    case 18: DoorsClose(m, p); return;
    case 19: TilesFlyIn(m, p); return;
    case 20: ClockSweep(m, p); return;
    case 21: BandSweep(m, p); return;
    case 22: SqueezeLeft(m, p); return;
    case 23: Spiral(m, p); return;
    case 24: DiagonalDissolve(m, p); return;
    case 25: RandomDissolve(m, rect, p); return;
    case 26: BoxOut(m, rect, p); return;
    case 27: SerpentineColumns(m, p); return;
    case 28: RowsDropIn(m, p); return;
    case 29: RowsRollDown(m, p); return;
    case 30: SplitLeftUpRightDown(m, p); return;
    case 31: SplitLeftDownRightUp(m, p); return;
    case 32: AlternateRowsWeave(m, p); return;
    case 33: RowPairsTypewriter(m, p); return;
    case 34: PushUp(m, p); return;
    case 35: PushDown(m, p); return;
    case 36: RandomTiles(m, p); return;
    case 37: CornerGrow(m, p); return;
    default: Cut(m, p); return;  // Kept: any other number (0, 38, -3) cuts
  }
}

// These are DoorsOpen, BandSweep and SqueezeLeft, the effects that draw from PrevPage. The numbers
// must match the cases in RunEffect, so renumbering there means changing them here too.
bool UsesPreviousPage(int number) { return number == 17 || number == 21 || number == 22; }

}  // namespace textshow
