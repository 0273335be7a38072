// Export's pictures: the rasterizer's image as palette indices, stretched
// and enlarged.
#include "frontends/export/picture.h"

#include <cstring>

namespace textshow {

namespace {

// The palette index of a colour of the VGA palette (every colour the
// rasterizer draws is one).
uint8_t IndexOfColour(uint32_t rgb) {
  for (int i = 0; i < 16; ++i)
    if (VgaColor(i) == rgb) return static_cast<uint8_t>(i);
  return 0;
}

}  // namespace

void PictureSize(const PictureOptions& o, int& width, int& height) {
  int w = o.border ? kPictureWidth : kRasterWidth;
  int h = o.border ? kPictureHeight : kRasterHeight;
  if (o.aspect) h = w * 3 / 4;  // 720 x 540, or 792 x 594 with the margin
  width = w * o.scale;
  height = h * o.scale;
}

void DrawPicture(const Frame& frame, BlinkPhase phase, const PictureOptions& o, PictureScratch& scratch,
                 IndexedPicture& out) {
  const int sw = o.border ? kPictureWidth : kRasterWidth, sh = o.border ? kPictureHeight : kRasterHeight;
  if (scratch.width != sw || scratch.height != sh) {
    scratch.width = sw;
    scratch.height = sh;
    scratch.indexed.assign(static_cast<size_t>(sw) * static_cast<size_t>(sh), 0);
    scratch.drawn.clear();
    scratch.borderIndex = -1;
  }
  if (o.border) {
    int b = IndexOfColour(BorderColor(frame));
    if (b != scratch.borderIndex) {
      std::memset(scratch.indexed.data(), b, scratch.indexed.size());
      scratch.drawn.clear();
      scratch.borderIndex = b;
    }
  }
  RasterizeIndexedInto(frame, phase, scratch.drawn, scratch.indexed.data(), sw, o.border ? kBorderWidth : 0,
                       o.border ? kBorderHeight : 0);

  int width = 0, height = 0;
  PictureSize(o, width, height);
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int rows = height / o.scale;  // rows before enlarging
  for (int y = 0; y < rows; ++y) {
    // The source row whose span holds the middle of this row.
    int from = static_cast<int>((2LL * y + 1) * sh / (2LL * rows));
    const uint8_t* src = scratch.indexed.data() + static_cast<size_t>(from) * static_cast<size_t>(sw);
    uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * o.scale * static_cast<size_t>(width);
    if (o.scale == 1) {
      std::memcpy(dst, src, static_cast<size_t>(sw));
    } else {
      for (int x = 0; x < sw; ++x) std::memset(dst + static_cast<size_t>(x) * o.scale, src[x], static_cast<size_t>(o.scale));
      for (int r = 1; r < o.scale; ++r) std::memcpy(dst + static_cast<size_t>(r) * width, dst, static_cast<size_t>(width));
    }
  }
}

void PaletteRgb(int index, uint8_t rgb[3]) {
  uint32_t c = VgaColor(index);
  rgb[0] = static_cast<uint8_t>(c >> 16);
  rgb[1] = static_cast<uint8_t>(c >> 8);
  rgb[2] = static_cast<uint8_t>(c);
}

void PictureToRgb(const IndexedPicture& picture, std::vector<uint8_t>& rgb) {
  uint8_t palette[16][3];
  for (int i = 0; i < 16; ++i) PaletteRgb(i, palette[i]);
  rgb.resize(picture.pixels.size() * 3);
  uint8_t* out = rgb.data();
  for (uint8_t index : picture.pixels) {
    const uint8_t* c = palette[index & 15];
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    out += 3;
  }
}

}  // namespace textshow
