// The 37 transition effects, step for step: their number of steps, the
// time their pauses take, the final screen, and the frames their tricky
// steps show.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "effect_recorder.h"
#include "screen_fixtures.h"
#include "screens/effects/effects.h"

namespace textshow {
namespace {

using testing::EffectRun;
using testing::EffectSetup;
using testing::FilledPage;
using testing::kOldScreenBase;
using testing::kPageBase;
using testing::PageCell;
using testing::PatternPage;
using testing::RecordedFrame;
using testing::RecordEffect;
using testing::Screen;

// The store of the tests: every slot its own page (slot 0 base 2000, slot
// 2000 base 4000, ...); the new page is in slot 2000, the previous page in
// slot 0, and the display starts with a page of its own.
std::vector<Cell> TestStore() {
  std::vector<Cell> store;
  for (int base : kPageBase) {
    std::vector<Cell> page = PatternPage(base);
    store.insert(store.end(), page.begin(), page.end());
  }
  return store;
}

EffectSetup Standard(int effectDelay = 0) {
  EffectSetup s;
  s.display = PatternPage(kOldScreenBase);
  s.store = TestStore();
  s.prevSlot = 0;
  s.newSlot = 2000;
  s.effectDelay = effectDelay;
  return s;
}

constexpr int kNewBase = 4000;   // the page in slot 2000
constexpr int kPrevBase = 2000;  // the page in slot 0

Cell New(int r, int c) { return PageCell(kNewBase, r, c); }
Cell Old(int r, int c) { return PageCell(kOldScreenBase, r, c); }
Cell Prev(int r, int c) { return PageCell(kPrevBase, r, c); }

bool IsNewPage(const Screen& s) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (s[static_cast<size_t>((r - 1) * 80 + c - 1)] != New(r, c)) return false;
  return true;
}

// Checks every cell of a frame against the cell that `expected` gives for
// it; reports the first few that differ.
template <class F>
void ExpectScreen(const RecordedFrame& f, F expected, const std::string& what) {
  int bad = 0;
  for (int r = 1; r <= 25 && bad < 5; ++r) {
    for (int c = 1; c <= 80 && bad < 5; ++c) {
      Cell want = expected(r, c);
      if (f.At(r, c) != want) {
        ++bad;
        ADD_FAILURE() << what << ": cell (" << r << ", " << c << ") is " << std::hex << f.At(r, c) << ", expected "
                      << want;
      }
    }
  }
}

// Old everywhere except where `isNew` says the new page shows in place.
template <class F>
void ExpectUncovered(const RecordedFrame& f, F isNew, const std::string& what) {
  ExpectScreen(f, [&](int r, int c) { return isNew(r, c) ? New(r, c) : Old(r, c); }, what);
}

bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

struct EffectCase {
  int number;
  const char* name;
  int steps;       // how many times effectDelay is waited
  int fixedUnits;  // the pauses at effectDelay 0
  int frames;      // recorded frames at effectDelay 0, the final screen
                   // included; -1 where it depends on the order or the
                   // overlaps (tested on its own)
};

const EffectCase kEffects[] = {
    {1, "Cut", 0, 0, 1},
    {2, "SlideInFromLeft", 27, 270, 27},
    {3, "SlideInFromRight", 26, 260, 26},
    {4, "SlideUpFromBottom", 24, 360, 25},
    {5, "SlideDownFromTop", 24, 360, 25},
    {6, "WipeRightToLeft", 79, 790, 79},
    {7, "WipeLeftToRight", 79, 790, 79},
    {8, "WipeBottomToTop", 25, 250, 25},
    {9, "WipeTopToBottom", 25, 275, 25},
    {10, "HorizontalBlinds", 5, 250, 5},
    {11, "InterlacedRows", 3, 339, 25},
    {12, "VerticalBlindsWide", 10, 400, 10},
    {13, "VerticalBlindsNarrow", 10, 900, 5},
    {14, "RowsCloseToMiddle", 13, 650, 13},
    {15, "RowsOpenFromMiddle", 13, 650, 13},
    {16, "TwoHalvesWipeRight", 41, 492, 40},
    {17, "DoorsOpen", 39, 819, 40},
    {18, "DoorsClose", 39, 780, 40},
    {19, "TilesFlyIn", 660, 1980, -1},
    {20, "ClockSweep", 69, 207, 69},
    {21, "BandSweep", 71, 568, 72},
    {22, "SqueezeLeft", 79, 632, 80},
    {23, "Spiral", 182, 546, -1},
    {24, "DiagonalDissolve", 4, 0, 1},
    {25, "RandomDissolve", 2000, 0, 1},
    {26, "BoxOut", 20, 180, 21},
    {27, "SerpentineColumns", 40, 2000, 41},
    {28, "RowsDropIn", 25, 1625, 325},
    {29, "RowsRollDown", 25, 1625, 325},
    {30, "SplitLeftUpRightDown", 25, 500, 25},
    {31, "SplitLeftDownRightUp", 25, 500, 25},
    {32, "AlternateRowsWeave", 79, 237, 79},
    {33, "RowPairsTypewriter", 2067, 6201, 1987},
    {34, "PushUp", 24, 240, 25},
    {35, "PushDown", 24, 240, 25},
    {36, "RandomTiles", 40, 600, 40},
    {37, "CornerGrow", 25, 1000, 25},
};

TEST(Effects, StepsPausesAndFinalScreenOfEveryEffect) {
  constexpr int kDelay = 7;
  for (const EffectCase& e : kEffects) {
    SCOPED_TRACE(std::to_string(e.number) + " " + e.name);
    EffectRun plain = RecordEffect(e.number, Standard(0));
    EffectRun slowed = RecordEffect(e.number, Standard(kDelay));
    EXPECT_EQ(plain.Units(), e.fixedUnits);
    EXPECT_EQ(slowed.Units() - plain.Units(), static_cast<int64_t>(e.steps) * kDelay);
    if (e.frames >= 0) {
      EXPECT_EQ(static_cast<int>(plain.frames.size()), e.frames);
    }
    EXPECT_TRUE(IsNewPage(plain.final));
    EXPECT_TRUE(IsNewPage(slowed.final));
    ASSERT_FALSE(plain.frames.empty());
    EXPECT_TRUE(IsNewPage(plain.frames.back().cells));
  }
}

// Cut has no pause, so even a large effectDelay does not slow it; every
// number outside 1-37 runs it.
TEST(Effects, CutAndNumbersOutsideTheTable) {
  for (int number : {1, 0, 38, -3, 32767}) {
    SCOPED_TRACE(number);
    EffectRun run = RecordEffect(number, Standard(50));
    EXPECT_EQ(run.elapsedNs, 0);
    EXPECT_TRUE(IsNewPage(run.final));
    EXPECT_EQ(run.frames.size(), 1u);
  }
}


int64_t UnitsAt(const RecordedFrame& f) { return EffectRun::UnitsOfUs(f.atUs); }

// ---- Wipes ----

// The first frame of each straight wipe: the column wipes uncover two
// columns at once, the row wipes a single row.
TEST(Effects, FirstStepsOfTheStraightWipes) {
  struct Case {
    int number;
    bool (*uncovered)(int r, int c);
  };
  const Case cases[] = {
      {6, [](int, int c) { return c >= 79; }},
      {7, [](int, int c) { return c <= 2; }},
      {8, [](int r, int) { return r == 25; }},
      {9, [](int r, int) { return r == 1; }},
      {14, [](int r, int) { return r == 1 || r == 25; }},
      {15, [](int r, int) { return r == 13; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.number);
    EffectRun run = RecordEffect(k.number, Standard());
    ASSERT_GE(run.frames.size(), 2u);
    ExpectUncovered(run.frames[0], k.uncovered, "first step");
  }
}

TEST(Effects, RowsOpenAndCloseStepByStep) {
  EffectRun close = RecordEffect(14, Standard());
  EffectRun open = RecordEffect(15, Standard());
  ASSERT_EQ(close.frames.size(), 13u);
  ASSERT_EQ(open.frames.size(), 13u);
  for (int step = 1; step <= 13; ++step) {
    SCOPED_TRACE(step);
    ExpectUncovered(close.frames[step - 1], [&](int r, int) { return r <= step || r >= 26 - step; }, "close");
    ExpectUncovered(open.frames[step - 1], [&](int r, int) { return r >= 14 - step && r <= 12 + step; }, "open");
    EXPECT_EQ(UnitsAt(close.frames[step - 1]), 50 * (step - 1));
  }
  // The thirteenth step of RowsCloseToMiddle completes the page by itself.
  EXPECT_TRUE(IsNewPage(close.frames[12].cells));
}

// On the whole screen the box grows from the single cell (13, 40) with
// integer quotients; after its 20 steps columns 1, 79 and 80 still show the
// old screen until the final copy.
TEST(Effects, BoxOutGrowsWithIntegerQuotients) {
  EffectRun run = RecordEffect(26, Standard());
  ASSERT_EQ(run.frames.size(), 21u);
  for (int step = 1; step <= 20; ++step) {
    SCOPED_TRACE(step);
    int c = 42 - 2 * step;
    int top = std::max(c * 13 / 40, 1);
    int bottom = top + 2 * (13 - top);
    int right = c + 2 * (40 - c);
    ExpectUncovered(run.frames[step - 1], [&](int r, int col) { return In(r, top, bottom) && In(col, c, right); },
                    "box");
    EXPECT_EQ(UnitsAt(run.frames[step - 1]), 9 * (step - 1));
  }
  ExpectUncovered(run.frames[0], [](int r, int c) { return r == 13 && c == 40; }, "first step");
  ExpectUncovered(run.frames[19], [](int, int c) { return In(c, 2, 78); }, "last loop step");
}

TEST(Effects, SerpentineStrips) {
  EffectRun run = RecordEffect(27, Standard());
  ASSERT_EQ(run.frames.size(), 41u);
  // Step 6: the first strip's left half, and its right half's row 25 alone.
  ExpectUncovered(run.frames[5], [](int r, int c) { return c <= 10 || (r == 25 && In(c, 11, 20)); }, "step 6");
  // Step 10 ends the upward pass at rows 5-10; rows 1-4 of the right half
  // come only with the next strip's first block.
  ExpectUncovered(run.frames[9], [](int r, int c) { return c <= 10 || (r >= 5 && In(c, 11, 20)); }, "step 10");
  ExpectUncovered(run.frames[10], [](int r, int c) { return c <= 20 || (r <= 6 && In(c, 21, 30)); }, "step 11");
  // The last strip's rows 1-4 of its right half appear only at the end.
  ExpectUncovered(run.frames[39], [](int r, int c) { return !(r <= 4 && c >= 71); }, "step 40");
}

TEST(Effects, CornerGrowReachesTheFullWidthAtStep21) {
  EffectRun run = RecordEffect(37, Standard());
  ASSERT_EQ(run.frames.size(), 25u);
  for (int step = 1; step <= 25; ++step) {
    SCOPED_TRACE(step);
    int w = std::min(1 + 4 * (step - 1), 80);
    ExpectUncovered(run.frames[step - 1], [&](int r, int c) { return r <= step && c <= w; }, "corner");
  }
}

// ---- Blinds and interlaces ----

TEST(Effects, InterlacedRowsPasses) {
  EffectRun run = RecordEffect(11, Standard(100));
  ASSERT_EQ(run.frames.size(), 25u);
  // First pass: the odd rows one after the other, 9 units apart.
  for (int band = 1; band <= 12; ++band) {
    SCOPED_TRACE(band);
    ExpectUncovered(run.frames[band - 1], [&](int r, int) { return r % 2 == 1 && r <= 2 * band - 1; }, "pass 1");
    EXPECT_EQ(UnitsAt(run.frames[band - 1]), 9 * (band - 1));
  }
  // Second pass after the pass's pause of 5 + effectDelay: the even rows.
  ExpectUncovered(run.frames[12], [](int r, int) { return r % 2 == 1 ? r <= 23 : r == 2; }, "pass 2");
  EXPECT_EQ(UnitsAt(run.frames[12]), 12 * 9 + 5 + 100);
  ExpectUncovered(run.frames[23], [](int r, int) { return r <= 24; }, "end of pass 2");
  // The third pass changes only row 25, at its last band.
  EXPECT_EQ(UnitsAt(run.frames[24]), 2 * (12 * 9 + 5 + 100) + 11 * 9);
  EXPECT_EQ(run.Units(), 339 + 3 * 100);
}

TEST(Effects, VerticalBlindsNarrowStandsStillForItsLastFiveSteps) {
  EffectRun run = RecordEffect(13, Standard());
  ASSERT_EQ(run.frames.size(), 5u);
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    ExpectUncovered(run.frames[step - 1], [&](int, int c) { return (c - 1) % 5 < step; }, "narrow");
  }
  EXPECT_EQ(UnitsAt(run.frames[4]), 4 * 90);
  EXPECT_EQ(run.Units() - (UnitsAt(run.frames[4]) + 90), 450);
}

TEST(Effects, VerticalBlindsWideAndHorizontalBlinds) {
  EffectRun wide = RecordEffect(12, Standard());
  EffectRun horizontal = RecordEffect(10, Standard());
  ASSERT_EQ(wide.frames.size(), 10u);
  ASSERT_EQ(horizontal.frames.size(), 5u);
  for (int step = 1; step <= 10; ++step)
    ExpectUncovered(wide.frames[step - 1], [&](int, int c) { return (c - 1) % 10 < step; }, "wide");
  for (int step = 1; step <= 5; ++step)
    ExpectUncovered(horizontal.frames[step - 1], [&](int r, int) { return (r - 1) % 5 < step; }, "horizontal");
}

// Step 40 draws the last new columns (40 and 80); step 41 only waits.
TEST(Effects, TwoHalvesWipeRightIdlesInItsLastStep) {
  EffectRun run = RecordEffect(16, Standard());
  ASSERT_EQ(run.frames.size(), 40u);
  ExpectUncovered(run.frames[38], [](int, int c) { return c != 40 && c != 80; }, "step 39");
  EXPECT_TRUE(IsNewPage(run.frames[39].cells));
  EXPECT_EQ(UnitsAt(run.frames[39]), 39 * 12);
  EXPECT_EQ(run.Units(), 41 * 12);
}

// Four passes of a quarter of the cells each; every cell exactly once; a
// column beyond 80 wraps to the start of the same row.
TEST(Effects, DiagonalDissolvePasses) {
  EffectRun run = RecordEffect(24, Standard(1));
  ASSERT_EQ(run.frames.size(), 4u);
  // Pass 1 (i = 3): row 1 gets columns 4, 8, ..., 80; row 2 columns 5, 9,
  // ..., 77 and, wrapped from 81, column 1.
  ExpectUncovered(run.frames[0], [](int r, int c) { return (c - 1) % 4 == (3 + (r - 1) % 4) % 4; }, "pass 1");
  EXPECT_EQ(run.frames[0].At(2, 1), New(2, 1));
  EXPECT_EQ(run.frames[0].At(3, 1), Old(3, 1));
  Screen seen = run.frames[0].cells;
  for (size_t pass = 1; pass < 4; ++pass) {
    int added = 0;
    for (size_t i = 0; i < kScreenCells; ++i) {
      if (run.frames[pass].cells[i] != seen[i]) {
        ++added;
        EXPECT_EQ(seen[i], PatternPage(kOldScreenBase)[i]) << "cell " << i << " copied twice";
      }
    }
    EXPECT_EQ(added, 500) << "pass " << pass + 1;
    seen = run.frames[pass].cells;
  }
}

// The odd rows are wiped in from the left and never move; the even rows
// slide in from the right, one column a step.
TEST(Effects, AlternateRowsWeave) {
  EffectRun run = RecordEffect(32, Standard());
  ASSERT_EQ(run.frames.size(), 79u);
  for (int step = 1; step <= 79; ++step) {
    SCOPED_TRACE(step);
    int c = step + 1;
    ExpectScreen(run.frames[step - 1], [&](int r, int col) {
      if (r % 2 == 1) return col <= c ? New(r, col) : Old(r, col);
      return col >= 81 - c ? New(r, col - (80 - c)) : Old(r, col);
    }, "weave");
  }
}

TEST(Effects, RowPairsTypewriter) {
  EffectRun run = RecordEffect(33, Standard());
  ASSERT_EQ(run.frames.size(), 1987u);
  ExpectUncovered(run.frames[0], [](int r, int c) { return r == 1 && c <= 2; }, "step 1");
  // Step 80: row 1 done, the page's row 2 enters at column 80 with its first cell.
  ExpectScreen(run.frames[79], [](int r, int c) {
    if (r == 1) return New(1, c);
    if (r == 2 && c == 80) return New(2, 1);
    return Old(r, c);
  }, "step 80");
  // Row 25's wipe ends at step 1987; the 80 steps after it change nothing.
  EXPECT_EQ(UnitsAt(run.frames.back()), 1986 * 3);
  EXPECT_EQ(run.Units(), 2067 * 3);
}

// ---- Slides and pushes ----

// What each step of a moving effect shows: for step i (1-based) the cell at
// (r, c).
struct MovingCase {
  int number;
  int steps;
  Cell (*expected)(int step, int r, int c);
};

const MovingCase kMoving[] = {
    // Three page columns a step from the left; the old screen pushed one.
    {2, 27, [](int i, int r, int c) { int b = 3 * i - 1; return c <= b ? New(r, c + 80 - b) : Old(r, c - i); }},
    {3, 26, [](int i, int r, int c) { int b = 79 - 3 * i; return c >= b ? New(r, c - b + 1) : Old(r, c + i); }},
    {4, 24, [](int i, int r, int c) { int b = 26 - i; return r >= b ? New(r - b + 1, c) : Old(r, c); }},
    {5, 24, [](int i, int r, int c) { return r <= i ? New(r + 25 - i, c) : Old(r, c); }},
    {30, 25, [](int i, int r, int c) {
       int k = 26 - i;
       if (c <= 40) return r >= k ? New(r - k + 1, c) : Old(r, c);
       return r <= 26 - k ? New(r, c) : Old(r, c);
     }},
    {31, 25, [](int i, int r, int c) {
       int k = i;
       if (c <= 40) return r <= k ? New(r, c) : Old(r, c);
       return r >= 26 - k ? New(r - (26 - k) + 1, c) : Old(r, c);
     }},
    {34, 24, [](int i, int r, int c) { int k = 26 - i; return r >= k ? New(r - k + 1, c) : Old(r + i, c); }},
    {35, 24, [](int i, int r, int c) { return r <= i ? New(r + 25 - i, c) : Old(r - i, c); }},
};

TEST(Effects, SlidesAndPushesStepByStep) {
  for (const MovingCase& k : kMoving) {
    SCOPED_TRACE(k.number);
    EffectRun run = RecordEffect(k.number, Standard());
    ASSERT_GE(run.frames.size(), static_cast<size_t>(k.steps));
    for (int step = 1; step <= k.steps; ++step)
      ExpectScreen(run.frames[step - 1], [&](int r, int c) { return k.expected(step, r, c); },
                   "step " + std::to_string(step));
  }
}

// What a scroll pushes aside is whatever the display shows, here a screen
// with blanks on its right half: they move along and the scroll's own
// blanks never show.
TEST(Effects, ScrollsPushTheDisplayAside) {
  EffectSetup s = Standard();
  for (int r = 1; r <= 25; ++r)
    for (int c = 41; c <= 80; ++c) s.display[static_cast<size_t>((r - 1) * 80 + c - 1)] = MakeCell(' ', 0x4E);
  EffectRun run = RecordEffect(2, s);
  EXPECT_EQ(run.frames[0].At(1, 3), Old(1, 2));
  EXPECT_EQ(run.frames[0].At(1, 42), MakeCell(' ', 0x4E));
  EXPECT_EQ(run.frames[0].At(1, 41), Old(1, 40));
}

// ---- Doors, bands, squeeze, falling rows ----

// DoorsOpen: the previous page from the store (not the display) splits and
// its halves slide apart; it waits k units before each step.
TEST(Effects, DoorsOpenStepByStep) {
  EffectRun run = RecordEffect(17, Standard());
  ASSERT_EQ(run.frames.size(), 40u);
  EXPECT_EQ(run.frames[0].atUs, 0);
  ExpectScreen(run.frames[0], Old, "before the first step");
  int64_t waited = 0;
  for (int step = 1; step <= 38; ++step) {
    SCOPED_TRACE(step);
    int k = 41 - step;
    waited += k;
    ExpectScreen(run.frames[step], [&](int r, int c) {
      if (c <= k - 1) return Prev(r, c + 41 - k);
      if (c >= 82 - k) return Prev(r, c - (41 - k));
      return New(r, c);
    }, "doors");
    EXPECT_EQ(UnitsAt(run.frames[step]), waited);
  }
  EXPECT_EQ(run.Units() - UnitsAt(run.frames[38]), 2);
}

TEST(Effects, DoorsCloseStepByStep) {
  EffectRun run = RecordEffect(18, Standard());
  ASSERT_EQ(run.frames.size(), 40u);
  for (int k = 1; k <= 39; ++k) {
    SCOPED_TRACE(k);
    ExpectScreen(run.frames[k - 1], [&](int r, int c) {
      if (c <= k) return New(r, c + 40 - k);
      if (c >= 81 - k) return New(r, c - 40 + k);
      return Old(r, c);
    }, "doors");
    EXPECT_EQ(UnitsAt(run.frames[k - 1]), k * (k - 1) / 2);
  }
  EXPECT_EQ(run.Units() - UnitsAt(run.frames[38]), 39);
}

// The cell of the store's run at position p of a page (from its first cell
// on): the following slot past its end, and zero cells past the store's.
Cell StoreRun(const std::vector<Cell>& store, int slot, int p) {
  size_t at = static_cast<size_t>(slot + p);
  return at < store.size() ? store[at] : Cell{0};
}

TEST(Effects, BandSweepRunsOnInRowMajorOrder) {
  for (int prevSlot : {0, 6000}) {
    SCOPED_TRACE(prevSlot);
    EffectSetup s = Standard();
    s.prevSlot = prevSlot;
    EffectRun run = RecordEffect(21, s);
    ASSERT_EQ(run.frames.size(), 72u);
    for (int k : {1, 5, 11, 12, 40, 70, 71}) {
      SCOPED_TRACE(k);
      ExpectScreen(run.frames[k - 1], [&](int r, int c) {
        if (c < k) return New(r, c);
        if (c <= k + 10) return StoreRun(s.store, prevSlot, (r - 1) * 80 + 81 - k + (c - k));
        return Old(r, c);
      }, "band");
    }
  }
  // Behind the last slot the store has no cells: row 25 of the band at
  // k = 1 shows zero cells.
  EffectSetup s = Standard();
  s.prevSlot = 6000;
  EffectRun run = RecordEffect(21, s);
  for (int c = 1; c <= 11; ++c) EXPECT_EQ(run.frames[0].At(25, c), Cell{0}) << c;
  EXPECT_EQ(run.frames[0].At(24, 1), PageCell(kPageBase[3], 25, 1));
  // SHOW's previous page is a store of one page: past it, zero cells too.
  s.prevStore = PatternPage(kPrevBase);
  s.prevSlot = 0;
  run = RecordEffect(21, s);
  for (int c = 1; c <= 11; ++c) EXPECT_EQ(run.frames[0].At(25, c), Cell{0}) << c;
  EXPECT_EQ(run.frames[0].At(24, 1), Prev(25, 1));
  EXPECT_TRUE(IsNewPage(run.final));
}

TEST(Effects, SqueezeLeftFirstSteps) {
  EffectRun run = RecordEffect(22, Standard());
  ASSERT_EQ(run.frames.size(), 80u);
  ExpectScreen(run.frames[0], [](int r, int c) { return c == 79 ? Prev(r, 80) : Old(r, c); }, "k = 79");
  ExpectScreen(run.frames[1], [](int r, int c) {
    if (c == 77) return Prev(r, 80);
    if (c == 78) return Prev(r, 79);
    if (c >= 79) return New(r, c);
    return Old(r, c);
  }, "k = 78");
  // Behind the boundary the new page; left of the squeezed strip the old
  // screen, untouched until the strip reaches it.
  const RecordedFrame& mid = run.frames[39];  // k = 40
  for (int r = 1; r <= 25; ++r) {
    for (int c = 42; c <= 80; ++c) ASSERT_EQ(mid.At(r, c), New(r, c)) << r << "," << c;
    for (int c = 1; c <= 29; ++c) ASSERT_EQ(mid.At(r, c), Old(r, c)) << r << "," << c;
    EXPECT_EQ(mid.At(r, 40), Prev(r, 41));
  }
}

TEST(Effects, RowsDropInAndRollDown) {
  EffectRun drop = RecordEffect(28, Standard(100));
  EffectRun roll = RecordEffect(29, Standard(100));
  ASSERT_EQ(drop.frames.size(), 325u);
  ASSERT_EQ(roll.frames.size(), 325u);
  // Page row 25 falls first, leaving copies of itself behind.
  ExpectScreen(drop.frames[0], [](int r, int c) { return r == 1 ? New(25, c) : Old(r, c); }, "drop 1");
  ExpectScreen(drop.frames[24], [](int, int c) { return New(25, c); }, "drop 25");
  ExpectScreen(drop.frames[25], [](int r, int c) { return r == 1 ? New(24, c) : New(25, c); }, "drop 26");
  EXPECT_EQ(UnitsAt(drop.frames[24]), 24 * 5);
  EXPECT_EQ(UnitsAt(drop.frames[25]), 25 * 5 + 100);
  // Page row 1 rolls down from its place to row 25.
  ExpectScreen(roll.frames[0], [](int r, int c) { return r == 1 ? New(1, c) : Old(r, c); }, "roll 1");
  ExpectScreen(roll.frames[24], [](int, int c) { return New(1, c); }, "roll 25");
  ExpectScreen(roll.frames[25], [](int r, int c) { return r == 2 ? New(2, c) : New(1, c); }, "roll 26");
}

// ---- Random and geometric effects ----

// The tile (1 to 40) whose cells are exactly the cells a frame added.
int AddedTile(const Screen& before, const Screen& after) {
  std::set<int> tiles;
  int cells = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      size_t i = static_cast<size_t>((r - 1) * 80 + c - 1);
      if (before[i] == after[i]) continue;
      if (after[i] != New(r, c)) return -1;
      ++cells;
      tiles.insert((r - 1) / 5 * 8 + (c - 1) / 10 + 1);
    }
  }
  return tiles.size() == 1 && cells == 50 ? *tiles.begin() : -1;
}

