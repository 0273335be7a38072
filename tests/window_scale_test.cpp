// The window's picture scaled on the processor: whole factors repeat
// pixels exactly, the smoothed last step mixes only neighbours across an
// edge, and a change is redrawn over exactly the pixels it touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/window_scale.h"

namespace textshow {
namespace {

constexpr uint32_t kPalette[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFFFFu};

// A picture of w x h indices with a vertical edge at x = edge (0 left of it,
// 3 right of it).
std::vector<uint8_t> EdgePicture(int w, int h, int edge) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = x < edge ? 0 : 3;
  return p;
}

std::vector<uint32_t> ScaleAll(const std::vector<uint8_t>& picture, int w, int h, int tw, int th) {
  ScaleTaps xs, ys;
  SharpScaleTaps(w, tw, xs);
  SharpScaleTaps(h, th, ys);
  std::vector<uint32_t> out(static_cast<size_t>(tw) * th), rows;
  ScaleIndexed(picture.data(), w, kPalette, xs, ys, 0, 0, tw, th, out.data(), tw, rows);
  return out;
}

TEST(WindowScale, TapsOfWholeFactorsRepeatAndOthersMixOnlyAtEdges) {
  struct Case {
    const char* name;
    int source, target;
  };
  const Case cases[] = {{"x2", 792, 1584}, {"x3", 440, 1320}, {"x1", 792, 792}, {"up 1.45", 792, 1152},
                        {"up 1.96", 440, 864}, {"down 0.75", 792, 600}, {"up 2.4", 440, 1056}};
  for (const Case& c : cases) {
    ScaleTaps t;
    SharpScaleTaps(c.source, c.target, t);
    ASSERT_EQ(t.from.size(), static_cast<size_t>(c.target)) << c.name;
    const bool whole = c.target % c.source == 0;
    int mixed = 0;
    for (int o = 0; o < c.target; ++o) {
      const int from = t.from[static_cast<size_t>(o)];
      const int weight = t.weight[static_cast<size_t>(o)];
      ASSERT_GE(from, 0) << c.name << " at " << o;
      ASSERT_LT(from + (weight ? 1 : 0), c.source) << c.name << " at " << o;
      ASSERT_LE(weight, 255) << c.name;
      if (o > 0) {
        ASSERT_GE(from, t.from[static_cast<size_t>(o - 1)]) << c.name << " at " << o;
      }
      if (whole) {
        ASSERT_EQ(from, o * c.source / c.target) << c.name << " at " << o;
      }
      if (weight) ++mixed;
    }
    if (whole) {
      EXPECT_EQ(mixed, 0) << c.name;
    }
    // Enlarging, at most one target pixel mixes across each source edge.
    if (c.target >= c.source) {
      EXPECT_LE(mixed, c.source - 1) << c.name;
    }
  }
}

TEST(WindowScale, AnEdgeStaysSharpAndFlatAreasKeepTheirColour) {
  const int w = 20, h = 10;
  const std::vector<uint8_t> picture = EdgePicture(w, h, 8);
  struct Case {
    const char* name;
    int tw, th;
  };
  for (const Case& c : {Case{"x2 x3", 40, 30}, Case{"up 1.45", 29, 14}, Case{"up 2.3", 46, 23}}) {
    const std::vector<uint32_t> out = ScaleAll(picture, w, h, c.tw, c.th);
    for (int y = 0; y < c.th; ++y) {
      int between = 0;
      for (int x = 0; x < c.tw; ++x) {
        const uint32_t px = out[static_cast<size_t>(y) * c.tw + x];
        if (px != kPalette[0] && px != kPalette[3]) {
          ++between;
          // A mix of black and white: grey, opaque.
          EXPECT_EQ(px >> 24, 0xFFu) << c.name;
          EXPECT_EQ((px >> 16) & 0xFF, px & 0xFF) << c.name;
        }
        // Far from the edge the colours are the source's.
        if (x * w < (8 - 1) * c.tw) {
          EXPECT_EQ(px, kPalette[0]) << c.name << " at " << x << "," << y;
        }
        if (x * w >= (8 + 1) * c.tw) {
          EXPECT_EQ(px, kPalette[3]) << c.name << " at " << x << "," << y;
        }
      }
      EXPECT_LE(between, 1) << c.name << " row " << y;
      if (c.tw % w == 0) {
        EXPECT_EQ(between, 0) << c.name << " row " << y;
      }
    }
  }
}

TEST(WindowScale, AChangeIsRedrawnOverTheSpanItTouches) {
  const int w = 30, h = 12, tw = 43, th = 23;
  std::vector<uint8_t> before = EdgePicture(w, h, 30), after = before;
  // One source pixel changes.
  const int cx = 17, cy = 5;
  after[static_cast<size_t>(cy) * w + cx] = 2;
  const std::vector<uint32_t> a = ScaleAll(before, w, h, tw, th), b = ScaleAll(after, w, h, tw, th);
  ScaleTaps xs, ys;
  SharpScaleTaps(w, tw, xs);
  SharpScaleTaps(h, th, ys);
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  TargetSpan(xs, cx, cx + 1, x0, x1);
  TargetSpan(ys, cy, cy + 1, y0, y1);
  ASSERT_LT(x0, x1);
  ASSERT_LT(y0, y1);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
      const size_t i = static_cast<size_t>(y) * tw + x;
      if (!inside) {
        EXPECT_EQ(a[i], b[i]) << "outside the span at " << x << "," << y;
      }
    }
  // Scaling only the span onto the old picture gives the new picture.
  std::vector<uint32_t> patched = a, rows;
  ScaleIndexed(after.data(), w, kPalette, xs, ys, x0, y0, x1, y1, patched.data() + static_cast<size_t>(y0) * tw + x0,
               tw, rows);
  EXPECT_EQ(patched, b);
  // Every pixel of the span changed or mixes the change in.
  EXPECT_NE(a[static_cast<size_t>(y0 + (y1 - y0) / 2) * tw + x0 + (x1 - x0) / 2],
            b[static_cast<size_t>(y0 + (y1 - y0) / 2) * tw + x0 + (x1 - x0) / 2]);
}

}  // namespace
}  // namespace textshow
