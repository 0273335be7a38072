// Export's pictures: the 4:3 stretch smooths the rows it makes (blends in
// thirds from a palette of 256 for GIF and PNG, exact shares in RGB for
// video and PDF), and the RGB picture drawn in changed rows is the same as
// one drawn whole.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "frontends/export/picture.h"
#include "frontends/raster.h"

namespace textshow {
namespace {

// Page rows 1-13 blank on blue, rows 14-25 blank on red: the edge is at
// pixel row 208 of 400.
Frame TwoBands() {
  Frame f;
  for (int i = 0; i < kFrameCells; ++i) f.cells[i] = static_cast<uint16_t>((i < 13 * kFrameColumns ? 0x1000 : 0x4000) | ' ');
  f.cursorVisible = false;
  return f;
}

// The stretched row k (of 540) covers page rows k * 400 / 540 to
// (k + 1) * 400 / 540: row 280 covers 207.4 to 208.1, a fifth of it red.
constexpr int kEdgeRow = 280;

uint8_t Mix(uint32_t a, uint32_t b, int shift, int wa, int wb) {
  int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
  return static_cast<uint8_t>((ca * wa + cb * wb + (wa + wb) / 2) / (wa + wb));
}

TEST(ExportPicture, AspectBlendsTheRowsAtAnEdge) {
  const uint32_t blue = VgaColor(1), red = VgaColor(4);
  PictureOptions o;
  o.aspect = true;
  // Indexed: one row is the blend of two thirds blue and one third red; the
  // rows around it are the bands' own colours.
  PictureScratch scratch;
  IndexedPicture p;
  DrawPicture(TwoBands(), BlinkPhaseAt(0), o, scratch, p);
  ASSERT_EQ(p.width, 720);
  ASSERT_EQ(p.height, 540);
  EXPECT_EQ(p.colours, 256);
  std::set<int> colours(p.pixels.begin(), p.pixels.end());
  EXPECT_EQ(colours.size(), 3u);
  auto indexAt = [&](int y) { return p.pixels[static_cast<size_t>(y) * 720 + 300]; };
  EXPECT_EQ(indexAt(kEdgeRow - 1), 1);
  EXPECT_EQ(indexAt(kEdgeRow + 1), 4);
  uint8_t edge[3];
  PaletteRgb(indexAt(kEdgeRow), edge);
  EXPECT_GE(indexAt(kEdgeRow), 16);
  EXPECT_EQ(edge[0], Mix(blue, red, 16, 2, 1));
  EXPECT_EQ(edge[1], Mix(blue, red, 8, 2, 1));
  EXPECT_EQ(edge[2], Mix(blue, red, 0, 2, 1));
  // Without the stretch only the 16 colours are used.
  PictureOptions plain;
  IndexedPicture q;
  PictureScratch scratch2;
  DrawPicture(TwoBands(), BlinkPhaseAt(0), plain, scratch2, q);
  EXPECT_EQ(q.colours, 16);
  EXPECT_EQ(q.pixels[207 * 720], 1);
  EXPECT_EQ(q.pixels[208 * 720], 4);

  // RGB: the edge row mixes 320 parts of blue with 80 of red, exactly.
  PictureScratch rgbScratch;
  RgbImage rgb;
  DrawPictureRgb(TwoBands(), BlinkPhaseAt(0), o, rgbScratch, rgb);
  ASSERT_EQ(rgb.width, 720);
  ASSERT_EQ(rgb.height, 540);
  uint32_t want = (uint32_t{Mix(blue, red, 16, 320, 80)} << 16) | (uint32_t{Mix(blue, red, 8, 320, 80)} << 8) |
                  Mix(blue, red, 0, 320, 80);
  EXPECT_EQ(rgb.Pixel(300, kEdgeRow), want);
  EXPECT_EQ(rgb.Pixel(300, kEdgeRow - 1), blue);
  EXPECT_EQ(rgb.Pixel(300, kEdgeRow + 1), red);
}

TEST(ExportPicture, RgbDrawnInChangedRowsIsTheWholeDrawing) {
  Frame a = TwoBands();
  struct Case {
    const char* name;
    int from, to;  // cells changed
    bool aspect, border;
  } cases[] = {
      {"one cell", 1000, 1001, false, false},
      {"a row at the edge, stretched", 12 * kFrameColumns, 14 * kFrameColumns, true, false},
      {"last cell, stretched, with the margin", kFrameCells - 1, kFrameCells, true, true},
      {"nothing", 0, 0, true, false},
  };
  for (const Case& c : cases) {
    PictureOptions o;
    o.aspect = c.aspect;
    o.border = c.border;
    Frame b = a;
    for (int i = c.from; i < c.to; ++i) b.cells[i] = static_cast<uint16_t>(0x2E00 | 'x');
    PictureScratch kept, fresh;
    RgbImage parts, whole;
    DrawPictureRgb(a, BlinkPhaseAt(0), o, kept, parts);
    DrawPictureRgb(b, BlinkPhaseAt(0), o, kept, parts);
    DrawPictureRgb(b, BlinkPhaseAt(0), o, fresh, whole);
    EXPECT_EQ(parts.width, whole.width) << c.name;
    EXPECT_EQ(parts.height, whole.height) << c.name;
    EXPECT_TRUE(parts.rgb == whole.rgb) << c.name;
    // Enlarged, each pixel is a block of the same colour.
    std::vector<uint8_t> big;
    EnlargeRgb(whole, 3, big);
    ASSERT_EQ(big.size(), whole.rgb.size() * 9) << c.name;
    size_t x = 100, y = static_cast<size_t>(whole.height) - 1;
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(big[((3 * y + 2) * static_cast<size_t>(whole.width) * 3 + 3 * x + 1) * 3 + k],
                whole.rgb[(y * static_cast<size_t>(whole.width) + x) * 3 + k])
          << c.name;
  }
}

}  // namespace
}  // namespace textshow