std::vector<int> TileOrder(uint32_t seed) {
  EffectSetup s = Standard();
  s.seed = seed;
  EffectRun run = RecordEffect(36, s);
  std::vector<int> order;
  Screen before{};
  std::vector<Cell> old = PatternPage(kOldScreenBase);
  std::copy(old.begin(), old.end(), before.begin());
  for (const RecordedFrame& f : run.frames) {
    order.push_back(AddedTile(before, f.cells));
    before = f.cells;
  }
  return order;
}

TEST(Effects, RandomTilesTakesEachTileOnce) {
  std::vector<int> a = TileOrder(1);
  ASSERT_EQ(a.size(), 40u);
  std::set<int> tiles(a.begin(), a.end());
  EXPECT_EQ(tiles.size(), 40u);
  EXPECT_EQ(*tiles.begin(), 1);
  EXPECT_EQ(*tiles.rbegin(), 40);
  EXPECT_EQ(TileOrder(1), a);  // the same seed repeats the order
  EXPECT_NE(TileOrder(2), a);
}

// Every frame of TilesFlyIn shows the old screen, tiles in place and at
// most one flying tile (page cells shifted by one common offset). Each
// flight begins with the single cell (25, 80) showing its tile's top-left
// cell; tiles placed earlier survive the flights over them.
TEST(Effects, TilesFlyInFlights) {
  for (uint32_t seed : {7u, 8u}) {
    SCOPED_TRACE(seed);
    EffectSetup s = Standard();
    s.seed = seed;
    EffectRun run = RecordEffect(19, s);
    ASSERT_GE(run.frames.size(), 660u);
    ASSERT_LE(run.frames.size(), 661u);
    std::set<int> starts;
    Screen placed{};  // cells known to show the new page in place
    for (size_t f = 0; f < run.frames.size(); ++f) {
      const RecordedFrame& frame = run.frames[f];
      int dr = -1, dc = -1, flying = 0;
      bool consistent = true;
      for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
          Cell cell = frame.At(r, c);
          if (cell == Old(r, c) || cell == New(r, c)) continue;
          int v = testing::PatternValue(cell) - kNewBase;
          if (v < 0 || v >= kScreenCells) {
            consistent = false;
            continue;
          }
          int pr = v / 80 + 1, pc = v % 80 + 1;
          if (flying++ == 0) {
            dr = r - pr;
            dc = c - pc;
          } else if (r - pr != dr || c - pc != dc) {
            consistent = false;
          }
        }
      }
      ASSERT_TRUE(consistent) << "frame " << f;
      if (flying == 1 && frame.At(25, 80) != Old(25, 80)) {
        int v = testing::PatternValue(frame.At(25, 80)) - kNewBase;
        int pr = v / 80 + 1, pc = v % 80 + 1;
        if ((pr - 1) % 5 == 0 && (pc - 1) % 10 == 0) starts.insert((pr - 1) / 5 * 8 + (pc - 1) / 10 + 1);
      }
      // Cells once in place stay in place unless the flying tile covers them.
      for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
          size_t i = static_cast<size_t>((r - 1) * 80 + c - 1);
          Cell cell = frame.cells[i];
          if (placed[i] != 0 && cell != New(r, c)) {
            int v = testing::PatternValue(cell) - kNewBase;
            ASSERT_TRUE(v >= 0 && v < kScreenCells) << "frame " << f << " lost cell " << r << "," << c;
          }
          if (cell == New(r, c)) placed[i] = 1;
        }
      }
    }
    EXPECT_EQ(starts.size(), 40u);
    EXPECT_EQ(run.Units(), 1980);
  }
}

