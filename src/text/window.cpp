// Boxes, paint, border and shake.
#include "text/window.h"

#include <algorithm>

#include "console/clock.h"
#include "console/input.h"
#include "console/screen.h"

namespace textshow {

namespace {

// PaintRegion over the part of the rectangle that lies on the screen.
void PaintOnScreen(Machine& m, int top, int left, int bottom, int right, int attribute) {
  top = std::max(top, 1);
  left = std::max(left, 1);
  bottom = std::min(bottom, kRows);
  right = std::min(right, kColumns);
  if (top > bottom || left > right) return;
  PaintRegion(m, top, left, bottom, right, attribute);
}

void SetStartAddress(Machine& m, int cells) {
  // The writes go to ports 3D4h/3D5h; a monochrome adapter's controller
  // answers at 3B4h and never sees them.
  if (m.crtPortByte == kCrtMono) return;
  m.crtStart = cells;
}

}  // namespace

uint8_t DrawingAttribute(int foreground, int background) {
  return static_cast<uint8_t>((background * 16 + foreground) & 0xFF);
}

void WindowBox(Machine& m, int top, int left, int bottom, int right, int style, int attribute, int shadow) {
  MouseHide(m);
  DrawBox(m, top, left, bottom, right, style, attribute);
  ClearRegion(m, top + 1, left + 1, bottom - 1, right - 1, attribute);
  if (shadow != 0) {
    PaintOnScreen(m, top + 1, left - 2, bottom + 1, left - 1, shadow);
    PaintOnScreen(m, bottom + 1, left - 2, bottom + 1, right - 2, shadow);
  }
  MouseShow(m);
}

void PaintWindow(Machine& m, int top, int left, int bottom, int right, int attribute) {
  PaintRegion(m, top, left, bottom, right, attribute);
}

void DrawBorder(Machine& m, int style, int attribute) {
  if (style == 0) style = 1;
  DrawBox(m, 1, 1, 25, 80, style, attribute);
}

// Kept: the loop runs count + 1 times (SHAKE with no number shakes once,
// SHAKE 2 three times).
void ShakeScreen(Machine& m, int count) {
  for (int i = 0; i <= count; ++i) {
    SetStartAddress(m, 80);
    WaitTicks(m, 1);
    SetStartAddress(m, 0);
    WaitTicks(m, 1);
  }
}

}  // namespace textshow
