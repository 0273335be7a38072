// Tests of the rectangle copies, the scrolls and the packed record decoder.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/regions.h"
#include "console/screen.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::FillPattern;
using testing::MakeTestMachine;

// Halved because the page size is in bytes while video is indexed by cells, each a character byte
// and an attribute byte.
constexpr int kPageCells = kBiosPageBytes / 2;


// A stored screen whose cells all differ from the display's pattern.
std::vector<Cell> StoredScreen(size_t n = kScreenCells) {
  std::vector<Cell> s(n);
  // The character repeats every 256 elements and the attribute every 127, so no pair comes back
  // within a 2000-cell screen. A copy that reads from a wrong offset therefore cannot match by
  // chance.
  for (size_t i = 0; i < n; ++i) s[i] = MakeCell(static_cast<uint8_t>(i * 5 + 1), static_cast<uint8_t>(0x80 | (i % 127)));
  return s;
}

// Rows and columns count from 1, pages from 0. Index(2, 10) is 80 + 9 = 89, and Index(205, 63) is
// 204 * 80 + 62 = 16382. Nothing is range checked, so callers must stay inside video memory.
int Index(int row, int column, int page = 0) { return page * kPageCells + (row - 1) * kColumns + (column - 1); }

Cell At(const Machine& m, int row, int column, int page = 0) { return m.video[Index(row, column, page)]; }

// Walks all of video memory, not just the visible page, so a stray write to another page shows up.
// Other machine state, such as the mouse, is not compared and needs its own check.
std::vector<int> Differences(const Machine& a, const Machine& b) {
  std::vector<int> d;
  for (int i = 0; i < kVideoCells; ++i)
    if (a.video[i] != b.video[i]) d.push_back(i);
  return d;
}

// A packed record from 16-bit words.
std::vector<int16_t> Record(std::initializer_list<uint16_t> words) {
  std::vector<int16_t> r;
  // The cast keeps the bit pattern, so a word such as 0xFFFF is stored as -1. Taking unsigned
  // words lets the tables be written in hex without narrowing errors.
  for (uint16_t w : words) r.push_back(static_cast<int16_t>(w));
  return r;
}

// The tests that start from this machine expect mouse.visibility to be 0 when they end, so a hide
// left without its matching show would be noticed.
Machine MachineWithMouse() {
  Machine m = MakeTestMachine();
  MouseReset(m);
  MouseShow(m);
  return m;
}

TEST(RestoreRegion, WholeScreen) {
  Machine m = MachineWithMouse();
  FillPattern(m);
  Machine before = m;
  std::vector<Cell> screen = StoredScreen();
  RestoreRegion(m, 1, 1, 25, 80, 80, screen);
  for (int i = 0; i < kScreenCells; ++i) ASSERT_EQ(m.video[i], screen[i]) << "cell " << i;
  // Only the first screen's cells may change; anything from index 2000 on must still hold the
  // pattern.
  for (int i : Differences(before, m)) EXPECT_LT(i, kScreenCells);
  EXPECT_EQ(m.mouse.visibility, 0);
  EXPECT_EQ(m.screen.videoSegment, 0xB800);
}

