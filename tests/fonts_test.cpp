// The embedded PC fonts.
#include <gtest/gtest.h>

#include <vector>

#include "base/fonts.h"

namespace textshow {
namespace {

TEST(Fonts, KnownGlyphs) {
  auto a = BiosGlyph8x8('A');
  // One byte per pixel row, top first: the fifth, 0xFC, is the crossbar of the letter.
  EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.end()),
            (std::vector<uint8_t>{0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}));
  for (uint8_t row : VgaGlyph8x16(0xDB)) EXPECT_EQ(row, 0xFF);  // the full block
  for (uint8_t row : VgaGlyph8x16(' ')) EXPECT_EQ(row, 0x00);
  // The lower half block differs from top to bottom, so rows in reverse order would fail here.
  auto lowerHalf = BiosGlyph8x8(220);
  EXPECT_EQ(lowerHalf[0], 0x00);
  EXPECT_EQ(lowerHalf[7], 0xFF);
}

}  // namespace
}  // namespace textshow
