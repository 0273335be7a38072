// The web frontend: the page that plays a show in a browser (the web
// player, built to WebAssembly). It draws the rasterizer's picture on the
// page's canvas, takes the keys and mouse events the page queued, feeds the
// page's WebAudio with the show's samples and keeps time on the browser's
// clock. Its waits hand control back to the browser until their deadline
// or the next event, so the page stays responsive and a still show uses no
// CPU; while something on the page blinks, the wait wakes to redraw it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontends/frame.h"
#include "frontends/raster.h"

namespace textshow {

struct WebState {
  double originMs = 0;          // the browser's clock (performance.now) at the start
  Frame frame;                  // what the canvas shows
  bool shown = false;           // a frame was drawn
  BlinkPhase shownPhase;
  std::vector<uint8_t> indexed;  // the picture as palette indices, 792 x 440
  std::vector<uint32_t> drawn;   // how each cell was drawn there (RasterizeIndexedInto)
  int shownBorder = -1;          // the margin's palette index drawn there, -1: none yet
  std::vector<uint32_t> rgba;    // the picture as the canvas takes its pixels
  int mouseX = -1;              // the pointer's last position reported, mouse units
  int mouseY = -1;
  bool pointerMoved = false;    // the shown pointer moved since the canvas was drawn
};

// Starts the clock at the browser's now.
void WebOpen(WebState& w);

// Nanoseconds since WebOpen on the browser's clock.
int64_t WebNow(WebState& w);

// Draws the frame on the canvas.
void WebPresent(WebState& w, const Frame& frame);

// Gives control back to the browser until deadlineNs (kNoDeadline: until
// input) or until the page has input, redrawing when the blink phase of
// the shown frame changes. Returns the input that arrived.
WaitOutcome WebWait(WebState& w, int64_t deadlineNs, bool forViewer);

// The input the page has queued, without waiting.
WaitOutcome WebPoll(WebState& w);

// Hands a block of 48 kHz samples to the page's audio.
void WebPlayAudio(WebState& w, const int16_t* samples, size_t count);

}  // namespace textshow
