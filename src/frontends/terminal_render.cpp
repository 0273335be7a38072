// The terminal renderer: frame to picture, picture difference to bytes.
#include "frontends/terminal_render.h"

#include <algorithm>
#include <utility>

#include "frontends/cp437.h"

namespace textshow {

namespace {

constexpr const char* kSyncBegin = "\x1b[?2026h";
constexpr const char* kSyncEnd = "\x1b[?2026l";
constexpr const char* kCursorHide = "\x1b[?25l";
constexpr const char* kCursorShow = "\x1b[?25h";
// The PC's text cursor: a blinking underline.
constexpr const char* kCursorUnderline = "\x1b[3 q";

bool IsBlankGlyph(char32_t g) { return g == U' '; }

// A blank cell shows only its background: its foreground is left free so
// that no SGR change is spent on it.
TermCell Normalized(TermCell c) {
  if (IsBlankGlyph(c.glyph) && !c.underline) c.fg = kAnyColor;
  return c;
}

int Digits(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

int Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

void AppendMove(std::string& out, int row, int column) {
  // 0-based in, 1-based on the wire; defaults left out.
  out += "\x1b[";
  if (row != 0 || column != 0) {
    out += std::to_string(row + 1);
    if (column != 0) {
      out += ';';
      out += std::to_string(column + 1);
    }
  }
  out += 'H';
}

bool SgrMatches(const TermRenderState& s, const TermCell& c) {
  return s.sgrKnown && (c.fg == kAnyColor || c.fg == s.fg) && c.bg == s.bg && c.underline == s.underline;
}

void AppendSgr(std::string& out, TermRenderState& s, const TermCell& c, ColorTier tier) {
  std::string params;
  if (!s.sgrKnown) {
    params = "0";
    s.sgrKnown = true;
    s.fg = -1;
    s.bg = -1;
    s.underline = false;
  }
  auto separate = [&params] {
    if (!params.empty()) params += ';';
  };
  if (c.fg != kAnyColor && c.fg != s.fg) {
    separate();
    AppendSgrColor(params, tier, c.fg, true);
    s.fg = c.fg;
  }
  if (c.bg != s.bg) {
    separate();
    AppendSgrColor(params, tier, c.bg, false);
    s.bg = c.bg;
  }
  if (c.underline != s.underline) {
    separate();
    params += c.underline ? "4" : "24";
    s.underline = c.underline;
  }
  if (!params.empty()) {
    out += "\x1b[";
    out += params;
    out += 'm';
  }
}

// Moves the terminal's cursor to (row, column) for the next glyph: nothing
// when it is there, the skipped cells rewritten when that is shorter than a
// move, else a forward move on the same row or an absolute move.
void MoveTo(std::string& out, TermRenderState& s, const TermScreen& next, int row, int column) {
  if (s.positionKnown && s.row == row && s.column == column) return;
  if (s.positionKnown && s.row == row && s.column < column) {
    int gap = column - s.column;
    int jumpCost = gap == 1 ? 3 : 3 + Digits(gap);
    int rewriteCost = 0;
    for (int c = s.column; c < column && rewriteCost <= jumpCost; ++c) {
      const TermCell& cell = next.cells[static_cast<size_t>(row * next.width + c)];
      if (!SgrMatches(s, cell)) {
        rewriteCost = jumpCost + 1;
        break;
      }
      rewriteCost += Utf8Length(cell.glyph);
    }
    if (rewriteCost <= jumpCost) {
      for (int c = s.column; c < column; ++c)
        AppendUtf8(out, next.cells[static_cast<size_t>(row * next.width + c)].glyph);
    } else if (gap == 1) {
      out += "\x1b[C";
    } else {
      out += "\x1b[";
      out += std::to_string(gap);
      out += 'C';
    }
    s.column = column;
    return;
  }
  AppendMove(out, row, column);
  s.positionKnown = true;
  s.row = row;
  s.column = column;
}

void PutNotice(TermScreen& screen) {
  std::string lines[2] = {"The show needs a terminal of 80 \xC3\x97 25 or more.",
                          "This one is " + std::to_string(screen.width) + " \xC3\x97 " +
                              std::to_string(screen.height) + ": please enlarge it."};
  int top = std::max(0, (screen.height - 2) / 2);
  for (int i = 0; i < 2 && top + i < screen.height; ++i) {
    // Decode the (ASCII and U+00D7) text into cells.
    std::vector<char32_t> glyphs;
    const std::string& t = lines[i];
    for (size_t k = 0; k < t.size(); ++k) {
      unsigned char b = static_cast<unsigned char>(t[k]);
      if (b == 0xC3 && k + 1 < t.size()) {
        glyphs.push_back(static_cast<char32_t>(((b & 0x1F) << 6) | (static_cast<unsigned char>(t[k + 1]) & 0x3F)));
        ++k;
      } else {
        glyphs.push_back(b);
      }
    }
    int count = std::min(static_cast<int>(glyphs.size()), screen.width);
    int left = std::max(0, (screen.width - count) / 2);
    for (int k = 0; k < count; ++k) {
      TermCell c{glyphs[static_cast<size_t>(k)], 7, 0, false};
      screen.cells[static_cast<size_t>((top + i) * screen.width + left + k)] = Normalized(c);
    }
  }
}

}  // namespace

ScreenPlacement PlaceScreen(int width, int height) {
  ScreenPlacement p;
  p.fits = width >= kFrameColumns && height >= kFrameRows;
  if (p.fits) {
    p.top = (height - kFrameRows) / 2;
    p.left = (width - kFrameColumns) / 2;
  }
  return p;
}

MouseUnits TerminalCellToMouse(const ScreenPlacement& place, int column, int row) {
  return MouseUnits{(column - 1 - place.left) * 8, (row - 1 - place.top) * 8};
}

TermCell CellLook(uint16_t cell, bool mono, bool blinkVisible) {
  uint8_t ch = static_cast<uint8_t>(cell & 0xFF);
  uint8_t attr = static_cast<uint8_t>(cell >> 8);
  TermCell c;
  c.glyph = Cp437ToUnicode(ch);
  bool blink = (attr & 0x80) != 0;
  if (!mono) {
    c.fg = attr & 15;
    c.bg = (attr >> 4) & 7;
  } else {
    int fg3 = attr & 7, bg3 = (attr >> 4) & 7;
    if (fg3 == 0 && bg3 == 0) {
      c.glyph = U' ';  // nothing shows
      c.bg = 0;
    } else if (fg3 == 0 && bg3 == 7) {
      c.fg = 0;  // reverse video
      c.bg = 7;
    } else {
      c.fg = (attr & 8) ? 15 : 7;
      c.bg = 0;
      c.underline = fg3 == 1;
    }
  }
  if (blink && !blinkVisible) {
    c.glyph = U' ';
    c.underline = false;
  }
  return Normalized(c);
}

TermScreen ComposeScreen(const Frame& frame, int width, int height, bool blinkVisible) {
  TermScreen s;
  s.width = std::max(0, width);
  s.height = std::max(0, height);
  ScreenPlacement place = PlaceScreen(s.width, s.height);
  TermCell margin;
  margin.bg = place.fits && !frame.mono ? (frame.border & 15) : 0;
  s.cells.assign(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), margin);
  if (!place.fits) {
    PutNotice(s);
    return s;
  }
  int pointer = -1;
  if (frame.mouseVisible) {
    int px = std::clamp(frame.mouseX / 8, 0, kFrameColumns - 1);
    int py = std::clamp(frame.mouseY / 8, 0, kFrameRows - 1);
    pointer = py * kFrameColumns + px;
  }
  for (int r = 0; r < kFrameRows; ++r) {
    for (int c = 0; c < kFrameColumns; ++c) {
      int i = r * kFrameColumns + c;
      uint16_t cell = frame.cells[static_cast<size_t>(i)];
      if (i == pointer) cell ^= 0x7700;
      s.cells[static_cast<size_t>((place.top + r) * s.width + place.left + c)] = CellLook(cell, frame.mono, blinkVisible);
    }
  }
  if (frame.cursorVisible && frame.cursorRow >= 1 && frame.cursorRow <= kFrameRows && frame.cursorColumn >= 1 &&
      frame.cursorColumn <= kFrameColumns) {
    s.cursorVisible = true;
    s.cursorRow = place.top + frame.cursorRow - 1;
    s.cursorColumn = place.left + frame.cursorColumn - 1;
  }
  return s;
}

bool FrameTextBlinks(const Frame& frame) {
  for (uint16_t cell : frame.cells) {
    if ((cell & 0x8000) && CellLook(cell, frame.mono, true) != CellLook(cell, frame.mono, false)) return true;
  }
  return false;
}

void ForgetTerminal(TermRenderState& state) {
  bool styled = state.cursorStyled;
  state = TermRenderState{};
  state.cursorKnown = false;
  state.cursorStyled = styled;
}

namespace {

// Writes one changed cell where it stands (cursor hidden first where it
// shows).
void PutCell(std::string& body, TermRenderState& state, const TermScreen& next, size_t i, ColorTier tier,
             bool& hidCursor) {
  const TermCell& cell = next.cells[i];
  int row = static_cast<int>(i) / next.width;
  int column = static_cast<int>(i) % next.width;
  if ((state.cursorShown || !state.cursorKnown) && !hidCursor) {
    // Drawing moves the cursor about; keep it out of sight meanwhile
    // where the terminal does not hold the frame back.
    body += kCursorHide;
    state.cursorShown = false;
    state.cursorKnown = true;
    hidCursor = true;
  }
  MoveTo(body, state, next, row, column);
  if (!SgrMatches(state, cell)) AppendSgr(body, state, cell, tier);
  AppendUtf8(body, cell.glyph);
  if (++state.column >= next.width) state.positionKnown = false;
}

// The changed cells in reading order.
std::string PutInOrder(TermRenderState& state, const TermScreen& next, const std::vector<size_t>& changed,
                       ColorTier tier) {
  std::string body;
  bool hidCursor = false;
  for (size_t i : changed) PutCell(body, state, next, i, tier, hidCursor);
  return body;
}

// The changed cells colour by colour: each pass writes, in reading order,
// every cell left that the colours set suit, so that cells of two colours
// mixed on the screen (a column of striped rows) cost one SGR each pass
// instead of one per cell.
std::string PutByColour(TermRenderState& state, const TermScreen& next, const std::vector<size_t>& changed,
                        ColorTier tier) {
  std::string body;
  bool hidCursor = false;
  std::vector<bool> done(changed.size(), false);
  size_t left = changed.size(), first = 0;
  while (left > 0) {
    while (done[first]) ++first;
    bool suitsSome = false;
    for (size_t k = first; k < changed.size() && !suitsSome; ++k)
      suitsSome = !done[k] && SgrMatches(state, next.cells[changed[k]]);
    if (!suitsSome) {
      PutCell(body, state, next, changed[first], tier, hidCursor);
      done[first] = true;
      --left;
    }
    for (size_t k = first; k < changed.size(); ++k) {
      if (done[k] || !SgrMatches(state, next.cells[changed[k]])) continue;
      PutCell(body, state, next, changed[k], tier, hidCursor);
      done[k] = true;
      --left;
    }
  }
  return body;
}

}  // namespace

std::string RenderScreen(TermRenderState& state, TermScreen next, ColorTier tier) {
  bool sameSize = state.shownKnown && state.shown.width == next.width && state.shown.height == next.height;
  std::vector<size_t> changed;
  for (size_t i = 0; i < next.cells.size(); ++i)
    if (!sameSize || state.shown.cells[i] != next.cells[i]) changed.push_back(i);
  // Both orders, and the shorter kept (the reading order when they tie).
  TermRenderState byColourState = state;
  std::string body = PutInOrder(state, next, changed, tier);
  std::string byColour = PutByColour(byColourState, next, changed, tier);
  if (byColour.size() < body.size()) {
    body = std::move(byColour);
    state = std::move(byColourState);
  }
  if (next.cursorVisible) {
    if (!state.positionKnown || state.row != next.cursorRow || state.column != next.cursorColumn) {
      AppendMove(body, next.cursorRow, next.cursorColumn);
      state.positionKnown = true;
      state.row = next.cursorRow;
      state.column = next.cursorColumn;
    }
    if (!state.cursorShown || !state.cursorKnown) {
      if (!state.cursorStyled) {
        body += kCursorUnderline;
        state.cursorStyled = true;
      }
      body += kCursorShow;
      state.cursorShown = true;
    }
  } else if (state.cursorShown || !state.cursorKnown) {
    body += kCursorHide;
    state.cursorShown = false;
  }
  state.cursorKnown = true;
  state.shown = std::move(next);
  state.shownKnown = true;
  if (body.empty()) return body;
  return std::string(kSyncBegin) + body + kSyncEnd;
}

std::string RenderFrame(TermRenderState& state, const Frame& frame, int width, int height, bool blinkVisible,
                        ColorTier tier) {
  return RenderScreen(state, ComposeScreen(frame, width, height, blinkVisible), tier);
}

std::string TakeTerminalSequence(bool mouse) {
  std::string s = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m";
  // Button presses and releases, every motion, in the SGR encoding.
  if (mouse) s += "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
  return s;
}

std::string RestoreTerminalSequence(bool cursorStyled) {
  std::string s = "\x1b[?2026l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h";
  if (cursorStyled) s += "\x1b[0 q";
  s += "\x1b[?25h\x1b[?1049l";
  return s;
}

}  // namespace textshow
