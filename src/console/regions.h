// Rectangle copies between cell arrays and the display, the four scrolls,
// and the unpacking of run-length coded screen records.
//
// Outside their contracts (rectangles off the screen, short sources,
// records whose stream ends early) these stay memory-safe: nothing is read
// outside the span given or written outside video memory or the
// destination.
#pragma once

#include <cstdint>
#include <span>

#include "console/machine.h"

namespace textshow {

// The display cell (top + i, left + j) of the active page receives source
// element i * w + j; the mouse pointer is hidden during the copy.
void RestoreRegion(Machine& m, int top, int left, int bottom, int right, int w,
                   std::span<const Cell> source);

// The rectangle of the active page, row by row, into consecutive elements.
void SaveRegion(Machine& m, int top, int left, int bottom, int right, std::span<Cell> destination);

// Moves the cells inside the rectangle by n rows or columns on the given
// page (255: the active page); the strip left behind gets spaces and keeps
// its attributes. n = 0 does nothing. Outside the contract they work on
// the part of the rectangle on the page's 25 x 80 screen, n < 0 does
// nothing and n beyond the rectangle's extent blanks all of it.
void ScrollRegionUp(Machine& m, int top, int left, int bottom, int right, int n, int page);
void ScrollRegionDown(Machine& m, int top, int left, int bottom, int right, int n, int page);
void ScrollRegionLeft(Machine& m, int top, int left, int bottom, int right, int n, int page);
void ScrollRegionRight(Machine& m, int top, int left, int bottom, int right, int n, int page);

// The attribute transform of an unpacked cell; any other mode keeps it.
uint8_t ApplyAttributeMode(uint8_t attribute, int mode);

// Unpacks a packed screen record (its words from the header on: word 0 =
// top row | left column << 8, word 1 = bottom row | right column << 8,
// then the cell stream) into destination at element (row - 1) * 80 +
// (column - 1), with the attribute mode applied. A stream that ends early
// stops the unpacking; cells outside the destination are skipped.
void UnpackRegion(Machine& m, std::span<const int16_t> record, std::span<Cell> destination, int mode);

}  // namespace textshow
