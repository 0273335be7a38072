// The rasterizer: glyph cells, the 9th column, palette, blink, cursor,
// mouse pointer, monochrome attributes, the overscan margin and the frame
// that SHAKE's moved start address gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/raster.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::MakeTestMachine;

constexpr uint16_t Cell(uint8_t character, uint8_t attribute) {
  return static_cast<uint16_t>(character | (attribute << 8));
}

// A frame of blanks in attribute 07h with the cursor and pointer hidden.
Frame BlankFrame() {
  Frame f;
  f.cells.fill(Cell(' ', 0x07));
  return f;
}

void Put(Frame& f, int row, int column, uint8_t character, uint8_t attribute) {
  f.cells[static_cast<size_t>((row - 1) * kFrameColumns + (column - 1))] = Cell(character, attribute);
}

// One scan line of the cell at row, column (1-based) as 9 characters: '#'
// for the foreground colour, '.' for the background colour, '?' for
// anything else.
std::string CellLine(const RgbImage& image, int row, int column, int line, uint32_t fg, uint32_t bg) {
  std::string s;
  for (int x = 0; x < kCellWidth; ++x) {
    uint32_t p = image.Pixel((column - 1) * kCellWidth + x, (row - 1) * kCellHeight + line);
    s += p == fg ? '#' : p == bg ? '.' : '?';
  }
  return s;
}

std::vector<std::string> CellLines(const RgbImage& image, int row, int column, uint32_t fg, uint32_t bg) {
  std::vector<std::string> lines;
  for (int line = 0; line < kCellHeight; ++line) lines.push_back(CellLine(image, row, column, line, fg, bg));
  return lines;
}

// The VGA palette, written out by hand.
constexpr uint32_t kExpectedPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

TEST(Raster, ImageSize) {
  RgbImage image = RasterizeFrame(BlankFrame(), BlinkPhase{});
  EXPECT_EQ(image.width, 720);
  EXPECT_EQ(image.height, 400);
  EXPECT_EQ(image.rgb.size(), 720u * 400u * 3u);
  RgbImage picture = RasterizePicture(BlankFrame(), BlinkPhase{});
  EXPECT_EQ(picture.width, 792);
  EXPECT_EQ(picture.height, 440);
}

TEST(Raster, LetterAGlyph) {
  Frame f = BlankFrame();
  Put(f, 3, 7, 'A', 0x1E);  // yellow on blue
  RgbImage image = RasterizeFrame(f, BlinkPhase{});
  // The VGA font's A, with the 9th column in the background.
  const std::vector<std::string> expected = {
      ".........", ".........", "...#.....", "..###....", ".##.##...", "##...##..", "##...##..", "#######..",
      "##...##..", "##...##..", "##...##..", "##...##..", ".........", ".........", ".........", ".........",
  };
  EXPECT_EQ(CellLines(image, 3, 7, 0xFFFF55, 0x0000AA), expected);
  // The neighbours stay blank in 07h.
  EXPECT_EQ(CellLine(image, 3, 6, 7, 0xAAAAAA, 0x000000), ".........");
  EXPECT_EQ(CellLine(image, 3, 8, 7, 0xAAAAAA, 0x000000), ".........");
}

TEST(Raster, NinthColumnRepeatsTheEighthForLineDrawingCharacters) {
  struct Case {
    uint8_t code;
    int line;
    const char* pixels;
  };
  const Case cases[] = {
      {0xC4, 7, "#########"},  // a horizontal line joins its neighbours
      {0x41, 7, "#######.."},  // A's bar does not
      {0xC0, 7, "...######"},  // the first code of the range
      {0xC0, 3, "...##...."},
      {0xDF, 0, "#########"},  // the last code of the range (upper half block)
      {0xDF, 10, "........."},
      {0xBF, 7, "#####...."},  // just below the range: background
      {0xBF, 12, "...##...."},
      {0xE0, 7, "##.##...."},  // just above the range
      {0xB0, 0, "...#...#."},  // the light shade: its 8th column is not carried
      {0xB2, 0, "##.###.#."},
      {0xDB, 15, "#########"}, // the full block
      {0xB3, 4, "...##...."},  // a vertical line has nothing in column 8
      {0xFE, 7, ".#####..."},
  };
  for (const Case& c : cases) {
    Frame f = BlankFrame();
    Put(f, 10, 40, c.code, 0x07);
    RgbImage image = RasterizeFrame(f, BlinkPhase{});
    EXPECT_EQ(CellLine(image, 10, 40, c.line, 0xAAAAAA, 0x000000), c.pixels)
        << "character " << std::hex << int(c.code) << std::dec << " line " << c.line;
  }
}

