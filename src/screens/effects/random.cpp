// The random and geometric transitions: tiles in a random order, tiles
// flying in from the bottom-right corner, a cell-by-cell dissolve, a clock
// hand sweeping the page and blocks along an outward spiral. None makes a
// final full copy: the steps draw every cell.
//
// Numbers: values said to be held as singles are rounded to IEEE single
// precision when stored and used from there; every other intermediate
// result is computed in double precision. Rounding to an integer goes to
// the nearest integer, exactly halfway to the even neighbour.
#include <array>
#include <cstring>
#include <cmath>
#include <vector>

#include "console/random.h"
#include "console/regions.h"
#include "console/screen.h"
#include "screens/effects/draw.h"

namespace textshow {

namespace {

int RoundHalfEven(double x) {
  double f = std::floor(x);
  double diff = x - f;
  if (diff > 0.5) return static_cast<int>(f) + 1;
  if (diff < 0.5) return static_cast<int>(f);
  int i = static_cast<int>(f);
  return (i % 2 == 0) ? i : i + 1;
}

int Floor(double x) { return static_cast<int>(std::floor(x)); }

// The 40 tiles of 5 rows by 10 columns, 8 to a tile row: tile k (1-40).
int TileTop(int k) { return ((k - 1) / 8) * 5 + 1; }
int TileLeft(int k) { return ((k - 1) % 8) * 10 + 1; }

// The next tile in random order: draws until one not yet taken comes up,
// then marks it taken (-1). Each tile is thus handled exactly once.
int NextTile(Machine& m, std::array<int16_t, 41>& taken) {
  int k;
  do {
    k = Clamp(Floor(40.0 * static_cast<double>(RandomDraw(m)) + 1.0), 1, 40);
  } while (taken[static_cast<size_t>(k)] == -1);
  taken[static_cast<size_t>(k)] = -1;
  return k;
}

// Puts back from the capture of the display the rectangle rows
// top..bottom, columns left..right, when it is not empty.
void PutBack(Machine& m, std::span<const Cell> capture, int top, int left, int bottom, int right) {
  if (top > bottom || left > right || top < 1 || left < 1) return;
  RestoreRegion(m, top, left, bottom, right, kColumns,
                capture.subspan(static_cast<size_t>((top - 1) * kColumns + (left - 1))));
}

}  // namespace

void RandomTiles(Machine& m, const EffectPages& p) {
  RandomizeFromTimeOfDay(m);
  std::array<int16_t, 41> taken{};
  for (int n = 0; n < 40; ++n) {
    int k = NextTile(m, taken);
    int tr = TileTop(k), tc = TileLeft(k);
    CopyPage(m, NewPage(p), tr, tc, tr + 4, tc + 9);
    StepPause(m, 15, p.effectDelay);
  }
}

// Each tile, in random order, flies in a straight line from the
// bottom-right corner to its place, three units of distance a frame,
// growing as it comes onto the screen. The trail it leaves is put back from
// a capture of the display taken just before its flight, so tiles placed
// earlier stay intact. A tile takes dist / 3 + 1 frames; the 40 take 660.
void TilesFlyIn(Machine& m, const EffectPages& p) {
  RandomizeFromTimeOfDay(m);
  std::array<int16_t, 41> taken{};
  std::vector<Cell> capture(kScreenCells);
  for (int n = 0; n < 40; ++n) {
    int k = NextTile(m, taken);
    int tr = TileTop(k), tc = TileLeft(k);
    SaveRegion(m, 1, 1, 25, 80, capture);
    int dr = 25 - tr, dc = 80 - tc;
    int prevBottom = 0, prevRight = 0;
    int dist = RoundHalfEven(std::sqrt(static_cast<double>(dc * dc + dr * dr)));
    float angle = static_cast<float>(std::atan(static_cast<double>(dc) / dr));
    double cosine = std::cos(static_cast<double>(angle));
    double sine = std::sin(static_cast<double>(angle));
    // One frame at (r, c), or the final placement; then the put-backs of the
    // trail below and to the right of the frame.
    auto place = [&](int r, int c, int bottom, int right) {
      ShowPageFrom(m, NewPage(p), tr, tc, r, c, bottom, right);
      if (bottom < prevBottom) PutBack(m, capture, bottom + 1, c, prevBottom, prevRight);
      if (right < prevRight) PutBack(m, capture, r, right + 1, prevBottom, prevRight);
      prevBottom = bottom;
      prevRight = right;
    };
    for (int o = dist; o >= 0; o -= 3) {
      int r = RoundHalfEven(o * cosine + tr);
      int c = RoundHalfEven(o * sine + tc);
      place(r, c, MinInt(25, r + 4), MinInt(80, c + 9));
      StepPause(m, 3, p.effectDelay);
    }
    place(tr, tc, tr + 4, tc + 9);
  }
}

// Every cell of the rectangle once, in a uniformly random order: the cell
// order table is shuffled while it is used. A rectangle outside the screen
// is first cut to it (the dispatcher and SHOW only pass rectangles on the
// screen).
void RandomDissolve(Machine& m, EffectRect rect, const EffectPages& p) {
  int t = MaxInt(rect.top, 1), l = MaxInt(rect.left, 1);
  int b = MinInt(rect.bottom, kRows), rt = MinInt(rect.right, kColumns);
  if (t > b || l > rt) return;
  int w = rt - l + 1;
  int n = w * (b - t + 1);
  std::vector<int16_t> order(static_cast<size_t>(n) + 1, 0);
  FillSequence(std::span<int16_t>(order).subspan(1), 1, n);
  RandomizeFromTimeOfDay(m);
  int i = 1;
  for (int left = n; left >= 1; --left) {
    int j = MinInt(i + Floor(static_cast<double>(RandomDraw(m)) * left), n);
    int v = order[static_cast<size_t>(j)];
    int row = v / w + t;
    int col = (v % w) + l - 1;
    if (col < l) {
      row -= 1;
      col = rt;
    }
    CopyPage(m, NewPage(p), row, col, row, col);
    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    ++i;
    StepPause(m, 0, p.effectDelay);
  }
}

// A clock hand pivoting between rows 12 and 13, columns 39 and 40, turning
// once clockwise from 12 o'clock; the page is uncovered where it has
// passed. Seven phases of 6, 11, 13, 10, 12, 12 and 5 steps. Kept: the
// slope s is held as a single: a product that is whole in exact arithmetic often
// comes out just below it, and the tip then falls one column short (at
// k = 80 in the first phase row 1 reaches column 79 only, so the corner
// cell (1, 80) is uncovered by the second phase's first step).
void ClockSweep(Machine& m, const EffectPages& p) {
  PageRef page = NewPage(p);
  auto pause = [&] { StepPause(m, 3, p.effectDelay); };
  // Phase 1: the tip along the top edge from column 40 to the right.
  for (int k = 40; k <= 80; k += 8) {
    float s = static_cast<float>(k - 40) / 12.0f;
    for (int r = 1; r <= 12; ++r) {
      int x = Floor((13 - r) * static_cast<double>(s)) + 40;
      CopyPage(m, page, r, 40, r, x);
    }
    pause();
  }
  // Phase 2: down the right edge to row 12, rows 1..r at once.
  for (int k = 2; k <= 12; ++k) {
    float s = 40.0f / static_cast<float>(13 - k);
    for (int r = k; r <= 12; ++r) {
      int x = MinInt(Floor((13 - r) * static_cast<double>(s)) + 40, 80);
      CopyPage(m, page, 1, 40, r, x);
    }
    pause();
  }
  // Phase 3: on down the right edge to the bottom-right corner.
  for (int k = 13; k <= 25; ++k) {
    float s = 40.0f / static_cast<float>(k - 12);
    for (int r = 13; r <= k; ++r) {
      int x = MinInt(Floor((r - 12) * static_cast<double>(s)) + 40, 80);
      CopyPage(m, page, r, x, r, 80);
    }
    pause();
  }
  // Phase 4: across the bottom edge to column 1.
  for (int k = 73; k >= 1; k -= 8) {
    float s = static_cast<float>(k - 39) / 13.0f;
    for (int r = 13; r <= 25; ++r) {
      int x = Floor((r - 12) * static_cast<double>(s)) + 39;
      CopyPage(m, page, r, x, r, 80);
    }
    pause();
  }
  // Phase 5: up the left edge from row 24 to row 13.
  for (int k = 24; k >= 13; --k) {
    float s = 39.0f / static_cast<float>(k - 12);
    for (int r = 13; r <= k; ++r) {
      int x = MaxInt(39 - Floor((r - 12) * static_cast<double>(s)), 1);
      CopyPage(m, page, r, x, r, 39);
    }
    pause();
  }
  // Phase 6: on up the left edge from row 12 to row 1.
  for (int k = 12; k >= 1; --k) {
    float s = 39.0f / static_cast<float>(k - 13);
    for (int r = 12; r >= k; --r) {
      int x = MaxInt(39 - Floor((r - 13) * static_cast<double>(s)), 1);
      CopyPage(m, page, r, 1, r, x);
    }
    pause();
  }
  // Phase 7: across the top edge back to column 40.
  for (int k = 8; k <= 40; k += 8) {
    float s = static_cast<float>(39 - k) / 12.0f;
    for (int r = 1; r <= 12; ++r) {
      int x = 39 - Floor((13 - r) * static_cast<double>(s));
      CopyPage(m, page, r, 1, r, x);
    }
    pause();
  }
}

namespace {

// The float whose bits are the given word (std::bit_cast, which the web
// build's C++ library lacks).
float FloatFromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

// Kept: the degree-to-radian factor is the single 3C8EF9D4h, a little less
// than pi / 180; the exact value moves three of the spiral's blocks.
float SpiralAngleFactor() { return FloatFromBits(0x3C8EF9D4u); }

// Five turns of an outward spiral from row 10, column 39, counter-clockwise
// on the screen, with angle steps of 21, 17, 13, 9 and 5 degrees. The
// radius grows by 11 a turn (the factor 11 / 360 held as a single,
// 3CFA4FA5h); the vertical radius is 0.3125 of it, since text cells are
// taller than wide. A block's four bounds are limited to the screen
// separately, so a block off the screen shrinks to a line or a corner cell
// on the nearest edge.
std::vector<SpiralBlock> SpiralBlocks(float angleFactor) {
  const float radiusFactor = FloatFromBits(0x3CFA4FA5u);
  std::vector<SpiralBlock> blocks;
  int stepDeg = 21;
  int base = 3;
  do {
    int rad = base;
    for (int a = 0; a <= 360; a += stepDeg) {
      float angle = static_cast<float>(a * static_cast<double>(angleFactor));
      SpiralBlock b;
      b.degrees = a;
      rad = RoundHalfEven(a * static_cast<double>(radiusFactor) + base);
      b.rad = rad;
      b.ry = RoundHalfEven(rad * 0.3125);
      b.row = RoundHalfEven(b.ry * std::cos(static_cast<double>(angle)) + 10);
      b.column = RoundHalfEven(rad * std::sin(static_cast<double>(angle)) + 39);
      b.drawn = {Clamp(b.row, 1, 25), Clamp(b.column, 1, 80), Clamp(b.row + 4, 1, 25), Clamp(b.column + 10, 1, 80)};
      blocks.push_back(b);
    }
    base = rad;
    stepDeg -= 4;
  } while (base < 50 && stepDeg > 0);
  return blocks;
}

void Spiral(Machine& m, const EffectPages& p) {
  for (const SpiralBlock& b : SpiralBlocks(SpiralAngleFactor())) {
    CopyPage(m, NewPage(p), b.drawn.top, b.drawn.left, b.drawn.bottom, b.drawn.right);
    StepPause(m, 3, p.effectDelay);
  }
}

}  // namespace textshow
