// The window's pictures, drawn on a thread of their own: the show hands
// over the latest frame and goes on at once; the painter rasterizes what
// changed, scales it on the processor (window_scale.h) into a picture of
// the window's size and shows it, at most 60 times a second and within a
// share of the processor. Frames that come faster than that are skipped:
// the show's clock never waits for a picture. Blinking text and the
// cursor blink here too.
//
// Where SDL's window surface may be used from this thread (X11's shared
// memory images, the screenless drivers), the painter shows its pictures
// itself; elsewhere it leaves each finished picture for the window's own
// thread, which shows it in its next look at events (PainterHandOver).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "frontends/frame.h"
#include "frontends/raster.h"
#include "frontends/window_scale.h"

struct SDL_Window;
struct SDL_Surface;

namespace textshow {

struct WindowPainter {
  SDL_Window* window = nullptr;
  bool integerScale = false;
  bool presentsItself = false;  // this thread may show pictures on the window
  int64_t originNs = 0;         // CLOCK_MONOTONIC of the window's time 0
  int64_t refreshNs = 16666667; // one refresh of the display
  uint32_t wakeEvent = 0;       // an SDL event type that wakes the window's thread

  std::thread thread;
  std::mutex mutex;
  std::condition_variable changed;
  // Under mutex: the latest frame not drawn yet, a request to draw the
  // whole window again, the end, and a picture left for the window's
  // thread (with the rectangle of the window that changed).
  Frame next;
  bool hasNext = false;
  bool redraw = true;
  bool stop = false;
  bool handOver = false;
  int handOverX = 0, handOverY = 0, handOverWidth = 0, handOverHeight = 0;
  std::atomic<bool> handOverPending{false};
  uint64_t pictures = 0;  // pictures shown so far

  // The painter thread's own.
  Frame shown;
  BlinkPhase shownPhase;
  bool shownBlinks = false;
  std::vector<uint8_t> indexed;  // the picture as palette indices
  std::vector<uint32_t> drawn;   // how each cell was drawn into it
  int borderIndex = -1;
  SDL_Surface* canvas = nullptr; // the window's picture, ARGB
  int layoutX = 0, layoutY = 0;  // where the scaled picture starts in it
  ScaleTaps xs, ys;
  std::vector<uint32_t> rows;
  int64_t lastPictureNs = INT64_MIN / 2;
  int64_t pictureCpuNs = 0;  // the processor time of a picture, smoothed
};

// Starts the painter's thread for the window (its fields window,
// integerScale, presentsItself, originNs, refreshNs and wakeEvent set).
void PainterStart(WindowPainter& p);

// The frame to show from now on (the one before it may never be drawn).
void PainterShow(WindowPainter& p, const Frame& frame);

// Draws the whole window again (it was uncovered or changed size).
void PainterRedraw(WindowPainter& p);

// On the window's thread: shows the picture the painter left, if any.
void PainterHandOver(WindowPainter& p);

// Stops the thread and frees what it held; safe when it never started.
void PainterStop(WindowPainter& p);

}  // namespace textshow