TEST(Raster, FullBlockCoversTheCellInEveryColour) {
  for (int colour = 0; colour < 16; ++colour) {
    Frame f = BlankFrame();
    Put(f, 1, 1, 0xDB, static_cast<uint8_t>(colour));
    RgbImage image = RasterizeFrame(f, BlinkPhase{});
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x)
        ASSERT_EQ(image.Pixel(x, y), kExpectedPalette[colour]) << "colour " << colour << " at " << x << "," << y;
  }
}

TEST(Raster, Palette) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(VgaColor(i), kExpectedPalette[i]) << i;
  EXPECT_EQ(VgaColor(6), 0xAA5500u) << "brown, not dark yellow";
  // Backgrounds 0-7 from bits 4-6; a blank shows only the background.
  for (int bg = 0; bg < 8; ++bg) {
    Frame f = BlankFrame();
    Put(f, 25, 80, ' ', static_cast<uint8_t>(bg << 4 | 0x0F));
    RgbImage image = RasterizeFrame(f, BlinkPhase{});
    EXPECT_EQ(image.Pixel(719, 399), kExpectedPalette[bg]) << bg;
    EXPECT_EQ(image.Pixel(711, 384), kExpectedPalette[bg]) << bg;
  }
}

TEST(Raster, BlinkingForegroundShowsOnlyInTheOnPhase) {
  Frame f = BlankFrame();
  Put(f, 5, 5, 'A', 0x9E);  // blinking yellow on blue
  Put(f, 5, 6, 'A', 0x1E);  // the same without blink
  BlinkPhase on{.textOn = true, .cursorOn = true};
  BlinkPhase off{.textOn = false, .cursorOn = true};
  RgbImage onImage = RasterizeFrame(f, on);
  RgbImage offImage = RasterizeFrame(f, off);
  EXPECT_EQ(CellLine(onImage, 5, 5, 7, 0xFFFF55, 0x0000AA), "#######..");
  EXPECT_EQ(CellLine(onImage, 5, 6, 7, 0xFFFF55, 0x0000AA), "#######..");
  for (int line = 0; line < kCellHeight; ++line)
    EXPECT_EQ(CellLine(offImage, 5, 5, line, 0xFFFF55, 0x0000AA), ".........") << line;
  EXPECT_EQ(CellLine(offImage, 5, 6, 7, 0xFFFF55, 0x0000AA), "#######..");
  // Bit 7 does not brighten the background: 0xF0 is white on grey, not on white.
  Put(f, 6, 1, ' ', 0xF0);
  EXPECT_EQ(RasterizeFrame(f, on).Pixel(4, 5 * kCellHeight + 4), 0xAAAAAAu);
}

