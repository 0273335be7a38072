// The colour tiers: the VGA palette, its nearest 256-colour entries, the
// ANSI numbering, and the choice of a tier from the environment.
#include "frontends/terminal_colors.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace textshow {

namespace {

// Turns VGA colours into SGR colour parameters and picks the form a terminal can show.
// CurrentColorEnvironment collects two variables and, where built in, terminfo facts;
// DetectColorTier ranks them into a tier. AppendSgrColor then writes a colour from this palette
// directly, through a table of nearest 256-colour entries, or as an ANSI number. Index bits 0 to 3
// are blue, green, red and bright; entry 6 breaks the pattern with half green, which makes brown.
constexpr Rgb kVgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The first step is 95 and the later ones 40, so the nearest level can't be found by plain
// division.
constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view s, std::string_view suffix) {
  // The size test must come first, or the subtraction would wrap and substr would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Terminals that draw 24-bit colour whatever their terminfo entry says.
bool KnownTrueColorTerm(const std::string& term) {
  if (EndsWith(term, "-direct") || term.find("truecolor") != std::string::npos ||
      term.find("24bit") != std::string::npos)
    return true;
  static constexpr std::string_view kPrefixes[] = {"xterm-kitty", "kitty",  "alacritty", "wezterm",
                                                   "foot",        "contour", "xterm-ghostty", "ghostty",
                                                   "iterm2",      "mintty",  "rio"};
  for (std::string_view p : kPrefixes)
    if (StartsWith(term, p)) return true;
  return false;
}

// Squared distance is enough for comparing; channels promote to int, so negative differences are
// fine.
int Distance(Rgb a, Rgb b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

std::array<uint8_t, 16> Nearest256Table() {
  std::array<uint8_t, 16> table{};
  for (int c = 0; c < 16; ++c) {
    int best = 16;
    int bestDistance = Distance(kVgaPalette[c], Xterm256Rgb(16));
    for (int i = 17; i < 256; ++i) {
      int d = Distance(kVgaPalette[c], Xterm256Rgb(static_cast<uint8_t>(i)));
      // A tie keeps the lower index. Colour 6 (170, 85, 0) ends at 130, which is (175, 95, 0), at
      // distance 25 + 100 = 125.
      if (d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    table[c] = static_cast<uint8_t>(best);
  }
  return table;
}

// Taking int makes a uint8_t channel come out as digits, not as a raw character.
void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

}  // namespace

std::optional<ColorTier> ParseColorTier(std::string_view name) {
  if (name == "truecolor") return ColorTier::TrueColor;
  if (name == "256") return ColorTier::Palette256;
  if (name == "16") return ColorTier::Ansi16;
  return std::nullopt;
}

ColorTier DetectColorTier(const ColorEnvironment& env) {
  std::string colorterm = Lower(env.colorterm);
  std::string term = Lower(env.term);
  if (colorterm == "truecolor" || colorterm == "24bit") return ColorTier::TrueColor;
  if (env.terminfoRgb || KnownTrueColorTerm(term)) return ColorTier::TrueColor;
  // An unknown count of -1 fails the first test, so the name in TERM can still decide.
  if (env.terminfoColors >= 256 || term.find("256color") != std::string::npos) return ColorTier::Palette256;
  return ColorTier::Ansi16;
}

Rgb VgaRgb(uint8_t color) { return kVgaPalette[color & 15]; }

Rgb Xterm256Rgb(uint8_t index) {
  // Swaps bits 0 and 2 and keeps the others: ANSI 9 becomes VGA 12.
  if (index < 16) return kVgaPalette[(index & 8) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2)];
  if (index < 232) {
    // Index 130 gives 114, hence levels 3, 1, 0.
    int i = index - 16;
    return Rgb{kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]};
  }
  uint8_t level = static_cast<uint8_t>(8 + 10 * (index - 232));
  return Rgb{level, level, level};
}

uint8_t VgaTo256(uint8_t color) {
  // Built once, on the first call.
  static const std::array<uint8_t, 16> table = Nearest256Table();
  return table[color & 15];
}

// Brightness is dropped: 4 and 12 both give 1, so the caller must carry bit 3 itself.
uint8_t VgaToAnsi(uint8_t color) {
  // VGA has blue as bit 0 and red as bit 2; ANSI the other way round.
  return static_cast<uint8_t>(((color & 1) << 2) | (color & 2) | ((color & 4) >> 2));
}

void AppendSgrColor(std::string& out, ColorTier tier, uint8_t color, bool foreground) {
  color &= 15;
  switch (tier) {
    case ColorTier::TrueColor: {
      Rgb c = VgaRgb(color);
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(out, c.r);
      out += ';';
      AppendNumber(out, c.g);
      out += ';';
      AppendNumber(out, c.b);
      return;
    }
    case ColorTier::Palette256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(out, VgaTo256(color));
      return;
    case ColorTier::Ansi16: {
      bool bright = (color & 8) != 0;
      // Foreground 12 gives 90 + 1 = 91; background 6 gives 40 + 3 = 43.
      int base = foreground ? (bright ? 90 : 30) : (bright ? 100 : 40);
      AppendNumber(out, base + VgaToAnsi(color));
      return;
    }
  }
}

}  // namespace textshow

// The terminfo query comes last: <term.h> defines macros (columns, lines,
// ...) that would clash with ordinary names above.
#ifdef TEXTSHOW_HAVE_TINFO
#include <term.h>
#include <unistd.h>
#endif

namespace textshow {

ColorEnvironment CurrentColorEnvironment() {
  ColorEnvironment env;
  if (const char* v = std::getenv("COLORTERM")) env.colorterm = v;
  if (const char* v = std::getenv("TERM")) env.term = v;
#ifdef TEXTSHOW_HAVE_TINFO
  if (!env.term.empty()) {
    TERMINAL* previous = cur_term;
    int status = 0;
    // With a status pointer, setupterm returns an error instead of ending the program.
    if (setupterm(env.term.c_str(), STDOUT_FILENO, &status) == 0) {
      // tigetflag gives -1 for a name that is not a boolean capability, hence the test above zero.
      env.terminfoRgb = tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
      env.terminfoColors = tigetnum("colors");
      TERMINAL* made = cur_term;
      // The previous terminal goes back first, so cur_term never points at the freed entry.
      set_curterm(previous);
      del_curterm(made);
    }
  }
#endif
  return env;
}

}  // namespace textshow
