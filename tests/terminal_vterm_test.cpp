// The renderer's bytes played into a real terminal emulator (libvterm):
// after a whole frame and after each of a run of changed frames, the
// emulator's screen must hold exactly the picture of the frame, glyph by
// glyph and colour by colour, in each colour tier.
#include <gtest/gtest.h>

#ifdef TEXTSHOW_HAVE_VTERM

#include <vterm.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "app/cli.h"
#include "base/cp437.h"
#include "frontends/terminal_colors.h"
#include "frontends/terminal_render.h"
#include "test_support.h"

namespace textshow {
namespace {

struct VTermDeleter {
  void operator()(VTerm* vt) const { vterm_free(vt); }
};

// A libvterm terminal of the given size, taken the way the frontend takes
// a terminal.
struct Emulator {
  std::unique_ptr<VTerm, VTermDeleter> vt;
  VTermScreen* screen = nullptr;
  int width, height;

  Emulator(int w, int h) : width(w), height(h) {
    vt.reset(vterm_new(h, w));
    vterm_set_utf8(vt.get(), 1);
    screen = vterm_obtain_screen(vt.get());
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    Feed(TakeTerminalSequence(true));
  }
  void Feed(const std::string& bytes) { vterm_input_write(vt.get(), bytes.data(), bytes.size()); }
  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{row, column}, &c);
    return c;
  }
};

// Whether the emulator's colour is the VGA colour as the tier sends it.
bool SameColour(const VTermColor& got, uint8_t vga, ColorTier tier) {
  switch (tier) {
    case ColorTier::TrueColor: {
      Rgb want = VgaRgb(vga);
      return VTERM_COLOR_IS_RGB(&got) && got.rgb.red == want.r && got.rgb.green == want.g && got.rgb.blue == want.b;
    }
    case ColorTier::Palette256:
      return VTERM_COLOR_IS_INDEXED(&got) && got.indexed.idx == VgaTo256(vga);
    case ColorTier::Ansi16:
      return VTERM_COLOR_IS_INDEXED(&got) && got.indexed.idx == VgaToAnsi(vga) + ((vga & 8) ? 8 : 0);
  }
  return false;
}

// Compares the whole emulator screen with the picture the renderer meant.
void ExpectScreenShows(const Emulator& e, const TermScreen& want, ColorTier tier) {
  ASSERT_EQ(want.width, e.width);
  ASSERT_EQ(want.height, e.height);
  int mismatches = 0;
  for (int row = 0; row < e.height && mismatches < 5; ++row) {
    for (int column = 0; column < e.width && mismatches < 5; ++column) {
      const TermCell& w = want.cells[static_cast<size_t>(row * want.width + column)];
      VTermScreenCell got = e.Cell(row, column);
      char32_t glyph = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
      bool ok = glyph == w.glyph && SameColour(got.bg, w.bg, tier) && (got.attrs.underline != 0) == w.underline &&
                (w.fg == kAnyColor || SameColour(got.fg, w.fg, tier));
      if (!ok) {
        ++mismatches;
        ADD_FAILURE() << "cell " << row << "," << column << ": want U+" << std::hex << static_cast<uint32_t>(w.glyph)
                      << " fg " << std::dec << int(w.fg) << " bg " << int(w.bg) << " ul " << w.underline
                      << ", got U+" << std::hex << got.chars[0] << std::dec << " ul " << int(got.attrs.underline);
      }
    }
  }
  if (want.cursorVisible) {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(e.vt.get()), &pos);
    EXPECT_EQ(pos.row, want.cursorRow);
    EXPECT_EQ(pos.col, want.cursorColumn);
  }
}

Frame Patterned(bool mono) {
  Frame f;
  f.mono = mono;
  for (int i = 0; i < kFrameCells; ++i)
    f.cells[static_cast<size_t>(i)] = static_cast<uint16_t>((i & 0xFF) | (((i / 3 * 37) & 0xFF) << 8));
  f.border = 3;
  return f;
}