TEST(Raster, BlinkPhasesFollowTheVgaFrameCount) {
  // 70.086 frames a second: the cursor changes every 8 frames (114.1 ms),
  // blinking text every 16 (228.3 ms).
  struct Case {
    double ms;
    bool textOn;
    bool cursorOn;
  };
  const Case cases[] = {
      {0, true, true},       {50, true, true},    {120, true, false},  {200, true, false},
      {240, false, true},    {335, false, true},  {350, false, false}, {450, false, false},
      {460, true, true},     {913.3, true, true}, {-5, true, true},
  };
  for (const Case& c : cases) {
    BlinkPhase p = BlinkPhaseAt(static_cast<int64_t>(c.ms * 1e6));
    EXPECT_EQ(p.textOn, c.textOn) << c.ms << " ms";
    EXPECT_EQ(p.cursorOn, c.cursorOn) << c.ms << " ms";
  }
  // The next change comes 8 frames after the last one.
  int64_t first = NextBlinkChangeNs(0);
  EXPECT_NEAR(static_cast<double>(first), 8 * 800 * 449 / 25.175e6 * 1e9, 2.0);
  EXPECT_FALSE(BlinkPhaseAt(first - 1) == BlinkPhaseAt(first));
  int64_t second = NextBlinkChangeNs(first);
  EXPECT_GT(second, first);
  EXPECT_FALSE(BlinkPhaseAt(second - 1) == BlinkPhaseAt(second));
  EXPECT_EQ(NextBlinkChangeNs(first - 1), first);
}

TEST(Raster, CursorOnScanLines13And14) {
  Frame f = BlankFrame();
  Put(f, 12, 33, 'A', 0x1E);
  f.cursorRow = 12;
  f.cursorColumn = 33;
  f.cursorVisible = true;
  RgbImage on = RasterizeFrame(f, BlinkPhase{.textOn = true, .cursorOn = true});
  std::vector<std::string> lines = CellLines(on, 12, 33, 0xFFFF55, 0x0000AA);
  for (int line = 0; line < kCellHeight; ++line) {
    bool cursorLine = line == 13 || line == 14;
    if (cursorLine) {
      EXPECT_EQ(lines[static_cast<size_t>(line)], "#########") << line;
    } else if (line >= 12) {
      EXPECT_EQ(lines[static_cast<size_t>(line)], ".........") << line;
    }
  }
  EXPECT_EQ(lines[7], "#######..");
  // Blinking off, hidden, or on a blinking cell in its off phase.
  RgbImage off = RasterizeFrame(f, BlinkPhase{.textOn = true, .cursorOn = false});
  EXPECT_EQ(CellLine(off, 12, 33, 13, 0xFFFF55, 0x0000AA), ".........");
  Frame hidden = f;
  hidden.cursorVisible = false;
  EXPECT_EQ(CellLine(RasterizeFrame(hidden, BlinkPhase{}), 12, 33, 14, 0xFFFF55, 0x0000AA), ".........");
  Frame blinking = f;
  Put(blinking, 12, 33, 'A', 0x9E);
  RgbImage blinkOff = RasterizeFrame(blinking, BlinkPhase{.textOn = false, .cursorOn = true});
  EXPECT_EQ(CellLine(blinkOff, 12, 33, 7, 0xFFFF55, 0x0000AA), ".........");
  EXPECT_EQ(CellLine(blinkOff, 12, 33, 13, 0xFFFF55, 0x0000AA), "#########");
  // A cursor outside the page is not drawn anywhere.
  for (auto [row, column] : {std::pair{0, 1}, std::pair{26, 1}, std::pair{1, 0}, std::pair{1, 81}, std::pair{-7, 99}}) {
    Frame outside = BlankFrame();
    outside.cursorVisible = true;
    outside.cursorRow = row;
    outside.cursorColumn = column;
    EXPECT_EQ(RasterizeFrame(outside, BlinkPhase{}).rgb, RasterizeFrame(BlankFrame(), BlinkPhase{}).rgb)
        << row << "," << column;
  }
}