TEST(Effects, RandomDissolveCopiesEveryCellOnce) {
  EffectRun run = RecordEffect(25, Standard(1));
  ASSERT_EQ(run.frames.size(), 2000u);
  EXPECT_EQ(run.Units(), 2000);
  Screen before{};
  std::vector<Cell> old = PatternPage(kOldScreenBase);
  std::copy(old.begin(), old.end(), before.begin());
  std::set<size_t> seen;
  for (const RecordedFrame& f : run.frames) {
    int changed = 0;
    for (size_t i = 0; i < kScreenCells; ++i) {
      if (f.cells[i] == before[i]) continue;
      ++changed;
      EXPECT_TRUE(seen.insert(i).second) << "cell " << i << " twice";
    }
    ASSERT_EQ(changed, 1);
    before = f.cells;
  }
}

// The rectangle effects inside a rectangle, on a page that, as SHOW's work
// page, shows the display outside it. BoxOut's box may reach beyond the
// rectangle's rows (its height follows the proportion of the centre's row
// and column), where the page shows the display anyway.
TEST(Effects, RandomDissolveAndBoxOutInsideARectangle) {
  auto inside = [](int r, int c) { return In(r, 5, 10) && In(c, 20, 60); };
  EffectSetup s = Standard();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      if (!inside(r, c)) s.store[static_cast<size_t>(2000 + (r - 1) * 80 + c - 1)] = Old(r, c);
  s.rect = {5, 20, 10, 60};
  for (int number : {25, 26}) {
    SCOPED_TRACE(number);
    EffectRun run = RecordEffect(number, s);
    ExpectUncovered(run.frames.back(), inside, "final");
  }
  EffectRun dissolve = RecordEffect(25, s);
  EXPECT_EQ(dissolve.elapsedNs, 0);
  s.effectDelay = 1;
  dissolve = RecordEffect(25, s);
  EXPECT_EQ(dissolve.frames.size(), 6u * 41u);
  // BoxOut grows from the rectangle's own centre, (7, 40): 11 steps
  // (c = 40, 38, ..., 20) of the smaller of 1190 / 7 and 360 / 40 units.
  s.effectDelay = 0;
  EffectRun box = RecordEffect(26, s);
  ExpectUncovered(box.frames[0], [](int r, int c) { return r == 7 && c == 40; }, "first step");
  ExpectUncovered(box.frames[1], [](int r, int c) { return In(r, 6, 8) && In(c, 38, 42); }, "second step");
  EXPECT_EQ(box.Units(), 11 * 9);
  EXPECT_EQ(box.frames.size(), 11u);
}