TEST(TerminalVterm, FramesAndChangesShowExactly) {
  struct Case {
    ColorTier tier;
    int width, height;
    bool mono;
    bool plain;  // line feeds and carriage returns serve as moves
  };
  const Case cases[] = {
      {ColorTier::TrueColor, 80, 25, false, false},  {ColorTier::Palette256, 80, 25, false, true},
      {ColorTier::Ansi16, 80, 25, false, false},     {ColorTier::TrueColor, 100, 30, false, true},
      {ColorTier::Palette256, 97, 28, false, false}, {ColorTier::Ansi16, 100, 30, true, true},
      {ColorTier::TrueColor, 81, 26, true, false},   {ColorTier::TrueColor, 80, 25, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.tier)) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height) + (c.mono ? " mono" : "") + (c.plain ? " plain" : ""));
    Emulator e(c.width, c.height);
    TermRenderState st;
    st.plainControls = c.plain;
    Frame f = Patterned(c.mono);
    bool blink = true;
    e.Feed(RenderFrame(st, f, c.width, c.height, blink, c.tier));
    ExpectScreenShows(e, ComposeScreen(f, c.width, c.height, blink), c.tier);

    // A run of changed frames: scattered cells, whole runs of a row,
    // striped columns, the blink phase, the pointer and the cursor moving.
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
      int changes = static_cast<int>(rng() % 60);
      for (int k = 0; k < changes; ++k) {
        size_t at = rng() % kFrameCells;
        f.cells[at] = static_cast<uint16_t>(rng() & 0xFFFF);
      }
      if (round % 5 == 0) {
        int row = static_cast<int>(rng() % kFrameRows);
        uint16_t cell = static_cast<uint16_t>(rng() & 0xFFFF);
        for (int col = static_cast<int>(rng() % 40); col < kFrameColumns; col += 1 + static_cast<int>(rng() % 3))
          f.cells[static_cast<size_t>(row * kFrameColumns + col)] = cell;
      }
      if (round % 4 == 2) {
        // A column of cells striped in a few colours, as a wipe draws it.
        // Sometimes the last two columns, where the cursor's column is
        // lost after each glyph.
        int col = round % 8 == 2 ? kFrameColumns - 2 : static_cast<int>(rng() % (kFrameColumns - 1));
        uint16_t cells[3] = {static_cast<uint16_t>(rng() & 0x7FFF), static_cast<uint16_t>(rng() & 0x7FFF),
                             static_cast<uint16_t>(rng() & 0x7FFF)};
        for (int row = 0; row < kFrameRows; ++row)
          for (int k = 0; k < 2; ++k)
            f.cells[static_cast<size_t>(row * kFrameColumns + col + k)] = cells[(row + k) % 3];
      }
      if (round % 7 == 0) blink = !blink;
      f.mouseVisible = round % 3 != 0;
      f.mouseX = static_cast<int>(rng() % 640);
      f.mouseY = static_cast<int>(rng() % 200);
      f.cursorVisible = round % 4 == 1;
      f.cursorRow = 1 + static_cast<int>(rng() % 25);
      f.cursorColumn = 1 + static_cast<int>(rng() % 80);
      e.Feed(RenderFrame(st, f, c.width, c.height, blink, c.tier));
      ExpectScreenShows(e, ComposeScreen(f, c.width, c.height, blink), c.tier);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(TerminalVterm, NoticeAndBackAfterAResize) {
  for (ColorTier tier : {ColorTier::TrueColor, ColorTier::Ansi16}) {
    TermRenderState st;
    Frame f = Patterned(false);
    {
      Emulator small(60, 20);
      small.Feed(RenderFrame(st, f, 60, 20, true, tier));
      ExpectScreenShows(small, ComposeScreen(f, 60, 20, true), tier);
    }
    // The frontend forgets what a resized terminal shows and repaints.
    ForgetTerminal(st);
    Emulator large(90, 27);
    large.Feed(RenderFrame(st, f, 90, 27, true, tier));
    ExpectScreenShows(large, ComposeScreen(f, 90, 27, true), tier);
  }
}

