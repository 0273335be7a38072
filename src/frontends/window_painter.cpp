// The window's pictures, drawn on a thread of their own.
#include "frontends/window_painter.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "frontends/monotonic.h"
#include "frontends/sdl_library.h"
#include "frontends/window.h"

namespace textshow {

namespace {

// Pictures use at most this share of the processor (1 / kPictureShare):
// where the picture is dear (a large window on a slow machine), fewer
// pictures are shown.
constexpr int64_t kPictureShare = 12;
// At most 60 pictures a second.
constexpr int64_t kShortestPictureNs = 1000000000 / 60;

int64_t ThreadCpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t Now(const WindowPainter& p) { return MonotonicNs() - p.originNs; }

// Whether the blink phase at `now` changes the picture last shown.
bool BlinkChanged(const WindowPainter& p, int64_t now) {
  if (!p.shownBlinks) return false;
  const BlinkPhase phase = BlinkPhaseAt(now);
  return (phase.textOn != p.shownPhase.textOn && FrameHasBlinkingText(p.shown)) ||
         (phase.cursorOn != p.shownPhase.cursorOn && FrameShowsCursor(p.shown));
}

// The window's size in pixels as the painter draws it: the window
// surface's where this thread shows pictures itself.
bool OutputSize(WindowPainter& p, SDL_Surface*& surface, int& width, int& height) {
  surface = nullptr;
  if (p.presentsItself) {
    surface = sdl_lib::SDL_GetWindowSurface(p.window);
    if (!surface) return false;
    width = surface->w;
    height = surface->h;
  } else {
    sdl_lib::SDL_GetWindowSizeInPixels(p.window, &width, &height);
  }
  return width > 0 && height > 0;
}

// A canvas of the output's size with the picture's layout in it, all
// black; false when it cannot be made.
bool MakeCanvas(WindowPainter& p, int width, int height) {
  if (p.canvas) sdl_lib::SDL_FreeSurface(p.canvas);
  p.canvas = sdl_lib::SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!p.canvas) return false;
  sdl_lib::SDL_FillRect(p.canvas, nullptr, sdl_lib::SDL_MapRGB(p.canvas->format, 0, 0, 0));
  const PictureLayout layout = LayoutPicture(width, height, p.integerScale);
  p.layoutX = layout.x;
  p.layoutY = layout.y;
  SharpScaleTaps(kPictureWidth, layout.width, p.xs);
  SharpScaleTaps(kPictureHeight, layout.height, p.ys);
  return true;
}

// The picture of p.shown at `now` into the canvas; the part of the window
// that changed in `changed` (empty when nothing did).
void DrawCanvas(WindowPainter& p, int64_t now, bool whole, SDL_Rect& changed) {
  changed = SDL_Rect{0, 0, 0, 0};
  const int border = p.shown.mono ? 0 : p.shown.border & 15;
  if (p.indexed.size() != static_cast<size_t>(kPictureWidth) * kPictureHeight || border != p.borderIndex) {
    p.indexed.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, static_cast<uint8_t>(border));
    p.borderIndex = border;
    p.drawn.clear();
  }
  int sx0 = 0, sy0 = 0, sx1 = kPictureWidth, sy1 = kPictureHeight;
  const bool everything = whole || p.drawn.empty();
  const std::vector<uint32_t> before = p.drawn;
  p.shownPhase = BlinkPhaseAt(now);
  p.shownBlinks = FrameBlinks(p.shown);
  RasterizeIndexedInto(p.shown, p.shownPhase, p.drawn, p.indexed.data(), kPictureWidth, kBorderWidth,
                       kBorderHeight);
  if (!everything) {
    // The cells drawn again, as a rectangle of picture pixels.
    int c0 = kFrameColumns, c1 = -1, r0 = kFrameRows, r1 = -1;
    for (int i = 0; i < kFrameCells; ++i) {
      if (before[static_cast<size_t>(i)] == p.drawn[static_cast<size_t>(i)]) continue;
      c0 = std::min(c0, i % kFrameColumns);
      c1 = std::max(c1, i % kFrameColumns);
      r0 = std::min(r0, i / kFrameColumns);
      r1 = std::max(r1, i / kFrameColumns);
    }
    if (c1 < 0) return;
    sx0 = kBorderWidth + c0 * kCellWidth;
    sx1 = kBorderWidth + (c1 + 1) * kCellWidth;
    sy0 = kBorderHeight + r0 * kCellHeight;
    sy1 = kBorderHeight + (r1 + 1) * kCellHeight;
  }
  int tx0 = 0, tx1 = 0, ty0 = 0, ty1 = 0;
  TargetSpan(p.xs, sx0, sx1, tx0, tx1);
  TargetSpan(p.ys, sy0, sy1, ty0, ty1);
  // Only what lies inside the window (a picture larger than a tiny window
  // is cut at its edges).
  tx0 = std::max(tx0, -p.layoutX);
  ty0 = std::max(ty0, -p.layoutY);
  tx1 = std::min(tx1, p.canvas->w - p.layoutX);
  ty1 = std::min(ty1, p.canvas->h - p.layoutY);
  if (tx1 <= tx0 || ty1 <= ty0) return;
  uint32_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = 0xFF000000u | VgaColor(i);
  const int pitch = p.canvas->pitch / 4;
  auto* pixels = static_cast<uint32_t*>(p.canvas->pixels) + static_cast<size_t>(p.layoutY + ty0) * pitch + p.layoutX + tx0;
  ScaleIndexed(p.indexed.data(), kPictureWidth, palette, p.xs, p.ys, tx0, ty0, tx1, ty1, pixels, pitch, p.rows);
  changed = whole ? SDL_Rect{0, 0, p.canvas->w, p.canvas->h}
                  : SDL_Rect{p.layoutX + tx0, p.layoutY + ty0, tx1 - tx0, ty1 - ty0};
}