// The clock hand's single-precision slopes: at k = 80 of the first phase
// row 1 reaches column 79 only; the corner (1, 80) comes with the second
// phase's first step.
TEST(Effects, ClockSweepCornerCell) {
  EffectRun run = RecordEffect(20, Standard());
  ASSERT_EQ(run.frames.size(), 69u);
  EXPECT_EQ(run.frames[5].At(1, 79), New(1, 79));
  EXPECT_EQ(run.frames[5].At(1, 80), Old(1, 80));
  EXPECT_EQ(run.frames[6].At(1, 80), New(1, 80));
  // Phase 1's first step: column 40 of rows 1-12.
  ExpectUncovered(run.frames[0], [](int r, int c) { return r <= 12 && c == 40; }, "first step");
  // After phase 3 (30 steps) the hand points at the bottom-right corner:
  // rows 1-12 are uncovered from column 40 on, the lower right edge too,
  // and nothing left of column 40.
  const RecordedFrame& phase3 = run.frames[29];
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 39; ++c) ASSERT_EQ(phase3.At(r, c), Old(r, c)) << r << "," << c;
    if (r <= 12) {
      for (int c = 40; c <= 80; ++c) ASSERT_EQ(phase3.At(r, c), New(r, c)) << r << "," << c;
    }
    EXPECT_EQ(phase3.At(r, 80), New(r, 80)) << r;
  }
  EXPECT_EQ(phase3.At(25, 79), Old(25, 79));
  EXPECT_EQ(run.frames[30].At(25, 79), New(25, 79));
  // Cells once uncovered stay so.
  for (size_t f = 1; f < run.frames.size(); ++f) {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        if (run.frames[f - 1].At(r, c) == New(r, c)) {
          ASSERT_EQ(run.frames[f].At(r, c), New(r, c)) << "frame " << f << ": " << r << "," << c;
        }
      }
    }
  }
}

