// The terminal renderer: the bytes of a whole frame and of small changes,
// SGR caching, cursor moves, centring, the notice, blink, the mouse
// pointer, the text cursor, monochrome looks, and that no control byte of
// a show reaches the terminal.
#include <gtest/gtest.h>

#include <string>

#include "base/cp437.h"
#include "frontends/raster.h"
#include "frontends/terminal_render.h"

namespace textshow {
namespace {

Frame BlankFrame() {
  Frame f;
  f.cells.fill(0x0720);  // spaces in light grey on black
  return f;
}

void Put(Frame& f, int row, int column, char ch, uint8_t attr) {
  f.cells[static_cast<size_t>((row - 1) * kFrameColumns + column - 1)] =
      static_cast<uint16_t>(static_cast<uint8_t>(ch) | (attr << 8));
}

std::string Sync(const std::string& body) { return "\x1b[?2026h" + body + "\x1b[?2026l"; }

const TermCell& At(const TermScreen& s, int row, int column) {  // 0-based
  return s.cells.at(static_cast<size_t>(row * s.width + column));
}

// A terminal that has been given the blank frame once.
TermRenderState AfterBlank(ColorTier tier = ColorTier::TrueColor, int width = 80, int height = 25) {
  TermRenderState st;
  RenderFrame(st, BlankFrame(), width, height, true, tier);
  return st;
}

TEST(TerminalRender, WholeBlankFrame) {
  TermRenderState st;
  std::string bytes = RenderFrame(st, BlankFrame(), 80, 25, true, ColorTier::TrueColor);
  // One SGR for the whole screen (blanks need only their background), a
  // move at the start of each row (autowrap is off), nothing else.
  std::string body = "\x1b[H\x1b[0;48;2;0;0;0m" + std::string(80, ' ');
  for (int row = 2; row <= 25; ++row) body += "\x1b[" + std::to_string(row) + "H" + std::string(80, ' ');
  EXPECT_EQ(bytes, Sync(body));
}

TEST(TerminalRender, OneChangedCell) {
  TermRenderState st = AfterBlank();
  Frame f = BlankFrame();
  Put(f, 3, 5, 'A', 0x1E);  // yellow on blue
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor),
            Sync("\x1b[3;5H\x1b[38;2;255;255;85;48;2;0;0;170mA"));
  // The same frame again: nothing to send, not even the synchronized-output
  // brackets.
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor), "");
}

TEST(TerminalRender, SgrCachedAndNeighboursNeedNoMove) {
  TermRenderState st = AfterBlank();
  Frame f = BlankFrame();
  Put(f, 3, 5, 'A', 0x1E);
  Put(f, 3, 6, 'B', 0x1E);  // same colours: no SGR
  Put(f, 3, 7, 'C', 0x1F);  // only the foreground changes
  Put(f, 3, 8, ' ', 0x14);  // a blank on the same background: no SGR at all
  Put(f, 3, 9, 'D', 0x4F);  // only the background changes
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor),
            Sync("\x1b[3;5H\x1b[38;2;255;255;85;48;2;0;0;170mAB\x1b[38;2;255;255;255mC \x1b[48;2;170;0;0mD"));
}

// A column of rows striped in two colours (as a wipe uncovers it) goes
// colour by colour: two SGRs in all instead of one per row; a row of mixed
// neighbours stays in reading order, which is shorter there.
TEST(TerminalRender, CellsGoColourByColourWhereThatIsShorter) {
  TermRenderState st = AfterBlank();
  st.plainControls = true;
  Frame f = BlankFrame();
  for (int row = 1; row <= 25; ++row) Put(f, row, 10, 'X', row % 2 ? 0x1E : 0x2F);
  // Down the column two rows at a time (two line feeds, a backspace over
  // the cell just written), then back up for the other colour.
  std::string striped = "\x1b[1;10H\x1b[38;2;255;255;85;48;2;0;0;170mX";
  for (int row = 3; row <= 25; row += 2) striped += "\n\n\bX";
  striped += "\x1b[2d\b\x1b[38;2;255;255;255;48;2;0;170;0mX";
  for (int row = 4; row <= 25; row += 2) striped += "\n\n\bX";
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor), Sync(striped));

  TermRenderState mixed = AfterBlank(ColorTier::Ansi16);
  Frame g = BlankFrame();
  Put(g, 4, 1, 'a', 0x0E);
  Put(g, 4, 2, 'b', 0x0F);
  Put(g, 4, 3, 'c', 0x0E);
  EXPECT_EQ(RenderFrame(mixed, g, 80, 25, true, ColorTier::Ansi16), Sync("\x1b[4H\x1b[93ma\x1b[97mb\x1b[93mc"));
}