// Copies the changed part of the canvas onto the window surface and shows
// it; false when the surface no longer has the canvas's size.
bool ShowOnSurface(WindowPainter& p, SDL_Surface* surface, SDL_Rect rect) {
  if (!surface || surface->w != p.canvas->w || surface->h != p.canvas->h) return false;
  SDL_Rect to = rect;
  sdl_lib::SDL_BlitSurface(p.canvas, &rect, surface, &to);
  sdl_lib::SDL_UpdateWindowSurfaceRects(p.window, &rect, 1);
  return true;
}

// Draws p.shown and shows it (or leaves it for the window's thread).
void Paint(WindowPainter& p, int64_t now, bool whole) {
  SDL_Surface* surface = nullptr;
  int width = 0, height = 0;
  if (!OutputSize(p, surface, width, height)) return;
  if (!p.canvas || p.canvas->w != width || p.canvas->h != height) {
    if (!MakeCanvas(p, width, height)) return;
    whole = true;
  }
  SDL_Rect changed;
  DrawCanvas(p, now, whole, changed);
  if (changed.w <= 0 || changed.h <= 0) return;
  if (p.presentsItself) {
    if (!ShowOnSurface(p, surface, changed)) {
      std::lock_guard<std::mutex> lock(p.mutex);
      p.redraw = true;
      return;
    }
    std::lock_guard<std::mutex> lock(p.mutex);
    ++p.pictures;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.handOver = true;
    p.handOverX = changed.x;
    p.handOverY = changed.y;
    p.handOverWidth = changed.w;
    p.handOverHeight = changed.h;
    p.handOverPending = true;
  }
  SDL_Event wake{};
  wake.type = p.wakeEvent;
  sdl_lib::SDL_PushEvent(&wake);
}

void PainterLoop(WindowPainter& p) {
  std::unique_lock<std::mutex> lock(p.mutex);
  while (!p.stop) {
    const int64_t now = Now(p);
    const bool due = !p.handOver && (p.hasNext || p.redraw || BlinkChanged(p, now));
    const int64_t allowed = p.lastPictureNs + std::max({p.refreshNs, kShortestPictureNs, p.pictureCpuNs * kPictureShare});
    if (due && now >= allowed) {
      if (p.hasNext) p.shown = p.next;
      p.hasNext = false;
      const bool whole = p.redraw;
      p.redraw = false;
      lock.unlock();
      const int64_t cpu = ThreadCpuNs();
      Paint(p, now, whole);
      p.pictureCpuNs = (p.pictureCpuNs * 3 + (ThreadCpuNs() - cpu)) / 4;
      p.lastPictureNs = now;
      lock.lock();
      continue;
    }
    int64_t wake = kNoDeadline;
    if (due)
      wake = allowed;
    else if (p.shownBlinks && !p.handOver)
      wake = NextBlinkChangeNs(now);
    if (wake == kNoDeadline)
      p.changed.wait(lock);
    else
      p.changed.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(p.originNs + wake)));
  }
}

}  // namespace

void PainterStart(WindowPainter& p) {
  p.stop = false;
  p.redraw = true;
  p.thread = std::thread([&p] {
    PainterLoop(p);
    // SDL keeps its error text per thread; a thread SDL did not start must
    // free it itself, or a failed SDL call here leaks it.
    sdl_lib::SDL_TLSCleanup();
  });
}

void PainterShow(WindowPainter& p, const Frame& frame) {
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.next = frame;
    p.hasNext = true;
  }
  p.changed.notify_one();
}

void PainterRedraw(WindowPainter& p) {
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.redraw = true;
  }
  p.changed.notify_one();
}

void PainterHandOver(WindowPainter& p) {
  if (!p.handOverPending.load()) return;
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (!ShowOnSurface(p, sdl_lib::SDL_GetWindowSurface(p.window),
                       SDL_Rect{p.handOverX, p.handOverY, p.handOverWidth, p.handOverHeight}))
      p.redraw = true;
    else
      ++p.pictures;
    p.handOver = false;
    p.handOverPending = false;
  }
  p.changed.notify_one();
}

void PainterStop(WindowPainter& p) {
  if (p.thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(p.mutex);
      p.stop = true;
    }
    p.changed.notify_one();
    p.thread.join();
  }
  if (p.canvas) sdl_lib::SDL_FreeSurface(p.canvas);
  p.canvas = nullptr;
}

}  // namespace textshow
