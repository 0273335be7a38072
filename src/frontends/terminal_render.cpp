// The terminal renderer: frame to picture, picture difference to bytes.
#include "frontends/terminal_render.h"

#include <algorithm>
#include <utility>

#include "base/cp437.h"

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

// The shortest of the ways to step the cursor along its row from column
// `from` (when known) to `to`: none, a forward move over the skipped cells
// or a rewrite of them (when they take the present colours), backspaces or
// a backward move, a carriage return and a forward step from column 1, or
// the absolute column.
std::string RowStep(const TermRenderState& s, const TermScreen& next, int row, bool fromKnown, int from, int to) {
  if (fromKnown && from == to) return {};
  std::string best = "\x1b[";
  if (to != 0) best += std::to_string(to + 1);
  best += 'G';
  auto consider = [&best](std::string&& candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  // Forward from `start` to `to` on this row: a move, or the cells rewritten.
  auto forward = [&](std::string prefix, int start) {
    int gap = to - start;
    if (gap == 0) return prefix;
    std::string jump = prefix + "\x1b[";
    if (gap != 1) jump += std::to_string(gap);
    jump += 'C';
    size_t limit = jump.size();
    std::string rewrite = std::move(prefix);
    for (int c = start; c < to && rewrite.size() < limit; ++c) {
      const TermCell& cell = next.cells[static_cast<size_t>(row * next.width + c)];
      if (!SgrMatches(s, cell)) return jump;
      AppendUtf8(rewrite, cell.glyph);
    }
    return rewrite.size() < limit ? rewrite : jump;
  };
  if (fromKnown && to > from) consider(forward({}, from));
  if (fromKnown && to < from) {
    int back = from - to;
    consider(std::string(static_cast<size_t>(back), '\b'));
    consider("\x1b[" + (back == 1 ? std::string() : std::to_string(back)) + "D");
  }
  if (s.plainControls) consider(forward("\r", 0));
  return best;
}

// The shortest bytes that bring the cursor from where the state has it to
// (row, column): the absolute move, or a step between rows (line feeds
// where the terminal takes them plainly, a move up or down, the absolute
// row) followed by a step along the row. Every way used keeps the column
// where it stands while the row changes, and none scrolls: the cursor never
// goes past the first or the last row.
std::string CursorMove(const TermRenderState& s, const TermScreen& next, int row, int column) {
  bool here = s.rowKnown && s.row == row;
  if (here && s.columnKnown && s.column == column) return {};
  std::string best;
  AppendMove(best, row, column);
  std::string vertical;
  if (!here) {
    vertical = "\x1b[";
    if (row != 0) vertical += std::to_string(row + 1);
    vertical += 'd';
    if (s.rowKnown) {
      int d = row - s.row;
      int n = d < 0 ? -d : d;
      std::string relative = "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + (d < 0 ? "A" : "B");
      if (d > 0 && s.plainControls && static_cast<size_t>(d) < relative.size()) relative.assign(static_cast<size_t>(d), '\n');
      if (relative.size() < vertical.size()) vertical = std::move(relative);
    }
    if (vertical.size() >= best.size()) return best;
  }
  std::string path = vertical + RowStep(s, next, row, s.columnKnown, s.column, column);
  return path.size() < best.size() ? path : best;
}

// Moves the terminal's cursor to (row, column) for the next glyph.
void MoveTo(std::string& out, TermRenderState& s, const TermScreen& next, int row, int column) {
  out += CursorMove(s, next, row, column);
  s.rowKnown = s.columnKnown = true;
  s.row = row;
  s.column = column;
}

void PutNotice(TermScreen& screen) {
  std::string lines[3] = {"The show needs a terminal of 80 \xC3\x97 25 or more.",
                          "This one is " + std::to_string(screen.width) + " \xC3\x97 " +
                              std::to_string(screen.height) + ": please enlarge it,",
                          "or play the show in a window with --window."};
  int top = std::max(0, (screen.height - 3) / 2);
  for (int i = 0; i < 3 && top + i < screen.height; ++i) {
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

bool StatusLineShown(int width, int height) {
  ScreenPlacement place = PlaceScreen(width, height);
  return place.fits && place.top + kFrameRows < height;
}

void PutStatusLine(TermScreen& screen, const std::u32string& text) {
  if (!StatusLineShown(screen.width, screen.height)) return;
  ScreenPlacement place = PlaceScreen(screen.width, screen.height);
  size_t row = static_cast<size_t>(place.top + kFrameRows) * static_cast<size_t>(screen.width);
  for (int c = 0; c < kFrameColumns; ++c) {
    TermCell cell{c < static_cast<int>(text.size()) ? text[static_cast<size_t>(c)] : U' ', 7, 0, false};
    screen.cells[row + static_cast<size_t>(place.left + c)] = Normalized(cell);
  }
}

std::u32string StatusLineText(const Frame& frame, int64_t showNs) {
  std::u32string text = U" ";
  for (char c : frame.label) {
    if (c == 0) break;
    text += Cp437ToUnicode(static_cast<uint8_t>(c));
  }
  int64_t seconds = std::max<int64_t>(0, showNs / 1000000000);
  std::string time = std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
  text += U"  ";
  for (char c : time) text += static_cast<char32_t>(c);
  text += U"   \u2192 \u2193 PgDn next   \u2190 \u2191 PgUp back   Esc end";
  return text;
}

bool FrameTextBlinks(const Frame& frame) {
  for (uint16_t cell : frame.cells) {
    if ((cell & 0x8000) && CellLook(cell, frame.mono, true) != CellLook(cell, frame.mono, false)) return true;
  }
  return false;
}

void ForgetTerminal(TermRenderState& state) {
  bool styled = state.cursorStyled;
  bool plain = state.plainControls;
  state = TermRenderState{};
  state.cursorKnown = false;
  state.cursorStyled = styled;
  state.plainControls = plain;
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
  // Autowrap is off: after the last column the row stays, but where the
  // cursor then stands differs between terminals.
  if (++state.column >= next.width) state.columnKnown = false;
}

// The changed cells in reading order.
std::string PutInOrder(TermRenderState& state, const TermScreen& next, const std::vector<size_t>& changed,
                       ColorTier tier) {
  std::string body;
  bool hidCursor = false;
  for (size_t i : changed) PutCell(body, state, next, i, tier, hidCursor);
  return body;
}

// The changed cells colour by colour: each pass writes, in the given order,
// every cell left that the colours set suit, so that cells of two colours
// mixed on the screen (a column of striped rows) cost one SGR each pass
// instead of one per cell; the next pass takes the colours of the first
// cell left. The cells are kept in lists by colouring, so that a pass
// visits only the cells it writes.
std::string PutByColour(TermRenderState& state, const TermScreen& next, const std::vector<size_t>& changed,
                        ColorTier tier) {
  struct Group {
    std::vector<size_t> members;  // positions in changed, in order
    size_t next = 0;              // the first member not written yet
  };
  // Foregrounds 0-15 and "any" (blanks), backgrounds 0-15, underline.
  auto groupOf = [](int fg, int bg, bool underline) -> int {
    if (fg == kAnyColor) fg = 16;
    if (fg < 0 || fg > 16 || bg < 0 || bg > 15) return -1;
    return (fg * 16 + bg) * 2 + (underline ? 1 : 0);
  };
  std::vector<Group> groups(17 * 16 * 2);
  for (size_t k = 0; k < changed.size(); ++k) {
    const TermCell& c = next.cells[changed[k]];
    groups[static_cast<size_t>(groupOf(c.fg, c.bg, c.underline))].members.push_back(k);
  }
  std::string body;
  bool hidCursor = false;
  std::vector<bool> done(changed.size(), false);
  auto put = [&](size_t k) {
    PutCell(body, state, next, changed[k], tier, hidCursor);
    done[k] = true;
  };
  // Every cell left that suits the colours set: those of exactly these
  // colours and the blanks on this background, merged in order.
  auto pass = [&] {
    if (!state.sgrKnown) return;
    int a = state.fg >= 0 ? groupOf(state.fg, state.bg, state.underline) : -1;
    int b = groupOf(kAnyColor, state.bg, state.underline);
    Group* ga = a >= 0 ? &groups[static_cast<size_t>(a)] : nullptr;
    Group* gb = b >= 0 ? &groups[static_cast<size_t>(b)] : nullptr;
    auto front = [&done](Group* g) -> size_t {
      if (!g) return SIZE_MAX;
      while (g->next < g->members.size() && done[g->members[g->next]]) ++g->next;
      return g->next < g->members.size() ? g->members[g->next] : SIZE_MAX;
    };
    while (true) {
      size_t ka = front(ga), kb = front(gb);
      if (ka == SIZE_MAX && kb == SIZE_MAX) return;
      put(std::min(ka, kb));
    }
  };
  pass();
  for (size_t first = 0; first < changed.size(); ++first) {
    if (done[first]) continue;
    put(first);
    pass();
  }
  return body;
}

// The cells of `next` that differ from `shown` (all of them when the
// picture is unknown), drawn in the shortest of the orders tried: reading
// order or down the columns, each cell by cell or colour by colour (the
// first of them when they tie). The state (its picture aside) is brought
// to the end of the bytes.
std::string DrawChanges(TermRenderState& state, const TermScreen* shown, const TermScreen& next, ColorTier tier) {
  std::vector<size_t> changed;
  for (size_t i = 0; i < next.cells.size(); ++i)
    if (!shown || shown->cells[i] != next.cells[i]) changed.push_back(i);
  // The same cells down the columns, for the effects that change a few
  // columns at a time.
  std::vector<size_t> byColumn = changed;
  std::stable_sort(byColumn.begin(), byColumn.end(), [&next](size_t a, size_t b) {
    return a % static_cast<size_t>(next.width) < b % static_cast<size_t>(next.width);
  });
  std::string body;
  TermRenderState start = state;
  for (int order = 0; order < 4; ++order) {
    bool colourByColour = order % 2 != 0, downColumns = order >= 2;
    TermRenderState tried = start;
    const std::vector<size_t>& cells = downColumns ? byColumn : changed;
    std::string bytes = colourByColour ? PutByColour(tried, next, cells, tier) : PutInOrder(tried, next, cells, tier);
    if (order == 0 || bytes.size() < body.size()) {
      body = std::move(bytes);
      state = std::move(tried);
    }
  }
  return body;
}

// A band of terminal rows [top, bottom] whose picture moves up (count > 0)
// or down (count < 0) by |count| rows, as a scrolling region scrolls it.
struct Scroll {
  int top = 0;
  int bottom = 0;
  int count = 0;
};

// The bytes that scroll the band: the scrolling region set to it (unless
// it is the whole screen, which the region always is otherwise), CSI S or
// CSI T, and the region back to the whole screen. Setting the region puts
// the cursor home.
std::string ScrollBytes(const Scroll& s, int height) {
  bool whole = s.top == 0 && s.bottom == height - 1;
  std::string out;
  if (!whole) out += "\x1b[" + std::to_string(s.top + 1) + ";" + std::to_string(s.bottom + 1) + "r";
  int n = s.count > 0 ? s.count : -s.count;
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += s.count > 0 ? 'S' : 'T';
  if (!whole) out += "\x1b[r";
  return out;
}

// The terminal's picture after the scroll: the band's rows moved, the rows
// it brings in unknown (terminals fill them differently), so that they are
// drawn whatever they should show.
TermScreen Scrolled(const TermScreen& shown, const Scroll& s) {
  TermScreen out = shown;
  TermCell unknown;
  unknown.glyph = U'\uFFFF';
  unknown.fg = 0xFE;
  size_t w = static_cast<size_t>(shown.width);
  for (int r = s.top; r <= s.bottom; ++r) {
    int from = r + s.count;
    auto row = out.cells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(r) * w);
    if (from >= s.top && from <= s.bottom)
      std::copy_n(shown.cells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(from) * w), w, row);
    else
      std::fill_n(row, w, unknown);
  }
  return out;
}

// The scroll that would save the most rows from being drawn: for each
// shift, the longest run of rows of next that shown holds that many rows
// further down (or up), counted by the rows in it that differ where they
// stand. None (count 0) when no shift saves a row.
Scroll BestScroll(const TermScreen& shown, const TermScreen& next) {
  int h = next.height;
  size_t w = static_cast<size_t>(next.width);
  auto rowsEqual = [&](const TermScreen& a, int ra, const TermScreen& b, int rb) {
    return std::equal(a.cells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(ra) * w),
                      a.cells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(ra + 1) * w),
                      b.cells.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(rb) * w));
  };
  // Rows compared by hash first.
  auto rowHashes = [&](const TermScreen& s) {
    std::vector<uint64_t> hashes(static_cast<size_t>(h));
    for (int r = 0; r < h; ++r) {
      uint64_t x = 1469598103934665603ull;
      for (size_t c = 0; c < w; ++c) {
        const TermCell& cell = s.cells[static_cast<size_t>(r) * w + c];
        x = (x ^ cell.glyph) * 1099511628211ull;
        x = (x ^ (cell.fg | cell.bg << 8 | (cell.underline ? 1u << 16 : 0u))) * 1099511628211ull;
      }
      hashes[static_cast<size_t>(r)] = x;
    }
    return hashes;
  };
  std::vector<uint64_t> was = rowHashes(shown), now = rowHashes(next);
  std::vector<bool> stays(static_cast<size_t>(h));
  for (int r = 0; r < h; ++r) stays[static_cast<size_t>(r)] = was[static_cast<size_t>(r)] == now[static_cast<size_t>(r)] && rowsEqual(shown, r, next, r);
  Scroll best;
  int bestSaved = 0;
  for (int count = -(h - 1); count <= h - 1; ++count) {
    if (count == 0) continue;
    int runStart = -1, saved = 0;
    for (int r = 0; r <= h; ++r) {
      int from = r + count;
      bool match = r < h && from >= 0 && from < h && was[static_cast<size_t>(from)] == now[static_cast<size_t>(r)] &&
                   rowsEqual(shown, from, next, r);
      if (match) {
        if (runStart < 0) {
          runStart = r;
          saved = 0;
        }
        if (!stays[static_cast<size_t>(r)]) ++saved;
        continue;
      }
      if (runStart >= 0 && saved > bestSaved) {
        bestSaved = saved;
        int last = r - 1;
        best = count > 0 ? Scroll{runStart, last + count, count} : Scroll{runStart + count, last, count};
      }
      runStart = -1;
    }
  }
  return best;
}

}  // namespace

