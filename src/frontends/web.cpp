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

EM_JS(void, web_draw, (const uint8_t* rgb, int width, int height, const uint16_t* cells, int cursorRow,
                       int cursorColumn, int cursorVisible, int border, int mouseX, int mouseY, int mouseVisible), {
  Module.textshow.draw(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height,
                       HEAPU16.slice(cells >> 1, (cells >> 1) + 2000),
                       {cursorRow: cursorRow, cursorColumn: cursorColumn, cursorVisible: !!cursorVisible,
                        border: border, mouseX: mouseX, mouseY: mouseY, mouseVisible: !!mouseVisible});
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

void Draw(WebState& w, int64_t now) {
  w.shownPhase = BlinkPhaseAt(now);
  RasterizePictureInto(w.frame, w.shownPhase, w.image);
  const Frame& f = w.frame;
  web_draw(w.image.rgb.data(), w.image.width, w.image.height, f.cells.data(), f.cursorRow, f.cursorColumn,
           f.cursorVisible, f.border, f.mouseX, f.mouseY, f.mouseVisible);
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
