// Tests of the direct-writing screen primitives and the integer helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::FillPattern;
using testing::MakeTestMachine;

// Runs each drawing primitive on an emulated text-mode machine and compares its video memory with
// a copy taken just before the call. Most drawing tests fill video memory with a pattern first,
// copy the whole Machine, draw, then either name the cells that may differ or build an expected
// machine and ask for no differences at all. The copy has to come after the fill and any mouse or
// page set-up, or those changes would count as drawing. The last tests need no drawing: they pin
// down the mono attribute rewrite, the integer helpers and the index arithmetic the primitives
// rest on.
constexpr int kPageCells = kBiosPageBytes / 2;


// Rows and columns count from 1, so row 3, column 5 of page 0 is index 2 * 80 + 4 = 164. Nothing
// is range-checked: column 81 reads the first cell of the next row, and the caller must stay
// inside video memory.
Cell At(const Machine& m, int row, int column, int page = 0) {
  return m.video[page * kPageCells + (row - 1) * kColumns + (column - 1)];
}

// The indices of video memory where two machines differ.
std::vector<int> Differences(const Machine& a, const Machine& b) {
  // The scan covers all of video memory, not just the visible page, so a stray write into another
  // page shows up too. Only values are compared: a write that stores what was already there goes
  // unseen, which is why the callers fill in a pattern first.
  std::vector<int> d;
  for (int i = 0; i < kVideoCells; ++i)
    if (a.video[i] != b.video[i]) d.push_back(i);
  return d;
}

// Whether every cell that differs lies inside the rectangle of the page.
bool ChangedOnlyIn(const Machine& before, const Machine& after, int page, int top, int left, int bottom,
                   int right) {
  for (int i : Differences(before, after)) {
    int cell = i - page * kPageCells;
    int row = cell / kColumns + 1;
    int column = cell % kColumns + 1;
    // Division truncates toward zero, so the cell just before the page, -1, comes out as row 1,
    // column 0; the cell < 0 test refuses such cells outright. Cells after the page's 25 rows get
    // row 26 or more and fail against the bottom row.
    if (cell < 0 || row < top || row > bottom || column < left || column > right) return false;
  }
  return true;
}

// Whether (row, column) lies on the frame of the rectangle.
bool OnFrame(int row, int column, int top, int left, int bottom, int right) {
  // An inverted rectangle contains no cell, so the answer is then false everywhere.
  bool inside = row >= top && row <= bottom && column >= left && column <= right;
  return inside && (row == top || row == bottom || column == left || column == right);
}

TEST(VideoInit, ChoosesSegmentByControllerPort) {
  struct Case {
    const char* name;
    uint8_t port;
    uint16_t segment;
  };
  for (const Case& c : {Case{"colour", kCrtColour, 0xB800}, Case{"monochrome", kCrtMono, 0xB000}}) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    // The port byte has to be set before the first VideoInit, because a later change no longer
    // moves the segment, as the next test shows.
    m.crtPortByte = c.port;
    VideoInit(m);
    EXPECT_EQ(m.screen.videoSegment, c.segment);
    EXPECT_EQ(m.screen.retracePort, 0);
    EXPECT_NE(m.screen.adapterMark, 0);
  }
}

// The first call settles on the colour segment of the default test machine. The port byte then
// says monochrome, so a second call that did its work again would give B000h; B800h must stay.
TEST(VideoInit, RunsOnlyOnce) {
  Machine m = MakeTestMachine();
  VideoInit(m);
  m.crtPortByte = kCrtMono;
  VideoInit(m);
  EXPECT_EQ(m.screen.videoSegment, 0xB800);
}

enum class Primitive { DrawBox, ClearRegion, PaintRegion, PaintRegionPaged, PrintAt, PrintAtEmpty };

