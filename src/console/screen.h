// The text screen's direct-writing primitives: frames, blanked and painted
// rectangles, a string at a position, the monochrome rewrite of stored
// cells, and the small integer helpers the effects use.
//
// Rows and columns count from 1, rectangles are top, left, bottom, right,
// inclusive. The primitives check no contract and report nothing; outside
// their contracts they stay memory-safe: a cell is written at the offset
// (row - 1) * 80 + (column - 1) from the start of its page, as on the PC,
// and only when that offset lies inside video memory. Integer arguments
// are 16-bit values: a wider one is cut to its low 16 bits.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/machine.h"

namespace textshow {

// Attribute 255 in DrawBox, ClearRegion and PrintAt: keep the attribute on
// the screen and write the character only.
inline constexpr int kKeepAttribute = 255;

// Sets the video segment (B800h, B000h on a monochrome adapter), the
// retrace port (never needed on the emulated VGA) and the adapter mark,
// once.
void VideoInit(Machine& m);

// A frame on page 0 in one of the four line styles, or of the character
// whose code is the style's low 8 bits.
void DrawBox(Machine& m, int top, int left, int bottom, int right, int style, int attribute);

// Spaces in the attribute on page 0; row and column counts modulo 256.
void ClearRegion(Machine& m, int top, int left, int bottom, int right, int attribute);

// New attributes on page 0, characters kept; 255 is written as it is.
void PaintRegion(Machine& m, int top, int left, int bottom, int right, int attribute);

// As PaintRegion, on the active page, with the mouse pointer hidden.
void PaintRegionPaged(Machine& m, int top, int left, int bottom, int right, int attribute);

// The characters of the text on consecutive cells of page 0 from (row,
// column): after column 80 comes column 1 of the next row.
void PrintAt(Machine& m, std::string_view text, int row, int column, int attribute);

// For a monochrome display: every cell whose foreground bits 0-2 are not 0
// gets (a AND 8Fh) OR 07h. Count is clipped to the cells given.
void MonoAttributes(std::span<Cell> cells, int count);

int MaxInt(int a, int b);
int MinInt(int a, int b);
// low when value < low, else high when value > high, else value.
int Clamp(int value, int low, int high);
// start, start + 1, ... (16-bit) into count elements; clipped to the span.
void FillSequence(std::span<int16_t> destination, int start, int count);

// Index into video memory of a cell of a page, or -1 outside it. (Here,
// inline: the region copies call it for every cell.)
inline int VideoIndex(const Machine&, int pageStartCell, int row, int column) {
  int64_t index = static_cast<int64_t>(pageStartCell) + (static_cast<int64_t>(row) - 1) * kColumns +
                  (static_cast<int64_t>(column) - 1);
  if (index < 0 || index >= kVideoCells) return -1;
  return static_cast<int>(index);
}

// The first cell of display page p (the BIOS page size in whole 16-byte
// units), and of the active page.
int PageStart(const Machine& m, int page);
int ActivePageStart(const Machine& m);

}  // namespace textshow
