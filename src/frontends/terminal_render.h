// The terminal renderer: what a terminal should show for a Frame (the
// 80 x 25 page centred in the border colour, blink phase, text cursor and
// mouse pointer applied, MDA looks on a monochrome display), and the bytes
// that bring the terminal from what it shows to that. Everything here is
// pure: no input or output, so that it can be tested byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/frame.h"
#include "frontends/terminal_colors.h"

namespace textshow {

// A foreground that does not show (a blank cell): any colour will do.
inline constexpr uint8_t kAnyColor = 0xFF;

// One terminal cell as it looks: the glyph, VGA colours 0-15 and underline.
struct TermCell {
  char32_t glyph = U' ';
  uint8_t fg = kAnyColor;
  uint8_t bg = 0;
  bool underline = false;
  bool operator==(const TermCell&) const = default;
};

// The whole terminal as it should look, with the terminal's own cursor.
struct TermScreen {
  int width = 0;
  int height = 0;
  std::vector<TermCell> cells;  // row-major, width x height
  bool cursorVisible = false;
  int cursorRow = 0;            // 0-based terminal position
  int cursorColumn = 0;
};

// Where the 80 x 25 page stands in a terminal: centred when it fits.
struct ScreenPlacement {
  bool fits = false;
  int top = 0;   // 0-based terminal row of page row 1
  int left = 0;  // 0-based terminal column of page column 1
};
ScreenPlacement PlaceScreen(int width, int height);

// The mouse driver position (8 units per cell, 0 at page row 1, column 1)
// of a 1-based terminal cell. Cells outside the page give positions
// outside 0-632 x 0-192, which the driver clamps.
struct MouseUnits {
  int x = 0;
  int y = 0;
};
MouseUnits TerminalCellToMouse(const ScreenPlacement& place, int column, int row);

// How one page cell looks. Colour: foreground bits 0-3, background bits
// 4-6, bit 7 blinks the foreground (in the off phase only the background
// shows). Monochrome (MDA): 00h, 08h, 80h and 88h black, background 7 with
// foreground 0 reverse video, foreground 1 underlined, bit 3 bright, bit 7
// blink, everything else light on black.
TermCell CellLook(uint16_t cell, bool mono, bool blinkVisible);

// The terminal's picture of a frame: the page centred, the margin in the
// border colour (black on a monochrome display, which has no overscan), the
// mouse pointer as the driver's text pointer (the cell's colours inverted,
// attribute XOR 77h), the text cursor as the terminal's cursor. A terminal
// smaller than 80 x 25 shows a notice instead.
TermScreen ComposeScreen(const Frame& frame, int width, int height, bool blinkVisible);

// Whether any cell of the frame looks different in the two phases of
// blinking text (the phases themselves are the VGA's: BlinkPhaseAt and
// NextTextBlinkChangeNs in raster.h; the terminal's own cursor blinks by
// itself).
bool FrameTextBlinks(const Frame& frame);

// Whether a terminal of this size has a row below the page for a status
// line.
bool StatusLineShown(int width, int height);

// Writes the text (cut to the page's width) in grey on black on the row
// below the page, where there is one; nothing otherwise.
void PutStatusLine(TermScreen& screen, const std::u32string& text);

// The status line for a frame at a show time: the page's label, the time
// as minutes and seconds, and the keys that page and end a show.
std::u32string StatusLineText(const Frame& frame, int64_t showNs);

// What the renderer knows of the terminal: the picture it shows, the SGR
// state, the cursor position and the cursor's visibility.
struct TermRenderState {
  TermScreen shown;
  bool shownKnown = false;
  bool sgrKnown = false;
  int fg = -1;  // -1: the terminal's default
  int bg = -1;
  bool underline = false;
  bool rowKnown = false;
  bool columnKnown = false;
  int row = 0;
  int column = 0;
  // The terminal's output is passed on untranslated (no output processing
  // in its modes): a line feed only moves down, a carriage return only goes
  // to column 1, so both can serve as cursor moves.
  bool plainControls = false;
  bool cursorKnown = true;    // whether cursorShown is what the terminal does
  bool cursorShown = false;
  bool cursorStyled = false;  // the cursor shape was set (and must be reset at the end)
};

// After the terminal was taken again or resized: what it shows, its SGR
// state, the cursor's position and visibility are unknown.
void ForgetTerminal(TermRenderState& state);

// The bytes that turn the terminal from state.shown into next, and the
// state updated to next. Only changed cells are written; SGR parameters
// only where they change; no cursor move between neighbouring cells, else
// the shortest move (absolute or relative, or the gap rewritten); the
// cells go in reading order or colour by colour, whichever is shorter;
// where that is shorter still, a band of rows that moved up or down is
// scrolled first (a scrolling region, CSI S / CSI T), or the runs of rows
// that moved left or right by a few cells are shifted (CSI P / CSI @). The
// bytes are wrapped in synchronized output (CSI ?2026h ... CSI ?2026l).
// Nothing changed: no bytes at all. The only control bytes written are the
// ESC of the sequences and, as cursor moves, backspace and (with
// plainControls) line feed and carriage return.
std::string RenderScreen(TermRenderState& state, TermScreen next, ColorTier tier);

// ComposeScreen, then RenderScreen.
std::string RenderFrame(TermRenderState& state, const Frame& frame, int width, int height, bool blinkVisible,
                        ColorTier tier);

// What the terminal frontend sends to take the terminal (alternate screen,
// the kitty keyboard protocol's disambiguated keys pushed, the scrolling
// region reset to the whole screen, cursor hidden, autowrap off, mouse
// reports on where wanted) and to give it back
// (synchronized output ended, mouse off, SGR reset, autowrap on, cursor
// shape reset where it was set, cursor shown, keyboard protocol popped,
// alternate screen left).
std::string TakeTerminalSequence(bool mouse);
std::string RestoreTerminalSequence(bool cursorStyled);

}  // namespace textshow