// Gives primitives with different parameter lists one call shape, so that a table can run them
// all. The rectangles are tiny and on screen because only the set-up done on the way in matters
// here.
void RunPrimitive(Machine& m, Primitive p) {
  switch (p) {
    case Primitive::DrawBox: DrawBox(m, 1, 1, 3, 3, 1, 7); break;
    case Primitive::ClearRegion: ClearRegion(m, 1, 1, 2, 2, 7); break;
    case Primitive::PaintRegion: PaintRegion(m, 1, 1, 2, 2, 7); break;
    case Primitive::PaintRegionPaged: PaintRegionPaged(m, 1, 1, 2, 2, 7); break;
    case Primitive::PrintAt: PrintAt(m, "x", 1, 1, 7); break;
    // Empty text writes no cell, yet the call must still set up the video state; an early return
    // placed ahead of VideoInit would be caught here.
    case Primitive::PrintAtEmpty: PrintAt(m, "", 1, 1, 7); break;
  }
}

TEST(VideoInit, EveryPrimitiveRunsItFirst) {
  struct Case {
    const char* name;
    Primitive p;
  };
  const Case cases[] = {{"DrawBox", Primitive::DrawBox},         {"ClearRegion", Primitive::ClearRegion},
                        {"PaintRegion", Primitive::PaintRegion}, {"PaintRegionPaged", Primitive::PaintRegionPaged},
                        {"PrintAt", Primitive::PrintAt},         {"PrintAt empty", Primitive::PrintAtEmpty}};
  for (const Case& c : cases) {
    for (uint8_t port : {kCrtColour, kCrtMono}) {
      SCOPED_TRACE(std::string(c.name) + (port == kCrtMono ? " mono" : " colour"));
      // Each pairing needs a fresh machine: VideoInit takes effect once, so a reused one would
      // keep the segment chosen for the previous port.
      Machine m = MakeTestMachine();
      m.crtPortByte = port;
      RunPrimitive(m, c.p);
      EXPECT_EQ(m.screen.videoSegment, port == kCrtMono ? 0xB000 : 0xB800);
      EXPECT_NE(m.screen.adapterMark, 0);
    }
  }
}

TEST(DrawBox, WholeScreenDoubleFrameLeavesInside) {
  Machine m = MakeTestMachine();
  FillPattern(m);
  Machine before = m;
  DrawBox(m, 1, 1, 25, 80, 2, 31);
  EXPECT_EQ(At(m, 1, 1), MakeCell(201, 31));
  EXPECT_EQ(At(m, 1, 80), MakeCell(187, 31));
  EXPECT_EQ(At(m, 25, 1), MakeCell(200, 31));
  EXPECT_EQ(At(m, 25, 80), MakeCell(188, 31));
  for (int x = 2; x <= 79; ++x) {
    EXPECT_EQ(At(m, 1, x), MakeCell(205, 31)) << "top, column " << x;
    EXPECT_EQ(At(m, 25, x), MakeCell(205, 31)) << "bottom, column " << x;
  }
  for (int y = 2; y <= 24; ++y) {
    EXPECT_EQ(At(m, y, 1), MakeCell(186, 31)) << "left, row " << y;
    EXPECT_EQ(At(m, y, 80), MakeCell(186, 31)) << "right, row " << y;
  }
  // The checks above show that the frame was written; this loop shows that nothing else was,
  // neither the inside of the box nor any cell after the first 25 rows.
  for (int i : Differences(before, m)) {
    int row = i / kColumns + 1;
    int column = i % kColumns + 1;
    EXPECT_TRUE(i < kScreenCells && OnFrame(row, column, 1, 1, 25, 80)) << "cell " << i << " changed";
  }
}

