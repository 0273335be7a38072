// Banner letters: the cells and colours BPRNT puts on the screen, where it
// puts them, and what it refuses.
#include <gtest/gtest.h>

#include <array>

#include "base/fonts.h"
#include "console/clock.h"
#include "show_output.h"
#include "show_runner.h"

namespace textshow {
namespace {

using testing::CrLf;
using testing::Ms;
using testing::ParseTrace;
using testing::RunShow;
using testing::ShowRun;

constexpr std::array<int, 8> kRowColours = {4, 12, 14, 10, 11, 15, 5, 5};

struct Banner {
  std::string text;
  int row;
  int column;
  int width = 1;
  uint8_t character = 220;
  std::array<int, 8> colours = kRowColours;  // foreground of each glyph row
  int background = 0;
};

// Every cell of the banner: the set pixels as the banner character, the
// clear ones as blanks, each row in its colour.
void ExpectBanner(const ShowRun& r, const Banner& b) {
  for (size_t i = 0; i < b.text.size(); ++i) {
    auto glyph = BiosGlyph8x8(static_cast<uint8_t>(b.text[i]));
    int left = b.column + static_cast<int>(i) * 8 * b.width;
    for (int row = 0; row < 8; ++row) {
      uint8_t attribute = static_cast<uint8_t>(b.background << 4 | b.colours[row]);
      for (int bit = 0; bit < 8; ++bit) {
        bool set = (glyph[row] >> (7 - bit)) & 1;
        for (int k = 0; k < b.width; ++k) {
          int column = left + bit * b.width + k;
          SCOPED_TRACE("letter " + std::to_string(i) + " row " + std::to_string(row) + " column " +
                       std::to_string(column));
          ASSERT_EQ(r.Char(b.row + row, column), set ? b.character : ' ');
          ASSERT_EQ(r.Attr(b.row + row, column), attribute);
        }
      }
    }
  }
}

std::array<int, 8> AllRows(int colour) {
  std::array<int, 8> a{};
  a.fill(colour);
  return a;
}

TEST(Banner, CellsAndColours) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // before SLEEP 0
    std::vector<Banner> banners;
  };
  const std::vector<Case> cases = {
      {"centred with the defaults", {"BAT 0,0", "BPRNT \"HELLO\""}, {{"HELLO", 8, 21}}},
      {"the start values", {"BPRNT \"Hi\""}, {{"Hi", 1, 1}}},
      {"double width centres at column 1", {"BAT 0,0", "BWID 2", "BPRNT \"WIDE!\""}, {{"WIDE!", 8, 1, 2}}},
      {"one colour", {"BCOL 14", "BAT 3,5", "BPRNT \"AB\""}, {{"AB", 3, 5, 1, 220, AllRows(14)}}},
      // Above 31: red, and the colour stays 4 for the next banner.
      {"a colour above 31",
       {"BCOL 40", "BAT 3,5", "BPRNT \"AB\"", "BAT 12,5", "BPRNT \"CD\""},
       {{"AB", 3, 5, 1, 220, AllRows(4)}, {"CD", 12, 5, 1, 220, AllRows(4)}}},
      {"the full block", {"BCHR 219", "BAT 2,2", "BPRNT \"Z\""}, {{"Z", 2, 2, 1, 219}}},
      {"lower-case glyphs", {"BAT 2,2", "BPRNT \"ag\""}, {{"ag", 2, 2}}},
      {"the background is kept", {"COLOR 7,1", "BAT 2,2", "BPRNT \"Q\""}, {{"Q", 2, 2, 1, 220, kRowColours, 1}}},
      // After a banner the position is 1, 1: the next one is not centred.
      {"the position resets", {"BAT 0,0", "BPRNT \"A\"", "BPRNT \"B\""}, {{"A", 8, 37}, {"B", 1, 1}}},
      {"codes above 127", {"BAT 2,2", "BPRNT \"\xDB\x82\""}, {{"\xDB\x82", 2, 2}}},
      {"clear pixels overwrite", {"AT 2,2", "PRINT \"xxxxxxxx\"", "BAT 2,2", "BPRNT \"-\""}, {{"-", 2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = c.lines;
    lines.push_back("SLEEP 0");
    ShowRun r = RunShow(CrLf(lines));
    ASSERT_EQ(r.status, 4) << r.err;
    for (const Banner& b : c.banners) ExpectBanner(r, b);
  }
}

TEST(Banner, WideLetterWrapsLikeText) {
  // Only the start column is tested: a letter at column 76 goes on at the
  // start of the next row, which the next glyph row then partly covers.
  ShowRun r = RunShow(CrLf({"BCOL 7", "BAT 1,76", "BPRNT \"M\"", "SLEEP 0"}));
  ASSERT_EQ(r.status, 4) << r.err;
  auto glyph = BiosGlyph8x8('M');
  for (int row = 0; row < 8; ++row) {
    for (int bit = 0; bit < 8; ++bit) {
      bool set = (glyph[row] >> (7 - bit)) & 1;
      int screenRow = bit < 5 ? 1 + row : 2 + row;
      int column = bit < 5 ? 76 + bit : bit - 4;
      EXPECT_EQ(r.Char(screenRow, column), set ? 220 : ' ') << row << "," << bit;
    }
  }
}

TEST(Banner, MessageTooLong) {
  // Five letters fit from column 41; the sixth would start at 81. The
  // position is kept, so the next banner reports at once.
  ShowRun r = RunShow(CrLf({"BAT 1,41", "BPRNT \"ABCDEF\"", "' after", "CLS", "BPRNT \"X\"", "' after 2", "SLEEP 0"}));
  ASSERT_EQ(r.status, 4) << r.err;
  EXPECT_EQ(r.Text(24, 2, 16), "MESSAGE TOO LONG");
  EXPECT_EQ(r.Attr(24, 2), 4);  // the colour the last letter left
  EXPECT_EQ(r.Text(1, 1, 80), std::string(80, ' '));
  auto trace = ParseTrace(r.trace);
  ASSERT_EQ(trace.size(), 7u);
  // Each message comes with a beep that the show waits out.
  int64_t beep = TicksToNs(18.2065 / 4);
  EXPECT_DOUBLE_EQ(trace[2].ms, Ms(DelayUnitsToNs(1) + beep));
  EXPECT_DOUBLE_EQ(trace[5].ms, Ms(DelayUnitsToNs(1) + 2 * beep));

  ShowRun first = RunShow(CrLf({"BAT 1,41", "BPRNT \"ABCDEF\"", "SLEEP 0"}));
  ExpectBanner(first, {"ABCDE", 1, 41});
  EXPECT_EQ(first.Text(24, 2, 16), "MESSAGE TOO LONG");
}

TEST(Banner, PendingKeysAreDiscarded) {
  // The line loop takes the x; the ESC typed before the banner is flushed,
  // so the show goes on to wait.
  ShowRun r = RunShow(CrLf({"SHAKE 0", "BPRNT \"A\"", "SLEEP 0"}), {"--keys", "@10:x,@20:Esc"});
  EXPECT_EQ(r.status, 4) << r.err;
  ShowRun without = RunShow(CrLf({"SHAKE 0", "' no banner", "SLEEP 0"}), {"--keys", "@10:x,@20:Esc"});
  EXPECT_EQ(without.status, 0);
}

TEST(Banner, FatalErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int rowsPrinted;  // glyph rows of the first letter on the screen
  };
  const Case cases[] = {
      {"row 19", {"BAT 19,1", "BPRNT \"A\""}, 7},
      {"centred left of column 1", {"BAT 0,0", "BPRNT \"ELEVEN CHAR\""}, 0},
      {"a colour below -1", {"BCOL -2", "BPRNT \"A\""}, 1},
      {"a character above 255", {"BCHR 256", "BPRNT \"A\""}, 0},
      {"a negative character", {"BCHR -1", "BPRNT \"A\""}, 0},
      {"a negative width", {"BWID -1", "BPRNT \"A\""}, 0},
  };
  auto glyph = BiosGlyph8x8('A');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRun r = RunShow(CrLf(c.lines));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "Illegal function call\nin script line 2: " + c.lines.back() + "\n");
    int top = c.lines.front() == "BAT 19,1" ? 19 : 1;
    for (int row = 0; row < c.rowsPrinted; ++row)
      EXPECT_EQ(r.Char(top + row, 2), (glyph[row] & 0x40) ? 220 : ' ') << row;
  }
  // Row 18 is the last that fits.
  ShowRun fits = RunShow(CrLf({"BAT 18,1", "BPRNT \"A\"", "SLEEP 0"}));
  EXPECT_EQ(fits.status, 4) << fits.err;
  ExpectBanner(fits, {"A", 18, 1});
}

}  // namespace
}  // namespace textshow