TEST(Raster, MousePointerInvertsTheColoursOfItsCell) {
  Frame f = BlankFrame();
  Put(f, 7, 21, 'A', 0x1E);
  f.mouseVisible = true;
  f.mouseX = 20 * 8 + 5;  // inside the cell: the driver's unit is an eighth of it
  f.mouseY = 6 * 8 + 3;
  RgbImage image = RasterizeFrame(f, BlinkPhase{});
  // 1Eh XOR 77h = 69h: light blue on brown, the character kept.
  EXPECT_EQ(CellLine(image, 7, 21, 7, 0x5555FF, 0xAA5500), "#######..");
  EXPECT_EQ(CellLine(image, 7, 21, 0, 0x5555FF, 0xAA5500), ".........");
  // The cells beside it are untouched.
  EXPECT_EQ(CellLine(image, 7, 20, 7, 0xAAAAAA, 0x000000), ".........");
  // A blank in 07h becomes a blank in 70h; blink and intensity bits stay.
  Frame g = BlankFrame();
  g.mouseVisible = true;
  Put(g, 1, 1, 'A', 0x8F);
  RgbImage blinkOff = RasterizeFrame(g, BlinkPhase{.textOn = false, .cursorOn = true});
  EXPECT_EQ(CellLine(blinkOff, 1, 1, 7, 0xFFFFFF, 0xAAAAAA), ".........");  // 8Fh ^ 77h = F8h: blinking, grey back
  EXPECT_EQ(CellLine(RasterizeFrame(g, BlinkPhase{}), 1, 1, 7, 0x555555, 0xAAAAAA), "#######..");
  // Positions beyond the page are taken to its last cell; hidden draws nothing.
  Frame far = BlankFrame();
  far.mouseVisible = true;
  far.mouseX = 100000;
  far.mouseY = 100000;
  EXPECT_EQ(RasterizeFrame(far, BlinkPhase{}).Pixel(719, 399), 0xAAAAAAu);
  far.mouseX = -50;
  far.mouseY = -50;
  EXPECT_EQ(RasterizeFrame(far, BlinkPhase{}).Pixel(0, 0), 0xAAAAAAu);
  f.mouseVisible = false;
  EXPECT_EQ(CellLine(RasterizeFrame(f, BlinkPhase{}), 7, 21, 7, 0xFFFF55, 0x0000AA), "#######..");
}

TEST(Raster, MonochromeAttributes) {
  struct Case {
    uint8_t attribute;
    uint32_t fg;
    uint32_t bg;
    const char* bar;        // line 7 of A
    const char* line13;     // the underline line
    const char* barBlinkOff;
  };
  const char* A = "#######..";
  const char* blank = ".........";
  const char* full = "#########";
  const Case cases[] = {
      {0x07, 0xAAAAAA, 0x000000, A, blank, A},
      {0x0F, 0xFFFFFF, 0x000000, A, blank, A},
      {0x70, 0x000000, 0xAAAAAA, A, blank, A},
      {0x01, 0xAAAAAA, 0x000000, A, full, A},
      {0x09, 0xFFFFFF, 0x000000, A, full, A},
      {0x1E, 0xFFFFFF, 0x000000, A, blank, A},  // any other attribute: normal or bright on black
      {0x87, 0xAAAAAA, 0x000000, A, blank, blank},
      {0xF0, 0x000000, 0xAAAAAA, A, blank, blank},
  };
  for (const Case& c : cases) {
    Frame f = BlankFrame();
    f.mono = true;
    Put(f, 2, 2, 'A', c.attribute);
    RgbImage on = RasterizeFrame(f, BlinkPhase{});
    RgbImage off = RasterizeFrame(f, BlinkPhase{.textOn = false, .cursorOn = true});
    SCOPED_TRACE(::testing::Message() << "attribute " << std::hex << int(c.attribute));
    EXPECT_EQ(CellLine(on, 2, 2, 7, c.fg, c.bg), c.bar);
    EXPECT_EQ(CellLine(on, 2, 2, 13, c.fg, c.bg), c.line13);
    EXPECT_EQ(CellLine(on, 2, 2, 0, c.fg, c.bg), blank);
    EXPECT_EQ(CellLine(off, 2, 2, 7, c.fg, c.bg), c.barBlinkOff);
  }
  // 00h, 08h, 80h and 88h show nothing at all.
  for (uint8_t attribute : {0x00, 0x08, 0x80, 0x88}) {
    Frame f = BlankFrame();
    f.mono = true;
    Put(f, 2, 2, 0xDB, attribute);
    RgbImage image = RasterizeFrame(f, BlinkPhase{});
    for (int line = 0; line < kCellHeight; ++line)
      EXPECT_EQ(CellLine(image, 2, 2, line, 0xFFFFFF, 0x000000), blank) << std::hex << int(attribute);
  }
  // No overscan colour on a monochrome display.
  Frame f = BlankFrame();
  f.mono = true;
  f.border = 4;
  EXPECT_EQ(BorderColor(f), 0x000000u);
  EXPECT_EQ(RasterizePicture(f, BlinkPhase{}).Pixel(0, 0), 0x000000u);
}