TEST(DrawBox, FrameCharactersByStyle) {
  struct Case {
    int style;
    uint8_t h, v, tl, tr, bl, br;
  };
  // Only the low 8 bits of the style count, and they are taken before the line set is chosen: 257
  // and -255 both reduce to 1 and draw the single frame, and 512 + 42 reduces to 42. Values 1 to 4
  // select line sets, with 3 and 4 mixing double and single lines; the other values serve as the
  // character for all sides and corners, even 0.
  const Case cases[] = {
      {1, 196, 179, 218, 191, 192, 217},   {2, 205, 186, 201, 187, 200, 188},
      {3, 205, 179, 213, 184, 212, 190},   {4, 196, 186, 214, 183, 211, 189},
      {219, 219, 219, 219, 219, 219, 219}, {257, 196, 179, 218, 191, 192, 217},
      {0, 0, 0, 0, 0, 0, 0},               {5, 5, 5, 5, 5, 5, 5},
      {-255, 196, 179, 218, 191, 192, 217}, {512 + 42, 42, 42, 42, 42, 42, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    Machine m = MakeTestMachine();
    DrawBox(m, 3, 10, 6, 14, c.style, 0x4E);
    EXPECT_EQ(At(m, 3, 10), MakeCell(c.tl, 0x4E));
    EXPECT_EQ(At(m, 3, 14), MakeCell(c.tr, 0x4E));
    EXPECT_EQ(At(m, 6, 10), MakeCell(c.bl, 0x4E));
    EXPECT_EQ(At(m, 6, 14), MakeCell(c.br, 0x4E));
    for (int x = 11; x <= 13; ++x) {
      EXPECT_EQ(At(m, 3, x), MakeCell(c.h, 0x4E));
      EXPECT_EQ(At(m, 6, x), MakeCell(c.h, 0x4E));
    }
    for (int y = 4; y <= 5; ++y) {
      EXPECT_EQ(At(m, y, 10), MakeCell(c.v, 0x4E));
      EXPECT_EQ(At(m, y, 14), MakeCell(c.v, 0x4E));
      // No pattern was filled in, so an inside left alone still holds the blanks in attribute 07h
      // that the machine starts with.
      for (int x = 11; x <= 13; ++x) EXPECT_EQ(At(m, y, x), MakeCell(' ', 0x07)) << "inside " << y << "," << x;
    }
  }
}

TEST(DrawBox, KeepAttributeOnSmallestBox) {
  Machine m = MakeTestMachine();
  FillPattern(m);
  Machine before = m;
  // Attribute 255 means keep: the frame characters are replaced while each cell retains its own
  // attribute. A 3 by 3 box has just one inner cell, (6, 11), which must not change at all.
  DrawBox(m, 5, 10, 7, 12, 1, 255);
  const struct {
    int row, column;
    uint8_t ch;
  } frame[] = {{5, 10, 218}, {5, 11, 196}, {5, 12, 191}, {6, 10, 179},
               {6, 12, 179}, {7, 10, 192}, {7, 11, 196}, {7, 12, 217}};
  for (const auto& f : frame) {
    SCOPED_TRACE(std::to_string(f.row) + "," + std::to_string(f.column));
    EXPECT_EQ(CellCharacter(At(m, f.row, f.column)), f.ch);
    EXPECT_EQ(CellAttribute(At(m, f.row, f.column)), CellAttribute(At(before, f.row, f.column)));
  }
  EXPECT_EQ(At(m, 6, 11), At(before, 6, 11));
  EXPECT_TRUE(ChangedOnlyIn(before, m, 0, 5, 10, 7, 12));
}

TEST(DrawBox, WritesPageZeroWhateverTheActivePage) {
  Machine m = MakeTestMachine();
  // The active page is set to 1 to show that DrawBox ignores it; every change must fall in the
  // first 2000 cells, which belong to page 0.
  m.activePage = 1;
  FillPattern(m);
  Machine before = m;
  DrawBox(m, 1, 1, 3, 3, 1, 0x1F);
  EXPECT_EQ(At(m, 1, 1), MakeCell(218, 0x1F));
  for (int i : Differences(before, m)) EXPECT_LT(i, kScreenCells);
}

TEST(DrawBox, OutsideTheScreenStaysInVideoMemory) {
  struct Case {
    const char* name;
    int top, left, bottom, right;
    int changedIndex;  // a cell that must have been written, or -1 when none may be
  };
  // Coordinates are cut to 16 bits, turned into a linear index, and dropped only when that index
  // is outside video memory. Column 81 of row 1 is thus index 80, the start of row 2, and 65537
  // becomes row 1. In the extreme case the left side is at column -32768: on row 411 the index is
  // 410 * 80 - 32769 = 31, which is back in memory. Inverted corners are not swapped, so (10, 10)
  // still gets its corner at 9 * 80 + 9.
  const Case cases[] = {
      {"column 81 spills into the next row", 1, 79, 3, 81, 80},
      {"row 26 lands after the page", 25, 1, 27, 3, 25 * 80},
      {"last rows of video memory", 200, 1, 300, 80, 199 * 80},
      {"wholly past video memory", 300, 1, 400, 80, -1},
      {"negative rows", -300, 1, 2, 5, 1 * 80},
      {"inverted writes the four corners", 10, 10, 5, 5, 9 * 80 + 9},
      {"16-bit extremes: the left side comes back into memory", -32768, -32768, 32767, 32767, 31},
      {"wider values are cut to 16 bits", 65536 + 1, 1, 65536 + 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    FillPattern(m);
    Machine before = m;
    DrawBox(m, c.top, c.left, c.bottom, c.right, 2, 0x1F);
    if (c.changedIndex >= 0) {
      EXPECT_NE(m.video[c.changedIndex], before.video[c.changedIndex]);
    } else {
      EXPECT_TRUE(Differences(before, m).empty());
    }
  }
}

TEST(ClearRegion, SpacesInTheAttributeOrKeepingIt) {
  struct Case {
    const char* name;
    int attribute;
  };
  for (const Case& c : {Case{"attribute 1Eh", 0x1E}, Case{"attribute 255 keeps", 255}}) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    FillPattern(m);
    Machine before = m;
    ClearRegion(m, 4, 6, 8, 20, c.attribute);
    for (int y = 4; y <= 8; ++y)
      for (int x = 6; x <= 20; ++x) {
        // With 255 the expected attribute differs from cell to cell, so it is read from the copy
        // made before the call. PaintRegion treats 255 differently and writes it.
        uint8_t attribute = c.attribute == 255 ? CellAttribute(At(before, y, x)) : 0x1E;
        EXPECT_EQ(At(m, y, x), MakeCell(' ', attribute)) << y << "," << x;
      }
    EXPECT_TRUE(ChangedOnlyIn(before, m, 0, 4, 6, 8, 20));
  }
}

TEST(ClearRegion, CountsAreModulo256) {
  struct Case {
    const char* name;
    int top, left, bottom, right;
    int rows, columns;  // what gets cleared from (top, left)
  };
  // The row and column counts are (last - first + 1) modulo 256. Columns 1 to 256 give 256, hence
  // 0 and nothing cleared; bottom 3 under top 5 gives -1, hence 255 rows; rows 1 to 257 give 1.
  const Case cases[] = {
      {"one cell", 3, 3, 3, 3, 1, 1},
      {"256 columns clear nothing", 2, 1, 2, 256, 0, 0},
      {"bottom one above top is empty", 5, 1, 4, 10, 0, 0},
      {"bottom two above top counts 255 rows", 5, 1, 3, 2, 255, 2},
      {"right two left of left counts 255 columns", 1, 10, 1, 8, 1, 255},
      {"257 rows count one", 1, 1, 257, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    FillPattern(m);
    Machine before = m;
    ClearRegion(m, c.top, c.left, c.bottom, c.right, 0x70);
    Machine expected = before;
    for (int i = 0; i < c.rows; ++i)
      for (int j = 0; j < c.columns; ++j) {
        // The large counts run off the row and off video memory. 255 columns from column 10 of row
        // 1 cover indices 9 to 263 and so end in row 4, while rows far below the last one give -1
        // and are skipped, just as the primitive must skip them.
        int index = VideoIndex(expected, 0, c.top + i, c.left + j);
        if (index >= 0) expected.video[index] = MakeCell(' ', 0x70);
      }
    EXPECT_TRUE(Differences(expected, m).empty());
  }
}

TEST(PaintRegion, WritesAttributesKeepsCharacters) {
  struct Case {
    const char* name;
    int attribute;
    uint8_t written;
  };
  // Unlike ClearRegion and DrawBox, PaintRegion has no keep value: 255 is stored as FFh. Wider
  // values lose their upper bits, so 134h paints 34h.
  for (const Case& c : {Case{"attribute 4Fh", 0x4F, 0x4F}, Case{"255 is written as it is", 255, 0xFF},
                        Case{"low 8 bits", 0x134, 0x34}}) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    // Page 2 is active, yet the checks below look at page 0, where this variant must paint;
    // PaintRegionPaged is the one that follows the active page.
    m.activePage = 2;
    FillPattern(m);
    Machine before = m;
    PaintRegion(m, 10, 30, 12, 33, c.attribute);
    for (int y = 10; y <= 12; ++y)
      for (int x = 30; x <= 33; ++x)
        EXPECT_EQ(At(m, y, x), MakeCell(CellCharacter(At(before, y, x)), c.written)) << y << "," << x;
    EXPECT_TRUE(ChangedOnlyIn(before, m, 0, 10, 30, 12, 33));
  }
}

TEST(PaintRegionPaged, PaintsTheActivePageAndBalancesTheMouse) {
  Machine m = MakeTestMachine();
  // The pointer is reset and shown first so that visibility has to read 0 at the end. If the
  // painting hides the pointer, it must show it again the same number of times.
  MouseReset(m);
  MouseShow(m);
  m.activePage = 1;
  FillPattern(m);
  Machine before = m;
  PaintRegionPaged(m, 1, 1, 2, 3, 255);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 3; ++x)
      EXPECT_EQ(At(m, y, x, 1), MakeCell(CellCharacter(At(before, y, x, 1)), 0xFF)) << y << "," << x;
  EXPECT_TRUE(ChangedOnlyIn(before, m, 1, 1, 1, 2, 3));
  EXPECT_EQ(m.mouse.visibility, 0);
}