TEST(RestoreRegion, TakesSourceElementsByRowWidth) {
  struct Case {
    const char* name;
    int top, left, bottom, right, w, activePage;
  };
  const Case cases[] = {
      {"rows 1-3, columns 1-5, width 80", 1, 1, 3, 5, 80, 0},
      {"placed at 10, 20", 10, 20, 12, 24, 80, 0},
      {"width 5 packs the source", 4, 4, 6, 8, 5, 0},
      {"active page 1", 1, 1, 3, 5, 80, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    // RestoreRegion has no page parameter, so the target page can be chosen only through
    // activePage.
    m.activePage = c.activePage;
    FillPattern(m);
    Machine before = m;
    std::vector<Cell> screen = StoredScreen();
    RestoreRegion(m, c.top, c.left, c.bottom, c.right, c.w, screen);
    Machine expected = before;
    // w is the distance between source rows and need not equal the rectangle's width. With w = 80
    // the last cell of a 3 by 5 rectangle comes from element 2 * 80 + 4 = 164; with w = 5 it comes
    // from 14, the end of a packed source.
    for (int i = 0; i <= c.bottom - c.top; ++i)
      for (int j = 0; j <= c.right - c.left; ++j)
        expected.video[Index(c.top + i, c.left + j, c.activePage)] = screen[i * c.w + j];
    EXPECT_TRUE(Differences(expected, m).empty());
  }
  // The edge case spelled out: elements 0-4, 80-84 and 160-164.
  Machine m = MakeTestMachine();
  std::vector<Cell> screen = StoredScreen();
  RestoreRegion(m, 1, 1, 3, 5, 80, screen);
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(At(m, row + 1, k + 1), screen[row * 80 + k]);
}

TEST(RestoreRegion, OutsideTheContractStaysInBounds) {
  struct Case {
    const char* name;
    int top, left, bottom, right, w;
    size_t sourceSize;
    std::vector<int> written;  // display indices that get source elements, in order of the source
    std::vector<int> from;     // the source element each gets
  };
  // Every cell is judged on its own, and one without a source element or a place in video memory
  // is skipped. A source of 83 elements ends after 82, so row 2 gets three cells and row 3, which
  // starts at 160, gets none. With top = -1 the first two rows are lost, and row 1 takes elements
  // 160 and 161. With w = -80 the second row's offsets are negative, so only the first row is
  // written.
  const Case cases[] = {
      {"short source ends in row 2", 1, 1, 3, 5, 80, 83, {0, 1, 2, 3, 4, 80, 81, 82}, {0, 1, 2, 3, 4, 80, 81, 82}},
      {"empty source", 1, 1, 3, 5, 80, 0, {}, {}},
      {"inverted rectangle", 5, 5, 4, 10, 80, 2000, {}, {}},
      {"negative row width", 1, 1, 2, 2, -80, 2000, {0, 1}, {0, 1}},
      {"last row of video memory", 205, 63, 206, 66, 80, 2000, {16382, 16383}, {0, 1}},
      {"rows above the page", -1, 1, 1, 2, 80, 2000, {0, 1}, {160, 161}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    FillPattern(m);
    Machine before = m;
    std::vector<Cell> source = StoredScreen(c.sourceSize);
    RestoreRegion(m, c.top, c.left, c.bottom, c.right, c.w, source);
    Machine expected = before;
    // written and from are parallel lists and must have the same length.
    for (size_t k = 0; k < c.written.size(); ++k) expected.video[c.written[k]] = source[c.from[k]];
    EXPECT_TRUE(Differences(expected, m).empty());
  }
}

TEST(RestoreRegion, HugeRectangleFromOneCell) {
  Machine m = MakeTestMachine();
  std::vector<Cell> source = {MakeCell('#', 0x2F)};
  // A width of 0 makes every row start again at element 0, so column 1 gets the one cell and the
  // other columns find no source. Row 205 starts at 204 * 80 = 16320, the last row start inside
  // video memory.
  RestoreRegion(m, 1, 1, 32767, 32767, 0, source);
  for (int row = 1; row <= 205; ++row) EXPECT_EQ(At(m, row, 1), source[0]) << "row " << row;
  // No pattern was laid down in this test, so an untouched cell is still the blank the machine
  // starts with.
  EXPECT_EQ(At(m, 1, 2), MakeCell(' ', 0x07));
}

TEST(SaveRegion, PacksTheRectangle) {
  Machine m = MachineWithMouse();
  m.activePage = 1;
  FillPattern(m);
  Machine before = m;
  // Three rows of four columns need 12 elements; the thirteenth is a guard that shows a write past
  // the end.
  std::vector<Cell> d(13, MakeCell('-', 0x01));
  SaveRegion(m, 2, 10, 4, 13, d);
  // The destination has no row width of its own: rows follow one another directly, so row 3,
  // column 10 lands in element 4.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(d[i * 4 + j], At(m, 2 + i, 10 + j, 1)) << i << "," << j;
  EXPECT_EQ(d[12], MakeCell('-', 0x01));
  EXPECT_TRUE(Differences(before, m).empty());
  EXPECT_EQ(m.mouse.visibility, 0);
}

TEST(SaveRegion, WritesOnlyInsideTheDestination) {
  struct Case {
    const char* name;
    int top, left, bottom, right;
    size_t size;
    std::vector<int> from;  // display index for each destination element, -1 = kept
  };
  // A destination of 5 takes the whole first row and one cell of the second. In the rectangle past
  // video memory, row 206 has nothing to read, so elements 2 and 3 keep their old value; they are
  // not filled from elsewhere.
  const Case cases[] = {
      {"short destination", 2, 10, 4, 13, 5, {Index(2, 10), Index(2, 11), Index(2, 12), Index(2, 13), Index(3, 10)}},
      {"inverted", 4, 10, 2, 13, 4, {-1, -1, -1, -1}},
      {"past video memory", 205, 63, 206, 64, 4, {16382, 16383, -1, -1}},
      {"huge rectangle", 1, 1, 32767, 32767, 3, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    FillPattern(m);
    std::vector<Cell> d(c.size, MakeCell('-', 0x01));
    SaveRegion(m, c.top, c.left, c.bottom, c.right, d);
    for (size_t k = 0; k < c.size; ++k)
      EXPECT_EQ(d[k], c.from[k] < 0 ? MakeCell('-', 0x01) : m.video[c.from[k]]) << "element " << k;
  }
}

enum class Direction { Up, Down, Left, Right };

// Gives the four scrolls one signature, so that a table row or a loop can choose the direction.
void Scroll(Machine& m, Direction d, int top, int left, int bottom, int right, int n, int page) {
  switch (d) {
    case Direction::Up: ScrollRegionUp(m, top, left, bottom, right, n, page); break;
    case Direction::Down: ScrollRegionDown(m, top, left, bottom, right, n, page); break;
    case Direction::Left: ScrollRegionLeft(m, top, left, bottom, right, n, page); break;
    case Direction::Right: ScrollRegionRight(m, top, left, bottom, right, n, page); break;
  }
}

// What a scroll of the rectangle (already on the screen) by n leaves on a
// page: moved cells, then spaces keeping the old attributes.
Machine ExpectedScroll(const Machine& before, Direction d, int top, int left, int bottom, int right, int n,
                       int page) {
  // Reads come from before and writes go to the copy, so the order of the loops cannot disturb
  // cells that are still to be moved. The rectangle must lie on the screen, because At and Index
  // do no clipping.
  Machine e = before;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      // The source position of the cell at y, x. Scrolling rows 5-15 up by 3, row 12 takes row 15,
      // while row 13 would need row 16, which is outside, and is blanked.
      int sy = y, sx = x;
      switch (d) {
        case Direction::Up: sy = y + n; break;
        case Direction::Down: sy = y - n; break;
        case Direction::Left: sx = x + n; break;
        case Direction::Right: sx = x - n; break;
      }
      Cell old = At(before, y, x, page);
      bool moved = sy >= top && sy <= bottom && sx >= left && sx <= right;
      // A blanked cell keeps the attribute that was at its own position, not that of the text that
      // moved away.
      e.video[Index(y, x, page)] = moved ? At(before, sy, sx, page) : MakeCell(' ', CellAttribute(old));
    }
  return e;
}

TEST(Scrolls, MoveAndBlank) {
  struct Case {
    const char* name;
    Direction d;
    int top, left, bottom, right, n;
  };
  // Rows 5-15 are 11 rows and columns 10-30 are 21 columns. A scroll by exactly that much finds no
  // source inside the rectangle, so every cell becomes a space.
  const Case cases[] = {
      {"up whole screen by 1", Direction::Up, 1, 1, 25, 80, 1},
      {"up part by 3", Direction::Up, 5, 10, 15, 30, 3},
      {"down whole screen by 1", Direction::Down, 1, 1, 25, 80, 1},
      {"down part by 4", Direction::Down, 2, 2, 9, 9, 4},
      {"left whole screen by 2", Direction::Left, 1, 1, 25, 80, 2},
      {"left part by 5", Direction::Left, 3, 20, 6, 40, 5},
      {"right whole screen by 3", Direction::Right, 1, 1, 25, 80, 3},
      {"right part by 1", Direction::Right, 10, 70, 20, 80, 1},
      {"up by the height", Direction::Up, 5, 10, 15, 30, 11},
      {"down by the height", Direction::Down, 5, 10, 15, 30, 11},
      {"left by the width", Direction::Left, 5, 10, 15, 30, 21},
      {"right by the width", Direction::Right, 5, 10, 15, 30, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    FillPattern(m);
    Machine before = m;
    Scroll(m, c.d, c.top, c.left, c.bottom, c.right, c.n, 0);
    Machine expected = ExpectedScroll(before, c.d, c.top, c.left, c.bottom, c.right, c.n, 0);
    EXPECT_TRUE(Differences(expected, m).empty());
  }
}

TEST(Scrolls, SpelledOutExamples) {
  Machine m = MakeTestMachine();
  FillPattern(m);
  Machine before = m;
  // These checks name their cells directly instead of using ExpectedScroll, so a mistake in that
  // helper cannot hide the same mistake in the scrolls.
  ScrollRegionUp(m, 1, 1, 25, 80, 1, 0);
  EXPECT_EQ(At(m, 1, 7), At(before, 2, 7));
  EXPECT_EQ(At(m, 24, 80), At(before, 25, 80));
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(At(m, 25, x), MakeCell(' ', CellAttribute(At(before, 25, x))));

  // Puts the pattern back, so the second scroll does not start from the result of the first.
  m = before;
  ScrollRegionRight(m, 1, 1, 25, 80, 3, 0);
  for (int y = 1; y <= 25; ++y) {
    EXPECT_EQ(At(m, y, 4), At(before, y, 1));
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(At(m, y, x), MakeCell(' ', CellAttribute(At(before, y, x))));
  }
}

TEST(Scrolls, NothingForZeroOrNegativeN) {
  for (Direction d : {Direction::Up, Direction::Down, Direction::Left, Direction::Right}) {
    // Zero must leave the cells alone, although the BIOS scroll call takes zero lines as a request
    // to clear the window.
    for (int n : {0, -1, -300}) {
      SCOPED_TRACE("direction " + std::to_string(static_cast<int>(d)) + " n " + std::to_string(n));
      Machine m = MakeTestMachine();
      FillPattern(m);
      Machine before = m;
      Scroll(m, d, 1, 1, 25, 80, n, 0);
      EXPECT_TRUE(Differences(before, m).empty());
      EXPECT_EQ(m.screen.videoSegment, 0xB800);
    }
  }
}

TEST(Scrolls, OutsideTheContractIsClipped) {
  struct Case {
    const char* name;
    Direction d;
    int top, left, bottom, right, n;
    int ctop, cleft, cbottom, cright, cn;  // the equivalent scroll inside the screen
  };
  // The rectangle is clipped before n is limited. Rows 20-60 shrink to 20-25, six rows, so n = 10
  // acts as 6 and blanks them all. Limiting n against the unclipped 41 rows would leave it at 10,
  // past the visible extent.
  const Case cases[] = {
      {"n beyond the height", Direction::Up, 5, 10, 15, 30, 1000, 5, 10, 15, 30, 11},
      {"n beyond the width", Direction::Right, 5, 10, 15, 30, 32767, 5, 10, 15, 30, 21},
      {"rows beyond the screen", Direction::Down, -5, 1, 40, 80, 2, 1, 1, 25, 80, 2},
      {"columns beyond the screen", Direction::Left, 1, -10, 25, 100, 4, 1, 1, 25, 80, 4},
      {"n beyond the clipped extent", Direction::Up, 20, 1, 60, 80, 10, 20, 1, 25, 80, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    FillPattern(m);
    Machine before = m;
    Scroll(m, c.d, c.top, c.left, c.bottom, c.right, c.n, 0);
    Machine expected = ExpectedScroll(before, c.d, c.ctop, c.cleft, c.cbottom, c.cright, c.cn, 0);
    EXPECT_TRUE(Differences(expected, m).empty());
  }
}

TEST(Scrolls, ChangeNothingOffTheScreenOrPastVideoMemory) {
  struct Case {
    const char* name;
    int top, left, bottom, right, page;
  };
  // n is 1 in all these cases, so only the rectangle or the page can be the reason that nothing
  // moves.
  const Case cases[] = {
      {"below the screen", 26, 1, 40, 80, 0},
      {"right of the screen", 1, 81, 25, 90, 0},
      {"inverted", 10, 1, 5, 80, 0},
      {"page 8 lies past video memory", 1, 1, 25, 80, 8},
  };
  for (Direction d : {Direction::Up, Direction::Down, Direction::Left, Direction::Right}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " direction " + std::to_string(static_cast<int>(d)));
      Machine m = MakeTestMachine();
      FillPattern(m);
      Machine before = m;
      Scroll(m, d, c.top, c.left, c.bottom, c.right, 1, c.page);
      EXPECT_TRUE(Differences(before, m).empty());
    }
  }
}

TEST(Scrolls, PageSelection) {
  struct Case {
    const char* name;
    int page, activePage, affected;
  };
  // Only the low byte of the page number counts, and 255 in that byte stands for the active page.
  // 256 & 0xFF is 0, the first page; 511 & 0xFF is 255, so it follows activePage, here 3.
  const Case cases[] = {
      {"255 is the active page", 255, 2, 2},
      {"0 is the first page while another is active", 0, 2, 0},
      {"only the low 8 bits: 256 is page 0", 256, 2, 0},
      {"only the low 8 bits: 511 is the active page", 511, 3, 3},
      {"page 7 by number", 7, 0, 7},
  };
  for (Direction d : {Direction::Up, Direction::Down, Direction::Left, Direction::Right}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " direction " + std::to_string(static_cast<int>(d)));
      Machine m = MakeTestMachine();
      m.activePage = c.activePage;
      FillPattern(m);
      Machine before = m;
      Scroll(m, d, 3, 3, 10, 20, 2, c.page);
      // The expected machine changes only the affected page. As Differences looks at all pages, a
      // scroll of the wrong page fails twice over, on the page it hit and on the one it missed.
      Machine expected = ExpectedScroll(before, d, 3, 3, 10, 20, 2, c.affected);
      EXPECT_TRUE(Differences(expected, m).empty());
    }
  }
}

