// The picture that export writes: the rasterizer's image of a frame (the
// page alone or with its overscan margin), stretched to 4:3 and enlarged
// by a whole number, as palette indices 0-15 (the colours of the VGA
// palette, which the monochrome shades are among) and as RGB.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/frame.h"
#include "frontends/raster.h"

namespace textshow {

struct PictureOptions {
  int scale = 1;        // --scale: every pixel an N x N block
  bool aspect = false;  // --aspect: rows stretched to 4:3 (720 x 400 becomes 720 x 540)
  bool border = false;  // --border: the overscan margin around the page
};

// Palette indices, one byte a pixel, rows top to bottom.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  bool operator==(const IndexedPicture&) const = default;
};

// The size of the pictures the options give.
void PictureSize(const PictureOptions& o, int& width, int& height);

// What the drawing keeps from one picture to the next: the page as
// indices before stretching, how each of its cells was drawn, and the
// margin's colour, so that only what changed is drawn again.
struct PictureScratch {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indexed;
  std::vector<uint32_t> drawn;
  int borderIndex = -1;
};

// Draws the frame at the blink phase into out (sized by PictureSize). The
// 4:3 stretch repeats rows (the nearest source row for each), so that
// every pixel keeps one of the 16 colours.
void DrawPicture(const Frame& frame, BlinkPhase phase, const PictureOptions& o, PictureScratch& scratch,
                 IndexedPicture& out);

// The colour of palette index i as R, G, B bytes.
void PaletteRgb(int index, uint8_t rgb[3]);

// The picture as RGB, 3 bytes a pixel.
void PictureToRgb(const IndexedPicture& picture, std::vector<uint8_t>& rgb);

}  // namespace textshow