// From where the last glyph left the cursor to the next changed cell, the
// shortest way: rewriting a short gap, relative and absolute moves, and
// (where the terminal passes them on untranslated) line feeds and carriage
// returns.
TEST(TerminalRender, CursorTakesTheShortestWay) {
  struct Case {
    const char* name;
    bool plain;
    int row, column;  // 1-based: the next cell; the cursor stands at row 10, column 41
    const char* move;
  };
  const Case cases[] = {
      {"the very next cell", false, 10, 41, ""},
      {"one cell back", false, 10, 40, "\b"},
      {"three cells back", false, 10, 38, "\b\b\b"},
      {"far back", false, 10, 2, "\x1b[2G"},
      {"column 1, untranslated", true, 10, 1, "\r"},
      {"column 1", false, 10, 1, "\x1b[G"},
      {"two unchanged cells rewritten", false, 10, 43, "xx"},
      {"a forward gap", false, 10, 52, "\x1b[52G"},
      {"a short forward gap", false, 10, 50, "\x1b[9C"},
      {"the next row", false, 11, 41, "\x1b[B"},
      {"the next row, untranslated", true, 11, 41, "\n"},
      {"down a column", true, 11, 40, "\n\b"},
      {"three rows down", true, 13, 41, "\n\n\n"},
      {"a row up", false, 9, 40, "\x1b[A\b"},
      {"two rows up", false, 8, 41, "\x1b[8d"},
      {"to row 1", false, 1, 41, "\x1b[d"},
      {"elsewhere", false, 24, 3, "\x1b[24;3H"},
  };
  for (const Case& c : cases) {
    Frame f = BlankFrame();
    for (int column = 30; column <= 79; ++column) Put(f, 10, column, 'x', 0x07);
    TermRenderState st = AfterBlank();
    st.plainControls = c.plain;
    RenderFrame(st, f, 80, 25, true, ColorTier::Ansi16);
    Put(f, 10, 40, 'y', 0x07);  // leaves the cursor at column 41
    RenderFrame(st, f, 80, 25, true, ColorTier::Ansi16);
    Put(f, c.row, c.column, 'z', 0x07);
    EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::Ansi16), Sync(std::string(c.move) + "z")) << c.name;
  }
}

TEST(TerminalRender, GapsRewrittenOrJumped) {
  TermRenderState st = AfterBlank();
  Frame f = BlankFrame();
  for (int c = 5; c <= 30; ++c) Put(f, 3, c, 'x', 0x1E);
  RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor);
  Put(f, 3, 5, 'A', 0x1E);
  Put(f, 3, 7, 'B', 0x1E);   // one unchanged cell between: rewritten (1 byte < a move)
  Put(f, 3, 20, 'C', 0x1E);  // twelve between: a move to the column
  Put(f, 4, 1, 'D', 0x1E);   // another row: an absolute move
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor), Sync("\x1b[5GAxB\x1b[20GC\x1b[4HD"));
}