std::string RenderScreen(TermRenderState& state, TermScreen next, ColorTier tier) {
  bool sameSize = state.shownKnown && state.shown.width == next.width && state.shown.height == next.height;
  // (The ways need the cursor and colour state only: the picture is set
  // aside while they are tried, so that each try copies little.)
  TermScreen setAside = std::move(state.shown);
  TermRenderState start = state;
  std::string body = DrawChanges(state, sameSize ? &setAside : nullptr, next, tier);
  // Rows that moved up or down within a band (slides, pushes, rolling
  // rows): the terminal scrolls the band, and only what it does not hold
  // yet is drawn, where that is shorter.
  Scroll scroll = sameSize ? BestScroll(setAside, next) : Scroll{};
  if (scroll.count != 0) {
    TermRenderState tried = start;
    std::string bytes;
    if (tried.cursorShown || !tried.cursorKnown) {
      bytes += kCursorHide;
      tried.cursorShown = false;
      tried.cursorKnown = true;
    }
    bytes += ScrollBytes(scroll, next.height);
    if (scroll.top != 0 || scroll.bottom != next.height - 1) {
      tried.rowKnown = tried.columnKnown = true;
      tried.row = tried.column = 0;
    }
    TermScreen moved = Scrolled(setAside, scroll);
    bytes += DrawChanges(tried, &moved, next, tier);
    if (bytes.size() < body.size()) {
      body = std::move(bytes);
      state = std::move(tried);
    }
  }
  if (next.cursorVisible) {
    MoveTo(body, state, next, next.cursorRow, next.cursorColumn);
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
  // The kitty keyboard protocol's "disambiguate" level is pushed on the
  // alternate screen's own stack: where the terminal has the protocol, ESC
  // comes as a sequence of its own and needs no timeout; elsewhere the push
  // (and the pop at the end) mean nothing and are ignored. The scrolling
  // region is the whole screen, so that no line feed can scroll.
  std::string s = "\x1b[?1049h\x1b[>1u\x1b[r\x1b[?25l\x1b[?7l\x1b[0m";
  // Button presses and releases, every motion, in the SGR encoding.
  if (mouse) s += "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
  return s;
}

std::string RestoreTerminalSequence(bool cursorStyled) {
  std::string s = "\x1b[?2026l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h";
  if (cursorStyled) s += "\x1b[0 q";
  s += "\x1b[?25h\x1b[<u\x1b[?1049l";
  return s;
}

}  // namespace textshow
