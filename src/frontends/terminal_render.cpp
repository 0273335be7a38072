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

// The ways below are chosen by their lengths, counted before any byte is
// written, and only the chosen one is written.
size_t Digits(int n) {
  size_t d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

size_t Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// CSI, the count unless it is 1 (or 0 where `zeroIsDefault`), and the final byte.
size_t CountedLength(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }
void AppendCounted(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += final;
}

// CSI, the 1-based position unless it is the first, and the final byte.
size_t PositionLength(int zeroBased) { return 3 + (zeroBased == 0 ? 0 : Digits(zeroBased + 1)); }
void AppendPosition(std::string& out, int zeroBased, char final) {
  out += "\x1b[";
  if (zeroBased != 0) out += std::to_string(zeroBased + 1);
  out += final;
}

size_t AbsoluteMoveLength(int row, int column) {
  if (row == 0 && column == 0) return 3;
  return 3 + Digits(row + 1) + (column != 0 ? 1 + Digits(column + 1) : 0);
}

// A step along a row.
struct RowStepPlan {
  enum Kind : uint8_t { None, Column, Forward, Rewrite, Backspaces, Back } kind = None;
  bool carriageReturn = false;  // first to column 1
  int start = 0;                // Forward, Rewrite: the column stepped from
  int count = 0;                // Forward, Backspaces, Back: how far
  size_t length = 0;
};

// The shortest of the ways to step the cursor along its row from column
// `from` (when known) to `to`: none, a forward move over the skipped cells
// or a rewrite of them (when they take the present colours), backspaces or
// a backward move, a carriage return and a forward step from column 1, or
// the absolute column. Of ways of the same length the first in that order
// but the absolute column is taken, the absolute column before all.
RowStepPlan PlanRowStep(const TermRenderState& s, const TermScreen& next, int row, bool fromKnown, int from, int to) {
  RowStepPlan best;
  if (fromKnown && from == to) return best;
  best.kind = RowStepPlan::Column;
  best.length = PositionLength(to);
  auto consider = [&best](const RowStepPlan& candidate) {
    if (candidate.length < best.length) best = candidate;
  };
  // Forward from `start` to `to` on this row: a move, or the cells rewritten.
  auto forward = [&](bool carriageReturn, int start) {
    RowStepPlan p;
    p.carriageReturn = carriageReturn;
    p.start = start;
    size_t prefix = carriageReturn ? 1 : 0;
    int gap = to - start;
    if (gap == 0) {
      p.kind = RowStepPlan::Forward;
      p.length = prefix;
      return p;
    }
    p.kind = RowStepPlan::Forward;
    p.count = gap;
    p.length = prefix + CountedLength(gap);
    size_t limit = p.length, rewrite = prefix;
    for (int c = start; c < to && rewrite < limit; ++c) {
      const TermCell& cell = next.cells[static_cast<size_t>(row * next.width + c)];
      if (!SgrMatches(s, cell)) return p;
      rewrite += Utf8Length(cell.glyph);
    }
    if (rewrite < limit) {
      p.kind = RowStepPlan::Rewrite;
      p.length = rewrite;
    }
    return p;
  };
  if (fromKnown && to > from) consider(forward(false, from));
  if (fromKnown && to < from) {
    int back = from - to;
    RowStepPlan b;
    b.kind = RowStepPlan::Backspaces;
    b.count = back;
    b.length = static_cast<size_t>(back);
    consider(b);
    b.kind = RowStepPlan::Back;
    b.length = CountedLength(back);
    consider(b);
  }
  if (s.plainControls) consider(forward(true, 0));
  return best;
}

void AppendRowStep(std::string& out, const RowStepPlan& p, const TermScreen& next, int row, int to) {
  if (p.carriageReturn) out += '\r';
  switch (p.kind) {
    case RowStepPlan::None:
      return;
    case RowStepPlan::Column:
      AppendPosition(out, to, 'G');
      return;
    case RowStepPlan::Forward:
      if (p.count > 0) AppendCounted(out, p.count, 'C');
      return;
    case RowStepPlan::Rewrite:
      for (int c = p.start; c < to; ++c) AppendUtf8(out, next.cells[static_cast<size_t>(row * next.width + c)].glyph);
      return;
    case RowStepPlan::Backspaces:
      out.append(static_cast<size_t>(p.count), '\b');
      return;
    case RowStepPlan::Back:
      AppendCounted(out, p.count, 'D');
      return;
  }
}

// The shortest bytes that bring the cursor from where the state has it to
// (row, column), appended to out: the absolute move, or a step between rows
// (line feeds where the terminal takes them plainly, a move up or down, the
// absolute row) followed by a step along the row. Every way used keeps the
// column where it stands while the row changes, and none scrolls: the
// cursor never goes past the first or the last row.
void AppendCursorMove(std::string& out, const TermRenderState& s, const TermScreen& next, int row, int column) {
  bool here = s.rowKnown && s.row == row;
  if (here && s.columnKnown && s.column == column) return;
  const size_t absolute = AbsoluteMoveLength(row, column);
  // The step between rows: 0 none, 1 the absolute row, 2 up or down, 3 line feeds.
  int vertical = 0, distance = 0;
  size_t verticalLength = 0;
  if (!here) {
    vertical = 1;
    verticalLength = PositionLength(row);
    if (s.rowKnown) {
      int d = row - s.row;
      distance = d < 0 ? -d : d;
      size_t relative = CountedLength(distance);
      int kind = 2;
      if (d > 0 && s.plainControls && static_cast<size_t>(d) < relative) {
        relative = static_cast<size_t>(d);
        kind = 3;
      }
      if (relative < verticalLength) {
        verticalLength = relative;
        vertical = kind;
      }
    }
    if (verticalLength >= absolute) {
      AppendMove(out, row, column);
      return;
    }
  }
  RowStepPlan step = PlanRowStep(s, next, row, s.columnKnown, s.column, column);
  if (verticalLength + step.length >= absolute) {
    AppendMove(out, row, column);
    return;
  }
  switch (vertical) {
    case 1:
      AppendPosition(out, row, 'd');
      break;
    case 2:
      AppendCounted(out, distance, row < s.row ? 'A' : 'B');
      break;
    case 3:
      out.append(static_cast<size_t>(distance), '\n');
      break;
    default:
      break;
  }
  AppendRowStep(out, step, next, row, column);
}

// Moves the terminal's cursor to (row, column) for the next glyph.
void MoveTo(std::string& out, TermRenderState& s, const TermScreen& next, int row, int column) {
  AppendCursorMove(out, s, next, row, column);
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

namespace {

// CellLook of every cell value for one display and blink phase, made once
// (512 kB each): composing a screen looks each cell up.
const std::vector<TermCell>& CellLooks(bool mono, bool blinkVisible) {
  auto make = [](bool m, bool visible) {
    std::vector<TermCell> looks(65536);
    for (uint32_t cell = 0; cell < 65536; ++cell) looks[cell] = CellLook(static_cast<uint16_t>(cell), m, visible);
    return looks;
  };
  if (mono) {
    if (blinkVisible) {
      static const std::vector<TermCell> looks = make(true, true);
      return looks;
    }
    static const std::vector<TermCell> looks = make(true, false);
    return looks;
  }
  if (blinkVisible) {
    static const std::vector<TermCell> looks = make(false, true);
    return looks;
  }
  static const std::vector<TermCell> looks = make(false, false);
  return looks;
}

}  // namespace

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
  const std::vector<TermCell>& looks = CellLooks(frame.mono, blinkVisible);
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
      s.cells[static_cast<size_t>((place.top + r) * s.width + place.left + c)] = looks[cell];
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
  const std::vector<TermCell>& on = CellLooks(frame.mono, true);
  const std::vector<TermCell>& off = CellLooks(frame.mono, false);
  for (uint16_t cell : frame.cells) {
    if ((cell & 0x8000) && on[cell] != off[cell]) return true;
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
  // Foregrounds 0-15 and "any" (blanks), backgrounds 0-15, underline.
  auto groupOf = [](int fg, int bg, bool underline) -> int {
    if (fg == kAnyColor) fg = 16;
    if (fg < 0 || fg > 16 || bg < 0 || bg > 15) return -1;
    return (fg * 16 + bg) * 2 + (underline ? 1 : 0);
  };
  // The members of each group (positions in changed, in order) side by
  // side in one array: group g's from start[g] to start[g + 1].
  constexpr size_t kGroups = 17 * 16 * 2;
  std::vector<uint32_t> start(kGroups + 1, 0), cursor(kGroups), members(changed.size());
  std::vector<uint16_t> groupOfCell(changed.size());
  for (size_t k = 0; k < changed.size(); ++k) {
    const TermCell& c = next.cells[changed[k]];
    groupOfCell[k] = static_cast<uint16_t>(groupOf(c.fg, c.bg, c.underline));
    ++start[groupOfCell[k] + 1u];
  }
  for (size_t g = 0; g < kGroups; ++g) start[g + 1] += start[g];
  for (size_t g = 0; g < kGroups; ++g) cursor[g] = start[g];
  for (size_t k = 0; k < changed.size(); ++k) members[cursor[groupOfCell[k]]++] = static_cast<uint32_t>(k);
  for (size_t g = 0; g < kGroups; ++g) cursor[g] = start[g];  // now: the first member not written yet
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
    auto front = [&](int g) -> size_t {
      if (g < 0) return SIZE_MAX;
      uint32_t& at = cursor[static_cast<size_t>(g)];
      const uint32_t end = start[static_cast<size_t>(g) + 1];
      while (at < end && done[members[at]]) ++at;
      return at < end ? members[at] : SIZE_MAX;
    };
    while (true) {
      size_t ka = front(a), kb = front(b);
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
  // (A stable counting sort by column; when the cells already go down the
  // columns, both orders are the same and the second is not tried.)
  const size_t width = static_cast<size_t>(next.width);
  std::vector<size_t> byColumn(changed.size());
  bool sameOrder = true;
  {
    std::vector<uint32_t> columnStart(width + 1, 0);
    for (size_t i : changed) ++columnStart[i % width + 1];
    for (size_t c = 0; c < width; ++c) columnStart[c + 1] += columnStart[c];
    for (size_t k = 0; k < changed.size(); ++k) {
      size_t to = columnStart[changed[k] % width]++;
      byColumn[to] = changed[k];
      if (to != k) sameOrder = false;
    }
  }
  std::string body;
  TermRenderState start = state;
  for (int order = 0; order < (sameOrder ? 2 : 4); ++order) {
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
  std::vector<uint64_t> wasHash = rowHashes(shown), nowHash = rowHashes(next);
  // Each row of either picture numbered by its contents: equal rows, and
  // only they, have the same number (rows are compared once, to the first
  // row seen with the same hash and the same cells).
  struct Seen {
    uint64_t hash;
    const TermScreen* screen;
    int row;
  };
  std::vector<Seen> seen;
  auto number = [&](const TermScreen& screen, const std::vector<uint64_t>& hashes, std::vector<int>& ids) {
    ids.resize(static_cast<size_t>(h));
    for (int r = 0; r < h; ++r) {
      uint64_t hash = hashes[static_cast<size_t>(r)];
      int id = -1;
      for (size_t k = 0; k < seen.size() && id < 0; ++k)
        if (seen[k].hash == hash && rowsEqual(*seen[k].screen, seen[k].row, screen, r)) id = static_cast<int>(k);
      if (id < 0) {
        id = static_cast<int>(seen.size());
        seen.push_back({hash, &screen, r});
      }
      ids[static_cast<size_t>(r)] = id;
    }
  };
  std::vector<int> was, now;
  number(shown, wasHash, was);
  number(next, nowHash, now);
  std::vector<bool> stays(static_cast<size_t>(h));
  for (int r = 0; r < h; ++r) stays[static_cast<size_t>(r)] = was[static_cast<size_t>(r)] == now[static_cast<size_t>(r)];
  Scroll best;
  int bestSaved = 0;
  for (int count = -(h - 1); count <= h - 1; ++count) {
    if (count == 0) continue;
    int runStart = -1, saved = 0;
    for (int r = 0; r <= h; ++r) {
      int from = r + count;
      bool match = r < h && from >= 0 && from < h && was[static_cast<size_t>(from)] == now[static_cast<size_t>(r)];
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

// A row whose cells [first, last] in the next picture are the terminal's
// cells `shift` columns further right (shift > 0: the row moved left, as a
// crawling line moves) or further left (shift < 0).
struct RowShift {
  int row = 0;
  int first = 0;
  int last = 0;
  int shift = 0;
};

// The largest shift tried, and the fewest cells a shift must save from
// being drawn (its own bytes cost about as many).
constexpr int kLongestRowShift = 3;
constexpr int kLeastShiftSaving = 8;

// For each row that changed, the shift that saves the most cells from
// being drawn: the longest run of cells that the terminal holds that many
// columns away, counted by the cells in it that differ where they stand.
std::vector<RowShift> BestRowShifts(const TermScreen& shown, const TermScreen& next) {
  std::vector<RowShift> shifts;
  const int w = next.width;
  for (int r = 0; r < next.height; ++r) {
    const TermCell* was = shown.cells.data() + static_cast<size_t>(r) * static_cast<size_t>(w);
    const TermCell* now = next.cells.data() + static_cast<size_t>(r) * static_cast<size_t>(w);
    if (std::equal(was, was + w, now)) continue;
    RowShift best;
    int bestSaved = kLeastShiftSaving - 1;
    for (int k = -kLongestRowShift; k <= kLongestRowShift; ++k) {
      if (k == 0) continue;
      int runStart = -1, saved = 0;
      for (int c = 0; c <= w; ++c) {
        const int from = c + k;
        if (c < w && from >= 0 && from < w && now[c] == was[from]) {
          if (runStart < 0) {
            runStart = c;
            saved = 0;
          }
          if (!(now[c] == was[c])) ++saved;
          continue;
        }
        if (runStart >= 0 && saved > bestSaved) {
          bestSaved = saved;
          best = RowShift{r, runStart, c - 1, k};
        }
        runStart = -1;
      }
    }
    if (best.shift != 0) shifts.push_back(best);
  }
  return shifts;
}

// The bytes that shift a row's run: for a move left, DCH at the run's
// start and ICH after its end (which brings the cells beyond it back to
// their places); for a move right, ICH before the run and DCH after it.
// The cursor goes to each place directly (nothing is drawn on the way).
std::string ShiftBytes(TermRenderState& state, const RowShift& s, int width) {
  const int n = s.shift > 0 ? s.shift : -s.shift;
  const std::string count = n == 1 ? "" : std::to_string(n);
  auto at = [&](int column) {
    state.rowKnown = state.columnKnown = true;
    state.row = s.row;
    state.column = column;
    return "\x1b[" + std::to_string(s.row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  // (One move after the other: the state must end at the second place.)
  std::string out = at(s.shift > 0 ? s.first : s.first - n);
  out += "\x1b[" + count + (s.shift > 0 ? "P" : "@");
  // A run that reaches the right edge has nothing beyond it to bring back
  // (and the cursor could not stand after it).
  if (s.last + 1 < width) {
    out += at(s.last + 1);
    out += "\x1b[" + count + (s.shift > 0 ? "@" : "P");
  }
  return out;
}

// The terminal's picture after the shifts: each run moved, the blanks that
// came in unknown (their colour is the terminal's current background), so
// that they are drawn whatever they should show.
TermScreen Shifted(const TermScreen& shown, const std::vector<RowShift>& shifts) {
  TermScreen out = shown;
  TermCell unknown;
  unknown.glyph = U'\uFFFF';
  unknown.fg = 0xFE;
  const int w = shown.width;
  for (const RowShift& s : shifts) {
    const TermCell* was = shown.cells.data() + static_cast<size_t>(s.row) * static_cast<size_t>(w);
    TermCell* row = out.cells.data() + static_cast<size_t>(s.row) * static_cast<size_t>(w);
    const int n = s.shift > 0 ? s.shift : -s.shift;
    for (int c = s.first; c <= s.last; ++c) row[c] = was[c + s.shift];
    if (s.shift > 0) {
      for (int c = s.last + 1; c <= std::min(w - 1, s.last + n); ++c) row[c] = unknown;
    } else {
      for (int c = s.first - n; c < s.first; ++c) row[c] = unknown;
      for (int c = std::max(s.last + 1, w - n); c < w; ++c) row[c] = unknown;
    }
  }
  return out;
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
  // Rows whose cells moved left or right (crawling lines): the terminal
  // deletes and inserts characters on them, where that is shorter.
  std::vector<RowShift> shifts = sameSize ? BestRowShifts(setAside, next) : std::vector<RowShift>{};
  if (!shifts.empty()) {
    TermRenderState tried = start;
    std::string bytes;
    if (tried.cursorShown || !tried.cursorKnown) {
      bytes += kCursorHide;
      tried.cursorShown = false;
      tried.cursorKnown = true;
    }
    for (const RowShift& s : shifts) bytes += ShiftBytes(tried, s, next.width);
    TermScreen moved = Shifted(setAside, shifts);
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
