// The video encoder's colour conversion: known colours against the BT.709
// limited-range matrix, and a picture converted in changed parts giving
// the same planes as one converted whole.
#include <gtest/gtest.h>

#include <vector>

#include "frontends/export/yuv_convert.h"
#include "frontends/raster.h"

namespace textshow {
namespace {

// Checks RgbToYuv420 on tiny pictures with known results and on rasterized text frames. The tests
// hand it RGB bytes and the planes to fill, which Planes owns and View exposes as bare pointers
// with their strides, so the Planes object must stay alive during the call. A null previous
// picture asks for the whole conversion. With a previous picture, the planes must already hold
// that picture's conversion, because the result has to equal a whole conversion of the new one.
struct Planes {
  int width, height;
  std::vector<uint8_t> y, u, v;
  Planes(int w, int h) : width(w), height(h), y(w * h), u(w * h / 4), v(w * h / 4) {}
  YuvPlanes View() { return {y.data(), width, u.data(), width / 2, v.data(), width / 2}; }
};

TEST(YuvConvert, KnownColours) {
  struct Case {
    const char* name;
    uint8_t r, g, b;
    int y, u, v;  // from the BT.709 matrix scaled to 16-235 / 16-240
  } cases[] = {
      {"black", 0, 0, 0, 16, 128, 128},        {"white", 255, 255, 255, 235, 128, 128},
      {"red", 255, 0, 0, 63, 102, 240},        {"green", 0, 255, 0, 173, 42, 26},
      {"blue", 0, 0, 255, 32, 240, 118},       {"VGA brown", 0xAA, 0x55, 0x00, 99, 82, 169},
      {"VGA grey", 0xAA, 0xAA, 0xAA, 162, 128, 128},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rgb(4 * 2 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = c.r, rgb[i + 1] = c.g, rgb[i + 2] = c.b;
    Planes p(4, 2);
    EXPECT_TRUE(RgbToYuv420(rgb.data(), nullptr, 4, 2, p.View())) << c.name;
    // Index 5 is row 1, column 1 of the 4-wide luma plane, and chroma index 1 is the second 2 x 2
    // block, so a wrong stride or step shows. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(p.y[5], c.y, 1) << c.name;
    EXPECT_NEAR(p.u[1], c.u, 1) << c.name;
    EXPECT_NEAR(p.v[1], c.v, 1) << c.name;
  }
}

// Chroma is the mean of each 2 x 2 block.
TEST(YuvConvert, ChromaOfABlockIsItsMean) {
  // One block: two white pixels above two black ones, mean grey.
  std::vector<uint8_t> rgb = {255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0};
  Planes p(2, 2);
  RgbToYuv420(rgb.data(), nullptr, 2, 2, p.View());
  EXPECT_EQ(p.y[0], 235);
  EXPECT_EQ(p.y[2], 16);
  EXPECT_EQ(p.u[0], 128);
  EXPECT_EQ(p.v[0], 128);
}

TEST(YuvConvert, ChangedPartsGiveTheWholeConversion) {
  Frame a, b;
  for (int i = 0; i < kFrameCells; ++i) {
    a.cells[i] = static_cast<uint16_t>(((i % 7 + 1) << 12) | ((i % 15 + 1) << 8) | ('A' + i % 26));
    b.cells[i] = a.cells[i];
  }
  struct Case {
    const char* name;
    int from, to;  // cells changed in b
  } cases[] = {
      {"one cell in the middle", 1000, 1001}, {"first cell", 0, 1},         {"last cell", kFrameCells - 1, kFrameCells},
      {"a whole row", 400, 480},              {"nothing", 0, 0},
  };
  for (const Case& c : cases) {
    Frame changed = a;
    // The cells of a hold only capital letters, so a lower-case x makes each cell in the range
    // differ, whatever its colours were.
    for (int i = c.from; i < c.to; ++i) changed.cells[i] = static_cast<uint16_t>(0x4E00 | 'x');
    RgbImage first = RasterizeFrame(a, {});
    RgbImage second = RasterizeFrame(changed, {});
    Planes whole(first.width, first.height), parts(first.width, first.height);
    std::vector<uint8_t> previous = first.rgb;
    // Brings parts to the state that belongs to previous; the next call relies on it for the areas
    // that did not change.
    RgbToYuv420(first.rgb.data(), nullptr, first.width, first.height, parts.View());
    bool differed = RgbToYuv420(second.rgb.data(), previous.data(), first.width, first.height, parts.View());
    RgbToYuv420(second.rgb.data(), nullptr, first.width, first.height, whole.View());
    EXPECT_EQ(differed, c.to > c.from) << c.name;
    EXPECT_TRUE(parts.y == whole.y && parts.u == whole.u && parts.v == whole.v) << c.name;
    EXPECT_EQ(previous, second.rgb) << c.name << ": the previous picture is brought up to date";
  }
}

}  // namespace
}  // namespace textshow
