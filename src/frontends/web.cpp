// The web frontend's side in the WebAssembly player: the browser's clock,
// the canvas, the page's input queue and its audio, reached through the
// page's script (Module.textshow, which page.js sets up). Waits sleep
// through Asyncify: the player's stack is put aside, the browser runs, and
// the wait resumes when the page's timer or an input event wakes it.
#include "frontends/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontends/pc_keys.h"
#include "frontends/web_input.h"

namespace textshow {

namespace {

// clang-format off
EM_JS(double, web_now_ms, (), { return performance.now(); });

// The picture's pixels (RGBA, width x height) of which the rectangle x, y,
// w, h changed since the last draw, the frame it shows, and the moment
// (performance.now) the show presented it.
EM_JS(void, web_draw, (double atMs, const uint32_t* rgba, int width, int height, int x, int y, int w, int h,
                       const uint16_t* cells, int cursorRow, int cursorColumn, int cursorVisible, int border,
                       int mouseX, int mouseY, int mouseVisible), {
  Module.textshow.draw(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height,
                       {x: x, y: y, width: w, height: h},
                       HEAPU16.slice(cells >> 1, (cells >> 1) + 2000),
                       {cursorRow: cursorRow, cursorColumn: cursorColumn, cursorVisible: !!cursorVisible,
                        border: border, mouseX: mouseX, mouseY: mouseY, mouseVisible: !!mouseVisible}, atMs);
});

// Sleeps ms milliseconds (Infinity: until input) or until the page has
// input; one of the waits Asyncify puts the player's stack aside for.
EM_JS(void, web_sleep, (double ms, int forViewer), {
  Asyncify.handleSleep(function(wakeUp) { Module.textshow.sleep(ms, !!forViewer, wakeUp); });
});

// The page's next input event into values (kind, then its numbers) and,
// for a key, its code and key strings; 0 when none is queued.
EM_JS(int, web_next_event, (int* values, char* code, int codeSize, char* key, int keySize), {
  var e = Module.textshow.nextEvent();
  if (!e) return 0;
  HEAP32[values >> 2] = e.kind;
  HEAP32[(values >> 2) + 1] = e.a | 0;
  HEAP32[(values >> 2) + 2] = e.b | 0;
  HEAP32[(values >> 2) + 3] = e.c | 0;
  stringToUTF8(e.code || "", code, codeSize);
  stringToUTF8(e.key || "", key, keySize);
  return 1;
});

// Tells the page that a wait for the viewer begins.
EM_JS(void, web_viewer_wait, (), { Module.textshow.viewerWait(); });

EM_JS(void, web_audio, (const int16_t* samples, int count), {
  Module.textshow.audio(HEAP16.slice(samples >> 1, (samples >> 1) + count));
});
// clang-format on

// The kinds of event the page queues (page.js names the same numbers).
enum PageEvent { kPageKey = 1, kPageMove = 2, kPagePress = 3, kPageRelease = 4, kPageClose = 5 };

// Draws the frame on the canvas: only the cells that look different from
// the last picture (and the margin when its colour changed) are drawn
// again and handed over, so a step that changes a few cells costs a few
// cells.
void Draw(WebState& w, int64_t now) {
  w.shownPhase = BlinkPhaseAt(now);
  const Frame& f = w.frame;
  constexpr size_t kPixels = static_cast<size_t>(kPictureWidth) * kPictureHeight;
  if (w.indexed.size() != kPixels) {
    w.indexed.assign(kPixels, 0);
    w.rgba.assign(kPixels, 0);
    w.drawn.clear();
    w.shownBorder = -1;
  }
  int x0 = kPictureWidth, y0 = kPictureHeight, x1 = 0, y1 = 0;  // what changed, pixels
  int border = f.mono ? 0 : f.border & 15;
  bool whole = border != w.shownBorder;
  if (whole) {
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x)
        if (y < kBorderHeight || y >= kBorderHeight + kRasterHeight || x < kBorderWidth ||
            x >= kBorderWidth + kRasterWidth)
          w.indexed[static_cast<size_t>(y) * kPictureWidth + static_cast<size_t>(x)] = static_cast<uint8_t>(border);
    w.shownBorder = border;
    x0 = y0 = 0;
    x1 = kPictureWidth;
    y1 = kPictureHeight;
  }
  std::vector<uint32_t> before = w.drawn;
  RasterizeIndexedInto(f, w.shownPhase, w.drawn, w.indexed.data(), kPictureWidth, kBorderWidth, kBorderHeight);
  // Palette index to the canvas's pixel: red in the low byte, opaque.
  uint32_t colors[16];
  for (int i = 0; i < 16; ++i) {
    uint32_t c = VgaColor(i);
    colors[i] = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  }
  auto convert = [&](int x, int y, int width, int height) {
    for (int line = y; line < y + height; ++line) {
      const uint8_t* from = w.indexed.data() + static_cast<size_t>(line) * kPictureWidth + x;
      uint32_t* to = w.rgba.data() + static_cast<size_t>(line) * kPictureWidth + x;
      for (int i = 0; i < width; ++i) to[i] = colors[from[i] & 15];
    }
  };
  if (whole) convert(0, 0, kPictureWidth, kPictureHeight);  // the margin changed: all of it
  for (int i = 0; i < kFrameCells; ++i) {
    if (!before.empty() && before[static_cast<size_t>(i)] == w.drawn[static_cast<size_t>(i)]) continue;
    int x = kBorderWidth + i % kFrameColumns * kCellWidth, y = kBorderHeight + i / kFrameColumns * kCellHeight;
    if (!whole) convert(x, y, kCellWidth, kCellHeight);
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x + kCellWidth);
    y1 = std::max(y1, y + kCellHeight);
  }
  web_draw(w.originMs + static_cast<double>(now) / 1e6, w.rgba.data(), kPictureWidth, kPictureHeight, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0),
           f.cells.data(), f.cursorRow, f.cursorColumn, f.cursorVisible, f.border, f.mouseX, f.mouseY, f.mouseVisible);
  w.shown = true;
  w.pointerMoved = false;
}

