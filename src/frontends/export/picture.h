// The picture that export writes: the rasterizer's image of a frame (the
// page alone or with its overscan margin), stretched to 4:3 and enlarged
// by a whole number. As palette indices (GIF, PNG): the 16 colours of the
// VGA palette (which the monochrome shades are among), and with the 4:3
// stretch also the blends of two of them in thirds, 256 colours in all. As
// RGB (video, PDF): the stretch blends rows by exactly how much of each
// the stretched row covers.
#pragma once

#include <cstdint>
#include <vector>

#include "frontends/frame.h"
#include "frontends/raster.h"

namespace textshow {

struct PictureOptions {
  int scale = 1;        // --scale: every pixel an N x N block
  bool aspect = false;  // --aspect: rows stretched to 4:3 (720 x 400 becomes 720 x 540), smoothed
  bool border = false;  // --border: the overscan margin around the page
};

// Palette indices, one byte a pixel, rows top to bottom; indices below
// `colours` (PaletteRgb gives their colours).
struct IndexedPicture {
  int width = 0;
  int height = 0;
  int colours = 16;
  std::vector<uint8_t> pixels;
  bool operator==(const IndexedPicture&) const = default;
};

// The size of the pictures the options give.
void PictureSize(const PictureOptions& o, int& width, int& height);

// How many palette entries the options' indexed pictures use: 16, or 256
// with the 4:3 stretch (the 16, then two blends of each pair of them).
int PictureColours(const PictureOptions& o);

// What the drawing keeps from one picture to the next: the page as
// indices before stretching, how each of its cells was drawn, and the
// margin's colour, so that only what changed is drawn again; for the RGB
// picture, the page it was last made from.
struct PictureScratch {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> indexed;
  std::vector<uint32_t> drawn;
  int borderIndex = -1;
  std::vector<uint8_t> rgbFrom;
  std::vector<int> changedFrom, changedTo;  // the changed columns of each page row
  std::vector<uint8_t> blendRow;
};

// Draws the frame at the blink phase into out (sized by PictureSize). The
// 4:3 stretch makes each row from the one or two page rows it covers: a
// row that covers two in shares near a third and two thirds is the blend
// of their colours in thirds (palette entries 16-255), one nearer all of a
// row is that row.
void DrawPicture(const Frame& frame, BlinkPhase phase, const PictureOptions& o, PictureScratch& scratch,
                 IndexedPicture& out);

// Draws the frame at the blink phase as RGB before the enlargement
// (PictureSize with scale 1), the 4:3 stretch blending the two page rows a
// row covers by their exact shares. Only the rows whose page rows changed
// since the call before (with the same scratch and out) are made again.
void DrawPictureRgb(const Frame& frame, BlinkPhase phase, const PictureOptions& o, PictureScratch& scratch,
                    RgbImage& out);

// The picture enlarged: every pixel a scale x scale block, 3 bytes a pixel.
void EnlargeRgb(const RgbImage& picture, int scale, std::vector<uint8_t>& rgb);

// The colour of palette index i (0-255) as R, G, B bytes.
void PaletteRgb(int index, uint8_t rgb[3]);

// The picture as RGB, 3 bytes a pixel.
void PictureToRgb(const IndexedPicture& picture, std::vector<uint8_t>& rgb);

}  // namespace textshow