TEST(ApplyAttributeMode, Modes) {
  struct Case {
    int mode;
    uint8_t from, to;
  };
  // In these rows bit 7 and bit 3 survive and only the colours change. Mode 1 gives foreground 7
  // on 0 and mode 2 the reverse, so 0x1E becomes 0x0F or 0x78. Mode 3 reverses when the low three
  // foreground bits are 0, and mode 4 reverses unless they are 7. Other modes return the attribute
  // as it was; 257 shows that the mode is not cut to its low byte.
  const Case cases[] = {
      {1, 0x1E, 0x0F}, {1, 0x70, 0x07}, {1, 0x9C, 0x8F}, {2, 0x1E, 0x78}, {2, 0x8F, 0xF8},
      {3, 0x40, 0x70}, {3, 0x1E, 0x0F}, {3, 0x08, 0x78}, {4, 0x1F, 0x0F}, {4, 0x1E, 0x78},
      {4, 0xC7, 0x87}, {9, 0x1E, 0x1E}, {0, 0x1E, 0x1E}, {-1, 0x1E, 0x1E}, {257, 0x1E, 0x1E},
  };
  // The attribute is converted to int because a uint8_t would be printed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(ApplyAttributeMode(c.from, c.mode), c.to) << "mode " << c.mode << " attribute " << int(c.from);
}

