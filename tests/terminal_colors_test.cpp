// The colour tiers: the exact VGA palette, the 256-colour mapping (never
// the themed 0-15), the ANSI numbering, and the choice of a tier.
#include <gtest/gtest.h>

#include "frontends/terminal_colors.h"

namespace textshow {
namespace {

// The colour helpers are checked at the byte and index level, without a renderer. AppendSgrColor
// adds bare SGR parameters to a string, its last argument choosing foreground or background, and
// its output is compared for each of the three tiers. VgaTo256 and Xterm256Rgb are checked against
// each other by colour distance, and DetectColorTier and ParseColorTier by tables of inputs and
// tiers. The tests share no state, so they can run in any order.
TEST(TerminalColors, TrueColorIsTheExactVgaPalette) {
  const char* expected[16] = {
      "0;0;0",       "0;0;170",    "0;170;0",    "0;170;170",  "170;0;0",    "170;0;170",
      "170;85;0",    "170;170;170", "85;85;85",  "85;85;255",  "85;255;85",  "85;255;255",
      "255;85;85",   "255;85;255", "255;255;85", "255;255;255",
  };
  for (int c = 0; c < 16; ++c) {
    std::string fg, bg;
    AppendSgrColor(fg, ColorTier::TrueColor, static_cast<uint8_t>(c), true);
    AppendSgrColor(bg, ColorTier::TrueColor, static_cast<uint8_t>(c), false);
    // Both strings start empty, so equality also proves that no ESC, separator or closing m is
    // added; the caller has to supply those.
    EXPECT_EQ(fg, std::string("38;2;") + expected[c]) << c;
    EXPECT_EQ(bg, std::string("48;2;") + expected[c]) << c;
  }
  EXPECT_EQ(VgaRgb(6), (Rgb{0xAA, 0x55, 0x00}));  // brown, not dark yellow
}

TEST(TerminalColors, Palette256NeverUsesTheThemedColours) {
  for (int c = 0; c < 16; ++c) {
    uint8_t index = VgaTo256(static_cast<uint8_t>(c));
    // Terminals let users retheme entries 0-15, so only 16-255 have dependable RGB values.
    EXPECT_GE(index, 16) << c;
    // Nearest: no entry of 16-255 is closer than the one chosen.
    Rgb want = VgaRgb(static_cast<uint8_t>(c));
    // The squared distance orders colours just as the true distance does, and stays in exact
    // integers.
    auto distance = [&](Rgb x) {
      int dr = x.r - want.r, dg = x.g - want.g, db = x.b - want.b;
      return dr * dr + dg * dg + db * db;
    };
    // The counter is an int because a uint8_t could never reach 256. LE lets an equally near entry
    // pass.
    for (int i = 16; i < 256; ++i)
      EXPECT_LE(distance(Xterm256Rgb(index)), distance(Xterm256Rgb(static_cast<uint8_t>(i)))) << c << " vs " << i;
    std::string fg;
    AppendSgrColor(fg, ColorTier::Palette256, static_cast<uint8_t>(c), true);
    EXPECT_EQ(fg, "38;5;" + std::to_string(index));
  }
  // Colour 7 is 170,170,170: ramp entry 248 is 168 in each channel, a distance of 3 * 4 = 12,
  // while the cube's nearest level, 175, gives 3 * 25 = 75. Colour 6 takes cube entry 16 + 36 * 3
  // + 6 * 1 = 130.
  struct Case {
    uint8_t vga, index;
  };
  // Black and white are exact cube corners; the greys come from the ramp.
  for (Case c : {Case{0, 16}, Case{1, 19}, Case{6, 130}, Case{7, 248}, Case{8, 240}, Case{14, 227}, Case{15, 231}})
    EXPECT_EQ(VgaTo256(c.vga), c.index) << int(c.vga);
  EXPECT_EQ(Xterm256Rgb(16), (Rgb{0, 0, 0}));
  EXPECT_EQ(Xterm256Rgb(231), (Rgb{255, 255, 255}));
  // The ramp is 8 + 10 * (index - 232), so its last entry is 8 + 230 = 238, and it holds neither
  // black nor white.
  EXPECT_EQ(Xterm256Rgb(232), (Rgb{8, 8, 8}));
  EXPECT_EQ(Xterm256Rgb(255), (Rgb{238, 238, 238}));
}

// VGA has blue in bit 0 and red in bit 2, ANSI the reverse, so 1 becomes 34 and 4 becomes 31.
// Bright colours take the 90 and 100 ranges: 12 is bright 4, hence 91 and 101.
TEST(TerminalColors, SixteenColoursSwapRedAndBlue) {
  struct Case {
    uint8_t vga;
    const char* fg;
    const char* bg;
  };
  const Case cases[] = {
      {0, "30", "40"}, {1, "34", "44"}, {2, "32", "42"},  {3, "36", "46"},  {4, "31", "41"},  {6, "33", "43"},
      {7, "37", "47"}, {8, "90", "100"}, {9, "94", "104"}, {12, "91", "101"}, {14, "93", "103"}, {15, "97", "107"},
  };
  for (const Case& c : cases) {
    std::string fg, bg;
    AppendSgrColor(fg, ColorTier::Ansi16, c.vga, true);
    AppendSgrColor(bg, ColorTier::Ansi16, c.vga, false);
    EXPECT_EQ(fg, c.fg) << int(c.vga);
    EXPECT_EQ(bg, c.bg) << int(c.vga);
  }
}

TEST(TerminalColors, TierFromTheEnvironment) {
  struct Case {
    const char* name;
    ColorEnvironment env;
    ColorTier tier;
  };
  // The environment fields are COLORTERM, TERM, the terminfo RGB flag and the terminfo colour
  // count, with -1 for an unknown count. The rows also fix precedence: a truecolor COLORTERM beats
  // a count of 8, the RGB flag beats a count of 256, and an unrecognised COLORTERM leaves the
  // decision to the others.
  const Case cases[] = {
      {"COLORTERM truecolor", {"truecolor", "xterm", false, 8}, ColorTier::TrueColor},
      {"COLORTERM 24bit", {"24bit", "screen", false, 8}, ColorTier::TrueColor},
      {"COLORTERM in capitals", {"TrueColor", "", false, -1}, ColorTier::TrueColor},
      {"terminfo RGB", {"", "xterm-256color", true, 256}, ColorTier::TrueColor},
      {"a -direct entry", {"", "xterm-direct", false, -1}, ColorTier::TrueColor},
      {"kitty", {"", "xterm-kitty", false, -1}, ColorTier::TrueColor},
      {"alacritty", {"", "alacritty", false, -1}, ColorTier::TrueColor},
      {"foot", {"", "foot", false, -1}, ColorTier::TrueColor},
      {"256color name", {"", "tmux-256color", false, -1}, ColorTier::Palette256},
      {"terminfo 256 colours", {"", "someterm", false, 256}, ColorTier::Palette256},
      {"COLORTERM other", {"yes", "xterm-256color", false, 256}, ColorTier::Palette256},
      {"plain xterm", {"", "xterm", false, 8}, ColorTier::Ansi16},
      {"linux console", {"", "linux", false, 8}, ColorTier::Ansi16},
      {"nothing known", {"", "", false, -1}, ColorTier::Ansi16},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectColorTier(c.env), c.tier) << c.name;
}

TEST(TerminalColors, ParseTierNames) {
  EXPECT_EQ(ParseColorTier("truecolor"), ColorTier::TrueColor);
  EXPECT_EQ(ParseColorTier("256"), ColorTier::Palette256);
  EXPECT_EQ(ParseColorTier("16"), ColorTier::Ansi16);
  EXPECT_FALSE(ParseColorTier(""));
  EXPECT_FALSE(ParseColorTier("8"));
  // Names given to the parser are case-sensitive, unlike the COLORTERM value above.
  EXPECT_FALSE(ParseColorTier("TrueColor"));
}

}  // namespace
}  // namespace textshow
