// Text-mode windows: framed boxes with their shadow, painted regions, the
// border around the screen, and the screen shake.
#pragma once

#include <cstdint>

#include "console/machine.h"

namespace textshow {

// The attribute PAINT and BORDER draw in: the low 8 bits of b * 16 + f, a
// plain sum, so a blinking foreground (16-31) carries into the background.
uint8_t DrawingAttribute(int foreground, int background);

// A frame, its inside blanked in the attribute, and, when shadow is not 0,
// the shadow strips down and to the left in that attribute (clipped to the
// screen). The mouse pointer is hidden meanwhile.
void WindowBox(Machine& m, int top, int left, int bottom, int right, int style, int attribute, int shadow);

// Recolours a rectangle, characters kept.
void PaintWindow(Machine& m, int top, int left, int bottom, int right, int attribute);

// A frame around the whole 80 x 25 screen; style 0 is style 1.
void DrawBorder(Machine& m, int style, int attribute);

// count + 1 times the picture jumps up one row for a tick and back (none
// for a negative count). The CRT controller is written at its colour
// ports, so on a monochrome adapter the shake only waits.
void ShakeScreen(Machine& m, int count);

}  // namespace textshow