// Whether the shown picture changed with the blink phase since it was
// drawn.
bool BlinkChanged(const WebState& w, int64_t now) {
  if (!w.shown) return false;
  BlinkPhase phase = BlinkPhaseAt(now);
  return (phase.textOn != w.shownPhase.textOn && FrameHasBlinkingText(w.frame)) ||
         (phase.cursorOn != w.shownPhase.cursorOn && FrameShowsCursor(w.frame));
}

// A pointer position in a cell other than the last reported, as a move;
// the driver moves its pointer at once, whatever the show is doing, so a
// shown pointer is drawn there now (the next frame carries the same
// position).
void ReportMouse(WebState& w, int px, int py, std::vector<InputEvent>& out) {
  InputEvent e;
  e.kind = InputKind::MouseMove;
  PicturePointToMouse(px, py, e.x, e.y);
  if (e.x == w.mouseX && e.y == w.mouseY) return;
  w.mouseX = e.x;
  w.mouseY = e.y;
  out.push_back(e);
  if (w.shown && w.frame.mouseVisible) {
    w.frame.mouseX = e.x;
    w.frame.mouseY = e.y;
    w.pointerMoved = true;
  }
}

void TakeEvents(WebState& w, std::vector<InputEvent>& out) {
  int values[4];
  char code[64];
  char key[64];
  while (web_next_event(values, code, sizeof code, key, sizeof key)) {
    InputEvent e;
    switch (values[0]) {
      case kPageKey:
        if (auto k = PcKeyForBrowserKey(code, key, values[1])) out.push_back(*k);
        break;
      case kPageMove:
      case kPagePress:
        ReportMouse(w, values[1], values[2], out);
        if (values[0] == kPagePress) {
          out.push_back(PcMouseClick(static_cast<uint8_t>(values[3] & 7)));
        }
        break;
      case kPageRelease:
        break;
      case kPageClose:
        e.kind = InputKind::Close;
        out.push_back(e);
        break;
      default:
        break;
    }
  }
}

}  // namespace

void WebOpen(WebState& w) {
  w.originMs = web_now_ms();
  w.shown = false;
  w.indexed.clear();  // a new run draws the whole picture again
  w.mouseX = w.mouseY = -1;
}

int64_t WebNow(WebState& w) { return static_cast<int64_t>(std::llround((web_now_ms() - w.originMs) * 1e6)); }

void WebPresent(WebState& w, const Frame& frame) {
  w.frame = frame;
  Draw(w, WebNow(w));
}

WaitOutcome WebWait(WebState& w, int64_t deadlineNs, bool forViewer) {
  WaitOutcome out;
  if (forViewer) web_viewer_wait();
  while (true) {
    TakeEvents(w, out.events);
    int64_t now = WebNow(w);
    if (w.pointerMoved || BlinkChanged(w, now)) Draw(w, now);
    if (!out.events.empty()) return out;
    if (deadlineNs != kNoDeadline && now >= deadlineNs) return out;
    int64_t wake = deadlineNs;
    if (w.shown && FrameBlinks(w.frame)) wake = std::min(wake, NextBlinkChangeNs(now));
    double ms = wake == kNoDeadline ? INFINITY : static_cast<double>(wake - now) / 1e6;
    web_sleep(ms, forViewer);
  }
}

WaitOutcome WebPoll(WebState& w) {
  WaitOutcome out;
  TakeEvents(w, out.events);
  return out;
}

void WebPlayAudio(WebState& w, const int16_t* samples, size_t count) {
  web_audio(samples, static_cast<int>(count));
}

}  // namespace textshow
