// The colour tiers of the terminal frontend: how a VGA colour (0-15, blue
// as bit 0) becomes an SGR colour in a terminal with 24-bit colour, with the
// 256-colour palette, or with 16 colours only; and how the tier is chosen
// from the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textshow {

enum class ColorTier : uint8_t {
  TrueColor,   // exact VGA palette as 24-bit SGR
  Palette256,  // the nearest colour of the 6x6x6 cube or the grey ramp (16-255)
  Ansi16,      // the eight ANSI colours and their bright forms
};

// "truecolor", "256" or "16" (the --colors values); nothing for anything else.
std::optional<ColorTier> ParseColorTier(std::string_view name);

// What the environment says about the terminal's colours.
struct ColorEnvironment {
  std::string colorterm;      // $COLORTERM
  std::string term;           // $TERM
  bool terminfoRgb = false;   // the terminfo entry has RGB or Tc
  int terminfoColors = -1;    // its colors number, -1 when unknown
};

// 24-bit colour when COLORTERM says truecolor or 24bit, when terminfo has
// RGB or Tc, or when TERM names a terminal known to have it (a "-direct"
// entry, kitty, alacritty, foot, ...); the 256-colour palette when TERM or
// terminfo says 256 colours; 16 colours otherwise.
ColorTier DetectColorTier(const ColorEnvironment& env);

// The environment of this process: $COLORTERM, $TERM and, where the program
// is built with terminfo, the terminal's terminfo entry.
ColorEnvironment CurrentColorEnvironment();

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// The VGA palette: 0 000000 ... 6 AA5500 (brown) ... 15 FFFFFF.
Rgb VgaRgb(uint8_t color);

// The colour of a 256-colour palette entry as xterm defines it (16-255);
// for the themed entries 0-15, the VGA colour of that ANSI number.
Rgb Xterm256Rgb(uint8_t index);

// The 256-colour palette entry (16-255, never the user-themed 0-15) nearest
// to the VGA colour.
uint8_t VgaTo256(uint8_t color);

// The ANSI colour number (0-7, red as bit 0) of a VGA colour, and whether it
// is one of the bright ones (8-15).
uint8_t VgaToAnsi(uint8_t color);

// Appends the SGR parameters (without ESC [ and m) that set the foreground
// or background to the VGA colour in the tier, e.g. "38;2;170;85;0",
// "48;5;130", "94".
void AppendSgrColor(std::string& out, ColorTier tier, uint8_t color, bool foreground);

}  // namespace textshow