TEST(PrintAt, WrapsIntoTheNextRow) {
  Machine m = MakeTestMachine();
  FillPattern(m);
  Machine before = m;
  PrintAt(m, "ABCDEFGHIJ", 3, 75, 0x1E);
  std::string row3, row4;
  for (int x = 75; x <= 80; ++x) row3 += static_cast<char>(CellCharacter(At(m, 3, x)));
  for (int x = 1; x <= 4; ++x) row4 += static_cast<char>(CellCharacter(At(m, 4, x)));
  EXPECT_EQ(row3, "ABCDEF");
  EXPECT_EQ(row4, "GHIJ");
  Machine expected = before;
  const std::string text = "ABCDEFGHIJ";
  // Wrapping is nothing more than the index running on: 2 * 80 + 74 = 234 is row 3, column 75, and
  // the seventh character lands on 240, which is row 4, column 1.
  for (int k = 0; k < 10; ++k) expected.video[2 * kColumns + 74 + k] = MakeCell(static_cast<uint8_t>(text[k]), 0x1E);
  EXPECT_TRUE(Differences(expected, m).empty());
}

TEST(PrintAt, AttributeKeepEmptyTextAndEdges) {
  struct Case {
    const char* name;
    std::string text;
    int row, column, attribute;
    int firstIndex;  // video index of the first character written
    int written;     // how many cells get characters
    int textOffset;  // index into the text of the first character written
  };
  // Characters whose index is outside video memory are dropped one by one, and the rest keep their
  // places. Row 205, column 61 is index 16380, so only "abcd" fits before 16384. Row 0 starts at
  // index -80: the first 80 characters vanish, and the 14 left, ten q's and "rest", begin at index
  // 0.
  const Case cases[] = {
      {"keep attribute", "Hi!", 10, 5, 255, 9 * 80 + 4, 3, 0},
      {"empty text", "", 10, 5, 0x1E, 0, 0, 0},
      {"past the page", "xyz", 26, 1, 0x1E, 2000, 3, 0},
      {"end of video memory", "abcdef", 205, 61, 0x1E, 16384 - 4, 4, 0},
      {"beyond video memory", "abcdef", 300, 1, 0x1E, 0, 0, 0},
      {"starting above page 0", std::string(90, 'q') + "rest", 0, 1, 0x1E, 0, 14, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m = MakeTestMachine();
    FillPattern(m);
    Machine before = m;
    PrintAt(m, c.text, c.row, c.column, c.attribute);
    Machine expected = before;
    for (int k = 0; k < c.written; ++k) {
      int i = c.firstIndex + k;
      uint8_t attribute = c.attribute == 255 ? CellAttribute(before.video[i]) : static_cast<uint8_t>(c.attribute);
      expected.video[i] = MakeCell(static_cast<uint8_t>(c.text[c.textOffset + k]), attribute);
    }
    EXPECT_TRUE(Differences(expected, m).empty());
  }
}

TEST(MonoAttributes, RewritesColouredForegrounds) {
  struct Case {
    uint8_t from, to;
  };
  // When the low three foreground bits are not all zero, they become 7, the background becomes 0,
  // and bits 7 and 3 stay: 9Ch gives 8Fh and F1h gives 87h. A foreground of 0 leaves the whole
  // attribute alone, so 70h and 08h pass unchanged.
  const Case cases[] = {{0x1E, 0x0F}, {0x4A, 0x0F}, {0x17, 0x07}, {0x70, 0x70},
                        {0x08, 0x08}, {0x9C, 0x8F}, {0x00, 0x00}, {0xF1, 0x87}};
  std::vector<Cell> cells;
  for (const Case& c : cases) cells.push_back(MakeCell('A', c.from));
  MonoAttributes(cells, static_cast<int>(cells.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(std::to_string(cases[i].from));
    EXPECT_EQ(cells[i], MakeCell('A', cases[i].to));
  }
}

TEST(MonoAttributes, CountLimitsTheCells) {
  struct Case {
    const char* name;
    int count;
    size_t changed;
  };
  // The count is limited at both ends: a negative one changes nothing, and 100 stops at the
  // vector's four cells.
  for (const Case& c : {Case{"zero", 0, 0}, Case{"two", 2, 2}, Case{"negative", -1, 0}, Case{"past the end", 100, 4}}) {
    SCOPED_TRACE(c.name);
    std::vector<Cell> cells(4, MakeCell('x', 0x1E));
    MonoAttributes(cells, c.count);
    for (size_t i = 0; i < cells.size(); ++i)
      EXPECT_EQ(cells[i], MakeCell('x', i < c.changed ? 0x0F : 0x1E)) << i;
  }
}

TEST(IntegerHelpers, MaxMinClamp) {
  struct Case {
    const char* name;
    int got, want;
  };
  // The inverted ranges fix the order of the tests in Clamp: the lower bound is checked first and
  // wins. With bounds 10 and 3, the value 5 is under 10 and gives 10, although it is also over 3;
  // 12 and 10 are not under 10, so the upper bound applies and gives 3.
  const Case cases[] = {
      {"MaxInt(-1, 1)", MaxInt(-1, 1), 1},
      {"MaxInt(1, -1)", MaxInt(1, -1), 1},
      {"MaxInt(-5, -7)", MaxInt(-5, -7), -5},
      {"MinInt(-1, 1)", MinInt(-1, 1), -1},
      {"MinInt(3, 2)", MinInt(3, 2), 2},
      {"MinInt(4, 4)", MinInt(4, 4), 4},
      {"Clamp(5, 10, 3)", Clamp(5, 10, 3), 10},
      {"Clamp(12, 10, 3)", Clamp(12, 10, 3), 3},
      {"Clamp(10, 10, 3)", Clamp(10, 10, 3), 3},
      {"Clamp(7, 1, 80)", Clamp(7, 1, 80), 7},
      {"Clamp(0, 1, 80)", Clamp(0, 1, 80), 1},
      {"Clamp(81, 1, 80)", Clamp(81, 1, 80), 80},
      {"Clamp(-3, -5, -1)", Clamp(-3, -5, -1), -3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(FillSequence, WritesConsecutiveValues) {
  struct Case {
    const char* name;
    int start, count;
    std::vector<int16_t> want;  // the whole 6-element array afterwards
  };
  const Case cases[] = {
      {"four from 5", 5, 4, {5, 6, 7, 8, -1, -1}},
      {"zero count", 5, 0, {-1, -1, -1, -1, -1, -1}},
      {"negative count", 5, -2, {-1, -1, -1, -1, -1, -1}},
      {"16-bit wrap", 32766, 4, {32766, 32767, -32768, -32767, -1, -1}},
      {"count clipped to the array", -2, 10, {-2, -1, 0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The -1 filling marks the elements that FillSequence must leave alone after the count runs
    // out.
    std::vector<int16_t> d(6, -1);
    FillSequence(d, c.start, c.count);
    EXPECT_EQ(d, c.want);
  }
}

TEST(VideoIndex, PcLayoutInsideVideoMemory) {
  Machine m = MakeTestMachine();
  struct Case {
    const char* name;
    int pageStart, row, column, want;
  };
  // The index is pageStart + (row - 1) * 80 + (column - 1), counted in cells. Row 205, column 64
  // gives 204 * 80 + 63 = 16383, the last cell, and one column more gives -1. A column over 80 is
  // accepted as long as the index fits. The huge case would overflow a 32-bit product, and must
  // still give -1.
  const Case cases[] = {
      {"origin", 0, 1, 1, 0},           {"column 81", 0, 1, 81, 80},
      {"row 26", 0, 26, 1, 2000},       {"page 1", 2048, 2, 3, 2048 + 82},
      {"row 0", 0, 0, 1, -1},           {"last cell", 0, 205, 64, 16383},
      {"past the end", 0, 205, 65, -1}, {"huge", 0, 1 << 30, 1 << 30, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(VideoIndex(m, c.pageStart, c.row, c.column), c.want) << c.name;
}

TEST(ActivePageStart, FromPageNumberAndSize) {
  struct Case {
    int page, pageBytes, want;
  };
  // Starts are in cells, half the byte offset. A 4008-byte page would give 2004, but 2000 is
  // wanted: 250 whole 16-byte paragraphs, with the odd 8 bytes dropped.
  for (const Case& c : {Case{0, 4096, 0}, Case{1, 4096, 2048}, Case{3, 4096, 6144}, Case{2, 4000, 4000},
                        Case{1, 4008, 2000}}) {
    Machine m = MakeTestMachine();
    m.activePage = c.page;
    m.pageBytes = c.pageBytes;
    EXPECT_EQ(ActivePageStart(m), c.want) << "page " << c.page << " of " << c.pageBytes << " bytes";
    // The active page goes back to 0 so that PageStart can only get the right answer from its
    // argument.
    m.activePage = 0;
    EXPECT_EQ(PageStart(m, c.page), c.want) << "PageStart " << c.page << " of " << c.pageBytes << " bytes";
  }
}

}  // namespace
}  // namespace textshow