TEST(TerminalRender, ColourTiersInTheBytes) {
  struct Case {
    ColorTier tier;
    std::string expected;
  };
  const Case cases[] = {
      {ColorTier::TrueColor, "\x1b[38;2;170;85;0;48;2;0;170;170mA"},
      {ColorTier::Palette256, "\x1b[38;5;130;48;5;37mA"},
      {ColorTier::Ansi16, "\x1b[33;46mA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tier));
    TermRenderState st = AfterBlank(c.tier);
    Frame f = BlankFrame();
    Put(f, 1, 2, 'A', 0x36);  // brown on cyan
    EXPECT_EQ(RenderFrame(st, f, 80, 25, true, c.tier), Sync("\x1b[1;2H" + c.expected));
  }
}

TEST(TerminalRender, CentredInTheBorderColour) {
  Frame f = BlankFrame();
  f.border = 4;
  Put(f, 1, 1, 'T', 0x07);
  Put(f, 25, 80, 'B', 0x07);
  TermScreen s = ComposeScreen(f, 100, 30, true);
  ScreenPlacement p = PlaceScreen(100, 30);
  EXPECT_TRUE(p.fits);
  EXPECT_EQ(p.top, 2);
  EXPECT_EQ(p.left, 10);
  EXPECT_EQ(At(s, 2, 10).glyph, U'T');
  EXPECT_EQ(At(s, 26, 89).glyph, U'B');
  for (auto [row, column] : {std::pair{0, 0}, {1, 50}, {2, 9}, {2, 90}, {27, 50}, {29, 99}}) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
    EXPECT_EQ(At(s, row, column).glyph, U' ');
    EXPECT_EQ(At(s, row, column).bg, 4);
  }
  // The page's own blanks keep their background.
  EXPECT_EQ(At(s, 3, 10).bg, 0);
  // A monochrome display has no overscan colour.
  f.mono = true;
  EXPECT_EQ(At(ComposeScreen(f, 100, 30, true), 0, 0).bg, 0);
  // In the bytes, page row 1, column 1 is terminal row 3, column 11.
  f.mono = false;
  TermRenderState st;
  RenderFrame(st, f, 100, 30, true, ColorTier::TrueColor);
  Put(f, 1, 1, 'U', 0x07);
  std::string bytes = RenderFrame(st, f, 100, 30, true, ColorTier::TrueColor);
  EXPECT_EQ(bytes.rfind("\x1b[?2026h\x1b[3;11H", 0), 0u) << bytes;
}

TEST(TerminalRender, SmallTerminalShowsANotice) {
  struct Case {
    int width, height;
  };
  for (Case c : {Case{79, 25}, Case{80, 24}, Case{40, 10}, Case{5, 1}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Frame f = BlankFrame();
    Put(f, 1, 1, 'Q', 0x1E);
    TermScreen s = ComposeScreen(f, c.width, c.height, true);
    ASSERT_EQ(s.cells.size(), static_cast<size_t>(c.width * c.height));
    std::string text;
    for (const TermCell& cell : s.cells) {
      EXPECT_NE(cell.glyph, U'Q');  // nothing of the page
      AppendUtf8(text, cell.glyph);
    }
    if (c.width >= 40 && c.height >= 2) {
      EXPECT_NE(text.find("80 \xC3\x97 25"), std::string::npos) << text;
      EXPECT_NE(text.find(std::to_string(c.width) + " \xC3\x97 " + std::to_string(c.height)), std::string::npos);
    }
    if (c.width >= 44 && c.height >= 3) {
      EXPECT_NE(text.find("--window"), std::string::npos) << text;
    }
    EXPECT_FALSE(s.cursorVisible);
    TermRenderState st;
    RenderScreen(st, s, ColorTier::TrueColor);  // must not read or write outside the grid
  }
  // Enlarged again: the page comes back, whole.
  TermRenderState st;
  Frame f = BlankFrame();
  Put(f, 1, 1, 'Q', 0x1E);
  RenderFrame(st, f, 70, 20, true, ColorTier::TrueColor);
  std::string bytes = RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor);
  EXPECT_NE(bytes.find("\x1b[H\x1b[38;2;255;255;85;48;2;0;0;170mQ"), std::string::npos);
}

TEST(TerminalRender, StatusLineBelowThePage) {
  struct Case {
    int width, height;
    int row;  // 0-based terminal row of the status line; -1: none
  };
  const Case cases[] = {{100, 30, 27}, {80, 26, 25}, {80, 25, -1}, {120, 27, 26}, {79, 30, -1}};
  Frame f = BlankFrame();
  Put(f, 25, 1, 'Z', 0x1E);
  const char label[] = ":PAGE \x10";
  std::copy(label, label + sizeof label - 1, f.label.begin());
  std::u32string text = StatusLineText(f, 65 * 1000000000LL);
  EXPECT_EQ(text.find(U":PAGE \u25BA"), 1u);
  EXPECT_NE(text.find(U"1:05"), std::u32string::npos);
  EXPECT_NE(text.find(U"Esc end"), std::u32string::npos);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(StatusLineShown(c.width, c.height), c.row >= 0);
    TermScreen s = ComposeScreen(f, c.width, c.height, true);
    TermScreen before = s;
    PutStatusLine(s, text);
    if (c.row < 0) {
      EXPECT_TRUE(s.cells == before.cells) << "nothing written";
      continue;
    }
    ScreenPlacement place = PlaceScreen(c.width, c.height);
    std::u32string row;
    for (int k = 0; k < c.width; ++k) row += s.cells[static_cast<size_t>(c.row * c.width + k)].glyph;
    EXPECT_EQ(row.find(U":PAGE"), static_cast<size_t>(place.left + 1));
    // The page's last row is untouched.
    EXPECT_EQ(s.cells[static_cast<size_t>((place.top + 24) * c.width + place.left)].glyph, U'Z');
  }
}

