// The text display as pixels: a Frame drawn the way a VGA adapter draws
// mode 03h (or mode 07h for a monochrome display) with its 9 x 16 cells,
// its palette, attribute blink, the text cursor and the mouse driver's
// text pointer. The window shows these images; picture and video export
// write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontends/frame.h"

namespace textshow {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kRasterWidth = kFrameColumns * kCellWidth;   // 720
inline constexpr int kRasterHeight = kFrameRows * kCellHeight;    // 400

// The overscan margin drawn around the page, on each side. 36 x 20 is 5 %
// of the page either way, and makes the whole picture 792 x 440, which at
// the display's pixel aspect of 20:27 is exactly 4:3.
inline constexpr int kBorderWidth = 36;
inline constexpr int kBorderHeight = 20;
inline constexpr int kPictureWidth = kRasterWidth + 2 * kBorderWidth;    // 792
inline constexpr int kPictureHeight = kRasterHeight + 2 * kBorderHeight; // 440

// Scan lines of the text cursor within a cell (counted from 0), and the
// scan line of the monochrome underline.
inline constexpr int kCursorFirstLine = 13;
inline constexpr int kCursorLastLine = 14;
inline constexpr int kUnderlineLine = 13;

// The mouse driver's default text pointer: the cell under it is ANDed with
// the screen mask and XORed with the cursor mask, so its character stays
// and its foreground and background colours are inverted (intensity and
// blink bits kept).
inline constexpr uint16_t kPointerScreenMask = 0xFFFF;
inline constexpr uint16_t kPointerCursorMask = 0x7700;

// An RGB image, 3 bytes a pixel (red, green, blue), rows top to bottom.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  // The pixel at x, y as 0xRRGGBB; the caller keeps x, y inside the image.
  uint32_t Pixel(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
};

// Which half of their blink cycles the blinking things are in: text with
// attribute bit 7 shows its foreground only while textOn; the cursor shows
// only while cursorOn.
struct BlinkPhase {
  bool textOn = true;
  bool cursorOn = true;
  bool operator==(const BlinkPhase&) const = default;
};

// The phases at a moment of display time. The VGA counts its 70.09 Hz
// frames: the cursor changes every 8 frames, blinking text every 16
// (about 229 ms on, 229 ms off); both are on at time 0.
BlinkPhase BlinkPhaseAt(int64_t ns);

// The first moment after ns at which either phase changes.
int64_t NextBlinkChangeNs(int64_t ns);

// The first moment after ns at which the phase of blinking text changes.
int64_t NextTextBlinkChangeNs(int64_t ns);

// Whether the picture of the frame can change with the blink phase: with
// a blinking attribute on the page (the pointer's cell as it is drawn), with
// the cursor shown on the page, or either.
bool FrameHasBlinkingText(const Frame& frame);
bool FrameShowsCursor(const Frame& frame);
bool FrameBlinks(const Frame& frame);

// The colour of a palette index 0-15 (taken modulo 16) as 0xRRGGBB.
uint32_t VgaColor(int index);

// Monochrome shades: what a monochrome display shows for "off", normal and
// bright pixels.
inline constexpr uint32_t kMonoBlack = 0x000000;
inline constexpr uint32_t kMonoNormal = 0xAAAAAA;
inline constexpr uint32_t kMonoBright = 0xFFFFFF;

// Draws the 80 x 25 page of the frame into out (made 720 x 400): each cell
// its 8 x 16 glyph in 9 pixel columns, the 9th column repeating the 8th for
// characters C0h-DFh and background for all others; colour attributes
// through the VGA palette, or monochrome attributes for frame.mono; the
// cursor and the mouse pointer when the frame shows them.
void RasterizeFrameInto(const Frame& frame, BlinkPhase phase, RgbImage& out);
RgbImage RasterizeFrame(const Frame& frame, BlinkPhase phase);

// The page as palette indices (0-15, one byte a pixel, VgaColor's
// numbers), drawn into pixels, an image `stride` bytes wide, with its top
// left corner at x0, y0: the same picture as RasterizeFrameInto. drawn
// holds how each cell was drawn there the last time (empty, or
// kNothingDrawn, for none): only the cells that look different are drawn
// again, so that a picture that changed in a few cells costs a few cells.
inline constexpr uint32_t kNothingDrawn = 0xFFFFFFFF;
void RasterizeIndexedInto(const Frame& frame, BlinkPhase phase, std::vector<uint32_t>& drawn, uint8_t* pixels,
                          int stride, int x0, int y0);

// The colour of the overscan margin: the frame's border colour, or black on
// a monochrome display (which has none).
uint32_t BorderColor(const Frame& frame);

// The page with its overscan margin: 792 x 440, the page at
// (kBorderWidth, kBorderHeight).
void RasterizePictureInto(const Frame& frame, BlinkPhase phase, RgbImage& out);
RgbImage RasterizePicture(const Frame& frame, BlinkPhase phase);

}  // namespace textshow