TEST(Effects, SpiralBlocks) {
  std::vector<SpiralBlock> blocks = SpiralBlocks(SpiralAngleFactor());
  ASSERT_EQ(blocks.size(), 182u);
  EXPECT_EQ(std::bit_cast<uint32_t>(SpiralAngleFactor()), 0x3C8EF9D4u);
  // Five turns of 18, 22, 28, 41 and 73 blocks, each from angle 0; the
  // radius each turn ends with is the next turn's base.
  std::vector<int> turns, lastRad;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i].degrees == 0) turns.push_back(0);
    ++turns.back();
    if (i + 1 == blocks.size() || blocks[i + 1].degrees == 0) lastRad.push_back(blocks[i].rad);
  }
  EXPECT_EQ(turns, (std::vector<int>{18, 22, 28, 41, 73}));
  EXPECT_EQ(lastRad, (std::vector<int>{14, 25, 36, 47, 58}));
  // Round half to even: a radius of 8 gives 2 (2.5), of 24 gives 8 (7.5).
  int seen8 = 0, seen24 = 0;
  for (const SpiralBlock& b : blocks) {
    if (b.rad == 8) {
      EXPECT_EQ(b.ry, 2);
      ++seen8;
    }
    if (b.rad == 24) {
      EXPECT_EQ(b.ry, 8);
      ++seen24;
    }
  }
  EXPECT_GT(seen8, 0);
  EXPECT_GT(seen24, 0);
  // The angle factor matters: taken as the single nearest pi / 180, the
  // blocks at 60 and 240 degrees of the last turn land one row away.
  std::vector<SpiralBlock> other = SpiralBlocks(static_cast<float>(std::acos(-1.0) / 180.0));
  ASSERT_EQ(other.size(), blocks.size());
  std::vector<int> moved;
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (other[i].row == blocks[i].row && other[i].column == blocks[i].column) continue;
    moved.push_back(blocks[i].degrees);
    EXPECT_EQ(std::abs(other[i].row - blocks[i].row) + std::abs(other[i].column - blocks[i].column), 1);
    EXPECT_GE(i, 109u);  // the last turn
  }
  EXPECT_EQ(moved, (std::vector<int>{60, 240}));
}