TEST(TerminalRender, BlinkPhases) {
  Frame f = BlankFrame();
  Put(f, 2, 2, 'X', 0x9E);  // blinking yellow on blue
  Put(f, 2, 3, ' ', 0x9E);  // a blinking blank looks the same in both phases
  TermScreen on = ComposeScreen(f, 80, 25, true);
  TermScreen off = ComposeScreen(f, 80, 25, false);
  EXPECT_EQ(At(on, 1, 1).glyph, U'X');
  EXPECT_EQ(At(on, 1, 1).fg, 14);
  EXPECT_EQ(At(off, 1, 1).glyph, U' ');
  EXPECT_EQ(At(off, 1, 1).bg, 1);
  EXPECT_EQ(At(on, 1, 2), At(off, 1, 2));
  EXPECT_TRUE(FrameTextBlinks(f));
  Put(f, 2, 2, 'X', 0x1E);
  EXPECT_FALSE(FrameTextBlinks(f));

  // A phase change rewrites only the blinking cell.
  Put(f, 2, 2, 'X', 0x9E);
  TermRenderState st = AfterBlank();
  RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor);
  // (The first frame wrote both cells of row 2, so the cursor stands two
  // cells right of the blinking one.)
  EXPECT_EQ(RenderFrame(st, f, 80, 25, false, ColorTier::TrueColor), Sync("\b\b "));
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor), Sync("\bX"));

  // Text blinks with the VGA's phase: 16 frames of 70.09 Hz on, 16 off.
  int64_t offAt = NextTextBlinkChangeNs(0);
  EXPECT_NEAR(static_cast<double>(offAt), 228.29e6, 0.01e6);
  EXPECT_TRUE(BlinkPhaseAt(offAt - 1).textOn);
  EXPECT_FALSE(BlinkPhaseAt(offAt).textOn);
  int64_t onAt = NextTextBlinkChangeNs(offAt);
  EXPECT_NEAR(static_cast<double>(onAt - offAt), 228.29e6, 0.01e6);
  EXPECT_TRUE(BlinkPhaseAt(onAt).textOn);
}

TEST(TerminalRender, MousePointerInvertsTheCell) {
  Frame f = BlankFrame();
  Put(f, 3, 4, 'M', 0x1E);
  f.mouseX = 3 * 8 + 5;  // anywhere inside the cell
  f.mouseY = 2 * 8 + 7;
  f.mouseVisible = true;
  TermScreen s = ComposeScreen(f, 80, 25, true);
  EXPECT_EQ(At(s, 2, 3), CellLook(static_cast<uint16_t>('M' | 0x6900), false, true));
  EXPECT_EQ(At(s, 2, 3).fg, 9);
  EXPECT_EQ(At(s, 2, 3).bg, 6);
  f.mouseVisible = false;
  EXPECT_EQ(At(ComposeScreen(f, 80, 25, true), 2, 3).fg, 14);
  // Far outside the page the pointer stays on the edge.
  f.mouseVisible = true;
  f.mouseX = 5000;
  f.mouseY = -40;
  Put(f, 1, 80, 'E', 0x07);
  EXPECT_EQ(At(ComposeScreen(f, 80, 25, true), 0, 79).bg, 7);
}

TEST(TerminalRender, TextCursor) {
  TermRenderState st = AfterBlank();
  Frame f = BlankFrame();
  f.cursorVisible = true;
  f.cursorRow = 10;
  f.cursorColumn = 20;
  // The PC's cursor: a blinking underline, set once.
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor), Sync("\x1b[10;20H\x1b[3 q\x1b[?25h"));
  EXPECT_TRUE(st.cursorStyled);
  // A change elsewhere: the cursor is hidden while drawing and comes back.
  Put(f, 1, 1, 'a', 0x07);
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor),
            Sync("\x1b[?25l\x1b[H\x1b[38;2;170;170;170ma\x1b[10;20H\x1b[?25h"));
  f.cursorVisible = false;
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor), Sync("\x1b[?25l"));
  // Centred: the cursor moves with the page.
  f.cursorVisible = true;
  TermScreen s = ComposeScreen(f, 100, 30, true);
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.cursorRow, 11);
  EXPECT_EQ(s.cursorColumn, 29);
}