TEST(Raster, PictureHasTheBorderColourAroundThePage) {
  Frame f = BlankFrame();
  f.border = 6;
  for (int i = 0; i < kFrameCells; ++i) f.cells[static_cast<size_t>(i)] = Cell(static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 13));
  BlinkPhase phase{.textOn = false, .cursorOn = true};
  RgbImage page = RasterizeFrame(f, phase);
  RgbImage picture = RasterizePicture(f, phase);
  EXPECT_EQ(BorderColor(f), 0xAA5500u);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      bool inPage = x >= 36 && x < 36 + 720 && y >= 20 && y < 20 + 400;
      uint32_t want = inPage ? page.Pixel(x - 36, y - 20) : 0xAA5500u;
      ASSERT_EQ(picture.Pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(Raster, FrameBlinks) {
  Frame f = BlankFrame();
  EXPECT_FALSE(FrameBlinks(f));
  Frame cursor = f;
  cursor.cursorVisible = true;
  EXPECT_TRUE(FrameBlinks(cursor));
  cursor.cursorRow = 30;
  EXPECT_FALSE(FrameBlinks(cursor));
  EXPECT_FALSE(FrameShowsCursor(cursor));
  cursor.cursorRow = 25;
  EXPECT_TRUE(FrameShowsCursor(cursor));
  EXPECT_FALSE(FrameHasBlinkingText(cursor));
  Frame blink = f;
  Put(blink, 25, 80, 'x', 0x87);
  EXPECT_TRUE(FrameBlinks(blink));
  EXPECT_TRUE(FrameHasBlinkingText(blink));
  EXPECT_FALSE(FrameShowsCursor(blink));
}

TEST(Raster, ShakenStartAddressShowsTheMemoryAfterThePage) {
  Machine m = MakeTestMachine();
  m.console.cursorVisible = false;
  for (int i = 0; i < kVideoCells; ++i) m.video[static_cast<size_t>(i)] = MakeCell(static_cast<uint8_t>(i * 5 + 1), static_cast<uint8_t>(i * 3));
  Frame still = CaptureFrame(m);
  m.crtStart = 80;
  Frame shaken = CaptureFrame(m);
  RgbImage a = RasterizeFrame(still, BlinkPhase{});
  RgbImage b = RasterizeFrame(shaken, BlinkPhase{});
  // The picture moved up one row: row 1 now shows what row 2 showed.
  for (int y = 0; y < 24 * kCellHeight; ++y)
    for (int x = 0; x < kRasterWidth; ++x) ASSERT_EQ(b.Pixel(x, y), a.Pixel(x, y + kCellHeight)) << x << "," << y;
  // The bottom row is video memory cells 2000-2079, beyond the page.
  Frame expected;
  for (int c = 0; c < kFrameColumns; ++c) expected.cells[static_cast<size_t>(24 * kFrameColumns + c)] = m.video[static_cast<size_t>(2000 + c)];
  RgbImage e = RasterizeFrame(expected, BlinkPhase{});
  for (int y = 24 * kCellHeight; y < kRasterHeight; ++y)
    for (int x = 0; x < kRasterWidth; ++x) ASSERT_EQ(b.Pixel(x, y), e.Pixel(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace textshow