// The effect draws exactly those blocks, in order: after each step the
// block shows the page, and a frame is recorded wherever a block uncovered
// something new.
TEST(Effects, SpiralDrawsItsBlocks) {
  std::vector<SpiralBlock> blocks = SpiralBlocks(SpiralAngleFactor());
  EffectRun run = RecordEffect(23, Standard(1));  // effectDelay 1: no step can hide another
  std::vector<bool> shown(kScreenCells, false);
  size_t frame = 0;
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    const EffectRect& d = blocks[i].drawn;
    bool adds = false;
    for (int r = d.top; r <= d.bottom; ++r)
      for (int c = d.left; c <= d.right; ++c) {
        size_t at = static_cast<size_t>((r - 1) * 80 + c - 1);
        if (!shown[at]) adds = true;
        shown[at] = true;
      }
    if (!adds) continue;
    ASSERT_LT(frame, run.frames.size());
    ExpectUncovered(run.frames[frame], [&](int r, int c) { return shown[static_cast<size_t>((r - 1) * 80 + c - 1)]; },
                    "block");
    EXPECT_EQ(UnitsAt(run.frames[frame]), 4 * static_cast<int64_t>(i));
    ++frame;
  }
  EXPECT_EQ(frame, run.frames.size());
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](bool b) { return b; }));
}

}  // namespace
}  // namespace textshow