TEST(TerminalRender, AfterForgettingEverythingIsRepainted) {
  TermRenderState st = AfterBlank();
  ForgetTerminal(st);
  std::string bytes = RenderFrame(st, BlankFrame(), 80, 25, true, ColorTier::TrueColor);
  // The cursor state is unknown: it is hidden explicitly; all rows again.
  EXPECT_EQ(bytes.rfind("\x1b[?2026h\x1b[?25l\x1b[H\x1b[0;", 0), 0u) << bytes.substr(0, 40);
  EXPECT_NE(bytes.find("\x1b[25H"), std::string::npos);
}

TEST(TerminalRender, MonochromeLooks) {
  struct Case {
    uint8_t attr;
    bool blank;  // nothing shows but the black background
    uint8_t fg;
    uint8_t bg;
    bool underline;
  };
  const Case cases[] = {
      {0x07, false, 7, 0, false},  {0x0F, false, 15, 0, false}, {0x01, false, 7, 0, true},
      {0x09, false, 15, 0, true},  {0x70, false, 0, 7, false},  {0x00, true, 0, 0, false},
      {0x08, true, 0, 0, false},   {0x80, true, 0, 0, false},   {0x88, true, 0, 0, false},
      {0x1E, false, 15, 0, false}, {0x47, false, 7, 0, false},  {0x17, false, 7, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    TermCell look = CellLook(static_cast<uint16_t>('W' | (c.attr << 8)), true, true);
    if (c.blank) {
      EXPECT_EQ(look.glyph, U' ');
      EXPECT_EQ(look.bg, 0);
      continue;
    }
    EXPECT_EQ(look.glyph, U'W');
    EXPECT_EQ(look.fg, c.fg);
    EXPECT_EQ(look.bg, c.bg);
    EXPECT_EQ(look.underline, c.underline);
  }
  // Blink on a monochrome display: the off phase shows only the background.
  TermCell off = CellLook(static_cast<uint16_t>('W' | (0x81 << 8)), true, false);
  EXPECT_EQ(off.glyph, U' ');
  EXPECT_FALSE(off.underline);
  // Underline reaches the terminal as SGR 4, and goes off with 24.
  TermRenderState st = AfterBlank();
  Frame f = BlankFrame();
  f.mono = true;
  Put(f, 1, 1, 'u', 0x01);
  Put(f, 1, 2, 'n', 0x07);
  EXPECT_EQ(RenderFrame(st, f, 80, 25, true, ColorTier::TrueColor),
            Sync("\x1b[H\x1b[38;2;170;170;170;4mu\x1b[24mn"));
}

// Walks the bytes: every ESC must open a complete CSI sequence, no other
// control byte may appear but the renderer's own cursor moves (backspace,
// and line feed and carriage return where the terminal takes them
// plainly), and the text must be valid UTF-8 without C1 controls.
void ExpectOnlyTextAndSequences(const std::string& bytes, bool plain) {
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      ASSERT_LT(i + 1, bytes.size());
      ASSERT_EQ(bytes[i + 1], '[') << "at " << i;
      size_t k = i + 2;
      while (k < bytes.size() && static_cast<unsigned char>(bytes[k]) >= 0x20 &&
             static_cast<unsigned char>(bytes[k]) <= 0x3F)
        ++k;
      while (k < bytes.size() && static_cast<unsigned char>(bytes[k]) >= 0x20 &&
             static_cast<unsigned char>(bytes[k]) <= 0x2F)
        ++k;
      ASSERT_LT(k, bytes.size());
      unsigned char f = static_cast<unsigned char>(bytes[k]);
      ASSERT_TRUE(f >= 0x40 && f <= 0x7E) << "at " << i;
      i = k + 1;
      continue;
    }
    if (b == '\b' || (plain && (b == '\n' || b == '\r'))) {
      ++i;
      continue;
    }
    ASSERT_GE(b, 0x20) << "control byte at " << i;
    ASSERT_NE(b, 0x7F) << "at " << i;
    size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    ASSERT_LE(i + length, bytes.size());
    char32_t cp = length == 1 ? b : b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < length; ++k) {
      unsigned char cont = static_cast<unsigned char>(bytes[i + k]);
      ASSERT_EQ(cont & 0xC0, 0x80) << "at " << i;
      cp = (cp << 6) | (cont & 0x3F);
    }
    ASSERT_FALSE(cp >= 0x80 && cp <= 0x9F) << "C1 control at " << i;
    i += length;
  }
}