// Frames that are the one before moved up or down within a band of rows
// (a slide, a push, rows rolling in a box): the renderer scrolls the band
// and draws only the rows that are new; after each frame the emulator
// shows exactly the frame, and the scrolling region is the whole screen
// again.
TEST(TerminalVterm, ScrolledBandsShowExactly) {
  struct Case {
    const char* name;
    int top, bottom;  // page rows of the band, 0-based
    int step;         // rows a frame moves: up > 0, down < 0
    int width, height;
    ColorTier tier;
  };
  const Case cases[] = {
      {"whole page up", 0, 24, 1, 80, 25, ColorTier::TrueColor},
      {"whole page down", 0, 24, -1, 80, 25, ColorTier::Palette256},
      {"whole page up by three, centred", 0, 24, 3, 100, 30, ColorTier::TrueColor},
      {"band up, centred", 4, 15, 1, 100, 30, ColorTier::Ansi16},
      {"band down by two", 6, 20, -2, 80, 25, ColorTier::TrueColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulator e(c.width, c.height);
    TermRenderState st;
    Frame f = Patterned(false);
    e.Feed(RenderFrame(st, f, c.width, c.height, true, c.tier));
    ExpectScreenShows(e, ComposeScreen(f, c.width, c.height, true), c.tier);
    int n = c.step > 0 ? c.step : -c.step;
    bool scrolled = false;
    for (int frame = 0; frame < 6; ++frame) {
      // The band moves; the rows it uncovers get new cells.
      Frame next = f;
      for (int r = c.top; r <= c.bottom; ++r) {
        int from = r + c.step;
        for (int col = 0; col < kFrameColumns; ++col) {
          size_t at = static_cast<size_t>(r * kFrameColumns + col);
          next.cells[at] = from >= c.top && from <= c.bottom
                               ? f.cells[static_cast<size_t>(from * kFrameColumns + col)]
                               : static_cast<uint16_t>(('A' + frame + col) % 128 | ((0x1E + r + frame) & 0x7F) << 8);
        }
      }
      f = next;
      std::string bytes = RenderFrame(st, f, c.width, c.height, true, c.tier);
      std::string scroll = "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + (c.step > 0 ? "S" : "T");
      scrolled = scrolled || bytes.find(scroll) != std::string::npos;
      e.Feed(bytes);
      ExpectScreenShows(e, ComposeScreen(f, c.width, c.height, true), c.tier);
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(scrolled) << "the band was never scrolled";
    // The scrolling region is the whole screen again: a line feed on the
    // last row scrolls the whole screen.
    VTermState* state = vterm_obtain_state(e.vt.get());
    e.Feed("\x1b[" + std::to_string(c.height) + ";1H\nX");
    VTermPos pos{};
    vterm_state_get_cursorpos(state, &pos);
    EXPECT_EQ(pos.row, c.height - 1);
    VTermScreenCell top = e.Cell(0, 0);
    TermScreen want = ComposeScreen(f, c.width, c.height, true);
    // Row 1 now shows what row 2 showed.
    EXPECT_EQ(top.chars[0] == 0 ? U' ' : static_cast<char32_t>(top.chars[0]), want.cells[static_cast<size_t>(c.width)].glyph);
  }
}

// A run of a row moving left or right by a few cells (a crawling line, a
// slide across) is shifted by the terminal (delete and insert character),
// and the cells beyond the run, on the page and in the margin, stay where
// they are.
TEST(TerminalVterm, ShiftedRowsShowExactly) {
  struct Case {
    const char* name;
    int row, left, right;  // page row and columns of the moving run, 0-based
    int step;              // cells a frame moves: left > 0, right < 0
    int width, height;
    ColorTier tier;
  };
  const Case cases[] = {
      {"crawl across the row", 12, 0, 79, 1, 80, 25, ColorTier::TrueColor},
      {"crawl in a window, centred", 20, 10, 69, 1, 100, 30, ColorTier::Palette256},
      {"two at a time to the right", 3, 5, 60, -2, 80, 25, ColorTier::Ansi16},
      {"to the right, centred", 24, 20, 79, -1, 90, 27, ColorTier::TrueColor},
      {"to the right up to the screen's edge", 7, 0, 79, -3, 80, 25, ColorTier::Palette256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Emulator e(c.width, c.height);
    TermRenderState st;
    Frame f = Patterned(false);
    e.Feed(RenderFrame(st, f, c.width, c.height, true, c.tier));
    ExpectScreenShows(e, ComposeScreen(f, c.width, c.height, true), c.tier);
    int n = c.step > 0 ? c.step : -c.step;
    bool shifted = false;
    for (int frame = 0; frame < 6; ++frame) {
      // The run moves; the cells it uncovers at its end get new characters.
      Frame next = f;
      for (int col = c.left; col <= c.right; ++col) {
        int from = col + c.step;
        size_t at = static_cast<size_t>(c.row * kFrameColumns + col);
        next.cells[at] = from >= c.left && from <= c.right
                             ? f.cells[static_cast<size_t>(c.row * kFrameColumns + from)]
                             : static_cast<uint16_t>(('a' + frame + col) % 128 | ((0x1A + frame) & 0x7F) << 8);
      }
      f = next;
      std::string bytes = RenderFrame(st, f, c.width, c.height, true, c.tier);
      std::string count = n == 1 ? std::string() : std::to_string(n);
      shifted = shifted || bytes.find("\x1b[" + count + "P") != std::string::npos ||
                bytes.find("\x1b[" + count + "@") != std::string::npos;
      e.Feed(bytes);
      ExpectScreenShows(e, ComposeScreen(f, c.width, c.height, true), c.tier);
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(shifted) << "the row was never shifted";
  }
}

// textshow screen show prints a screen once for the terminal: played into
// the emulator, every cell shows its glyph in its colours, in each tier.
TEST(TerminalVterm, ScreenShowPrintsEveryCellInItsColours) {
  testing::TempDir dir;
  std::string screen;
  for (int i = 0; i < 2000; ++i) {
    screen += static_cast<char>(0x20 + i % 0xDF);
    screen += static_cast<char>((i * 37 + i / 80) & 0x7F);
  }
  testing::WriteBytes(dir.path / "A.BIN", screen);
  for (ColorTier tier : {ColorTier::TrueColor, ColorTier::Palette256, ColorTier::Ansi16}) {
    const char* name = tier == ColorTier::TrueColor ? "truecolor" : tier == ColorTier::Palette256 ? "256" : "16";
    std::ostringstream out, err;
    ASSERT_EQ(RunTextshow({"screen", "show", "--colors", name, (dir.path / "A.BIN").string()}, out, err, false), 0)
        << name << ": " << err.str();
    // The terminal's line discipline turns each LF into CR LF.
    std::string bytes;
    for (char c : out.str()) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Emulator e(80, 26);
    e.Feed(bytes);
    int mismatches = 0;
    for (int i = 0; i < 2000 && mismatches < 5; ++i) {
      uint8_t ch = static_cast<uint8_t>(screen[static_cast<size_t>(2 * i)]);
      uint8_t attribute = static_cast<uint8_t>(screen[static_cast<size_t>(2 * i + 1)]);
      VTermScreenCell got = e.Cell(i / 80, i % 80);
      bool ok = static_cast<char32_t>(got.chars[0]) == Cp437ToUnicode(ch) &&
                SameColour(got.fg, attribute & 15, tier) && SameColour(got.bg, (attribute >> 4) & 7, tier);
      if (!ok) {
        ++mismatches;
        ADD_FAILURE() << name << ": cell " << i / 80 + 1 << "," << i % 80 + 1 << " shows U+" << std::hex
                      << got.chars[0] << ", the screen has U+" << static_cast<uint32_t>(Cp437ToUnicode(ch))
                      << " in attribute " << int(attribute);
      }
    }
  }
}

}  // namespace
}  // namespace textshow

#else

TEST(TerminalVterm, NeedsLibvterm) { GTEST_SKIP() << "built without libvterm (Debian package libvterm-dev)"; }

#endif