// The first two words are the corners, with the row in the low byte and the column in the high
// byte: 0x0503 is row 3, column 5, destination element 2 * 80 + 4 = 164. The words after them fill
// the rectangle row by row, attribute in the high byte and character in the low byte.
TEST(UnpackRegion, DecodesRecords) {
  struct Case {
    const char* name;
    // A word whose low byte is 7 starts a run: its high byte is the length minus one, and the next
    // word is the cell to repeat. 0x0107, 0x1720 is two blue-background spaces. A real character 7
    // must therefore be written as a run of one.
    std::vector<int16_t> record;
    int mode;
    std::vector<std::pair<int, Cell>> cells;  // destination element, cell; all others kept
  };
  const Cell kOld = MakeCell('.', 0x01);
  // Cells outside the destination still use up their part of the stream. With corners 0x0100 and
  // 0x0201 the rectangle covers rows 0 and 1; the run of four spends two cells on row 0 and leaves
  // two for elements 0 and 1. With corners 0x4F19 and 0x501A, A and B fill the end of row 25, and
  // the two cells of row 26 are dropped. A run marker with no word after it writes nothing.
  const Case cases[] = {
      {"cell, then a run of two",
       Record({0x0101, 0x0301, 0x0741, 0x0107, 0x1720}),
       0,
       {{0, MakeCell('A', 0x07)}, {1, MakeCell(' ', 0x17)}, {2, MakeCell(' ', 0x17)}}},
      {"character 7 through a run of one", Record({0x0101, 0x0101, 0x0007, 0x0F07}), 0, {{0, MakeCell(7, 0x0F)}}},
      {"placed by row and column", Record({0x0503, 0x0603, 0x1E41, 0x1E42}), 0,
       {{164, MakeCell('A', 0x1E)}, {165, MakeCell('B', 0x1E)}}},
      {"run crosses rows", Record({0x0101, 0x0202, 0x0307, 0x4F2A}), 0,
       {{0, MakeCell('*', 0x4F)}, {1, MakeCell('*', 0x4F)}, {80, MakeCell('*', 0x4F)}, {81, MakeCell('*', 0x4F)}}},
      {"unused rest of a run is dropped", Record({0x0101, 0x0201, 0x0207, 0x1E2D, 0x1E41}), 0,
       {{0, MakeCell('-', 0x1E)}, {1, MakeCell('-', 0x1E)}}},
      {"mode applied to every cell", Record({0x0101, 0x0201, 0x1E41, 0x0107, 0x4020}), 2,
       {{0, MakeCell('A', 0x78)}, {1, MakeCell(' ', 0x70)}}},
      {"mode 3 on a run", Record({0x0101, 0x0201, 0x0107, 0x4020}), 3,
       {{0, MakeCell(' ', 0x70)}, {1, MakeCell(' ', 0x70)}}},
      // Outside the contract.
      {"stream ends early", Record({0x0101, 0x0301, 0x1E41, 0x1E42}), 0,
       {{0, MakeCell('A', 0x1E)}, {1, MakeCell('B', 0x1E)}}},
      {"stream ends on a run marker", Record({0x0101, 0x0301, 0x1E41, 0x0507}), 0, {{0, MakeCell('A', 0x1E)}}},
      {"no header", Record({0x0101}), 0, {}},
      {"inverted rows", Record({0x0105, 0x0304, 0x1E41}), 0, {}},
      {"inverted columns", Record({0x0501, 0x0401, 0x1E41}), 0, {}},
      {"row 0 lies before the destination", Record({0x0100, 0x0201, 0x0307, 0x1E41}), 0,
       {{0, MakeCell('A', 0x1E)}, {1, MakeCell('A', 0x1E)}}},
      {"rows past the destination are skipped", Record({0x4F19, 0x501A, 0x1E41, 0x1E42, 0x1E43, 0x1E44}), 0,
       {{24 * 80 + 78, MakeCell('A', 0x1E)}, {24 * 80 + 79, MakeCell('B', 0x1E)}}},
      {"rectangle wholly outside", Record({0x01FF, 0xFFFF, 0xFF07, 0x1E41}), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MachineWithMouse();
    // Unpacking goes to the caller's buffer, so the video segment and retrace port have to come
    // through unchanged.
    ScreenState screen = m.screen;
    std::vector<Cell> destination(kScreenCells, kOld);
    std::vector<Cell> expected = destination;
    // Every element not listed keeps kOld, so a cell written outside the rectangle fails as surely
    // as a wrong one inside it.
    for (const auto& [index, cell] : c.cells) expected[index] = cell;
    UnpackRegion(m, c.record, destination, c.mode);
    for (size_t i = 0; i < destination.size(); ++i) ASSERT_EQ(destination[i], expected[i]) << "element " << i;
    EXPECT_EQ(m.mouse.visibility, 0);
    EXPECT_EQ(m.screen.videoSegment, screen.videoSegment);
    EXPECT_EQ(m.screen.retracePort, screen.retracePort);
  }
}

TEST(UnpackRegion, WholeScreenRoundTrip) {
  // A full screen packed cell by cell, with runs for repeats and for
  // character 7, unpacks to the screen itself.
  std::vector<Cell> screen(kScreenCells);
  // Hundreds alternate: characters 3 to 11 in turn, which include 7, then 100 equal spaces. This
  // gives the packer single cells, a lone character 7 and long runs.
  for (int i = 0; i < kScreenCells; ++i)
    screen[i] = (i / 100) % 2 ? MakeCell(' ', 0x1F) : MakeCell(static_cast<uint8_t>(i % 9 + 3), 0x2E);
  // The corners are row 1, column 1 and row 25, column 80, since 0x50 is 80 and 0x19 is 25.
  std::vector<int16_t> record = Record({0x0101, 0x5019});
  for (int i = 0; i < kScreenCells;) {
    int run = 1;
    while (i + run < kScreenCells && run < 256 && screen[i + run] == screen[i]) ++run;
    // A single character 7 has to take the run form as well, or the decoder would read it as a
    // marker and swallow the next word.
    if (run > 1 || CellCharacter(screen[i]) == 7) {
      // Runs stop at 256 because the length minus one must fit in the high byte. The 100 spaces
      // give 99, so the marker is 0x6307.
      record.push_back(static_cast<int16_t>(7 | ((run - 1) << 8)));
      record.push_back(static_cast<int16_t>(screen[i]));
    } else {
      record.push_back(static_cast<int16_t>(screen[i]));
    }
    i += run;
  }
  Machine m = MakeTestMachine();
  // No cell of the screen is 0, so an element that was never written cannot pass for a correct
  // one.
  std::vector<Cell> destination(kScreenCells, 0);
  UnpackRegion(m, record, destination, 0);
  EXPECT_EQ(destination, screen);
}

}  // namespace
}  // namespace textshow