TEST(TerminalRender, NoControlByteFromTheShowReachesTheTerminal) {
  for (ColorTier tier : {ColorTier::TrueColor, ColorTier::Palette256, ColorTier::Ansi16}) {
    for (int variant = 0; variant < 4; ++variant) {
      bool mono = variant % 2 != 0, plain = variant >= 2;
      SCOPED_TRACE(std::to_string(static_cast<int>(tier)) + (mono ? " mono" : " colour") + (plain ? " plain" : ""));
      Frame f;
      f.mono = mono;
      for (int i = 0; i < kFrameCells; ++i)
        f.cells[static_cast<size_t>(i)] = static_cast<uint16_t>((i & 0xFF) | (((i * 7) & 0xFF) << 8));
      f.cursorVisible = true;
      f.mouseVisible = true;
      f.border = 9;
      TermRenderState st;
      st.plainControls = plain;
      ExpectOnlyTextAndSequences(RenderFrame(st, f, 100, 30, true, tier), plain);
      ExpectOnlyTextAndSequences(RenderFrame(st, f, 100, 30, false, tier), plain);
    }
  }
}

TEST(TerminalRender, EveryCodePageGlyphIsPrintable) {
  for (int code = 0; code < 256; ++code) {
    char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(code));
    EXPECT_GE(cp, 0x20u) << code;
    EXPECT_NE(cp, 0x7Fu) << code;
    EXPECT_FALSE(cp >= 0x80 && cp <= 0x9F) << code;
  }
  EXPECT_EQ(CellLook(0x0700, false, true).glyph, U' ');  // code 0 is a blank
}

TEST(TerminalRender, MouseUnitsRelativeToThePage) {
  struct Case {
    int width, height, column, row, x, y;
  };
  const Case cases[] = {
      {80, 25, 1, 1, 0, 0},    {80, 25, 80, 25, 632, 192}, {100, 30, 11, 3, 0, 0},
      {100, 30, 90, 27, 632, 192}, {100, 30, 1, 1, -80, -16}, {100, 30, 51, 15, 320, 96},
  };
  for (const Case& c : cases) {
    MouseUnits m = TerminalCellToMouse(PlaceScreen(c.width, c.height), c.column, c.row);
    EXPECT_EQ(m.x, c.x) << c.width << "x" << c.height << " " << c.column << "," << c.row;
    EXPECT_EQ(m.y, c.y) << c.width << "x" << c.height << " " << c.column << "," << c.row;
  }
}

TEST(TerminalRender, TakeAndRestoreSequences) {
  std::string take = TakeTerminalSequence(true);
  for (const char* mode :
       {"\x1b[?1049h", "\x1b[>1u", "\x1b[r", "\x1b[?25l", "\x1b[?7l", "\x1b[?1000h", "\x1b[?1003h", "\x1b[?1006h"})
    EXPECT_NE(take.find(mode), std::string::npos) << mode + 1;
  EXPECT_EQ(TakeTerminalSequence(false).find("\x1b[?1000h"), std::string::npos);
  // The keyboard protocol goes on the alternate screen's own stack: pushed
  // after entering it, popped just before leaving it.
  EXPECT_LT(take.find("\x1b[?1049h"), take.find("\x1b[>1u"));
  for (bool styled : {false, true}) {
    std::string restore = RestoreTerminalSequence(styled);
    for (const char* mode : {"\x1b[?2026l", "\x1b[?1000l", "\x1b[?1003l", "\x1b[?1006l", "\x1b[0m", "\x1b[?7h",
                             "\x1b[?25h", "\x1b[<u", "\x1b[?1049l"})
      EXPECT_NE(restore.find(mode), std::string::npos) << mode + 1;
    EXPECT_EQ(restore.find("\x1b[0 q") != std::string::npos, styled);
    // The alternate screen is left last, so that everything before it acts
    // on the show's screen.
    EXPECT_EQ(restore.rfind("\x1b[?1049l"), restore.size() - 8);
    EXPECT_EQ(restore.rfind("\x1b[<u"), restore.size() - 12);
  }
}

}  // namespace
}  // namespace textshow
