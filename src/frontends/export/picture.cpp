// Export's pictures: the rasterizer's image as palette indices or RGB,
// stretched and enlarged.
#include "frontends/export/picture.h"

#include <array>
#include <cstring>
#include <utility>

namespace textshow {

namespace {

// The palette index of a colour of the VGA palette (every colour the
// rasterizer draws is one).
uint8_t IndexOfColour(uint32_t rgb) {
  for (int i = 0; i < 16; ++i)
    if (VgaColor(i) == rgb) return static_cast<uint8_t>(i);
  return 0;
}

// Where a row of the stretched picture comes from: page row a, and where
// the row reaches into the next page row, that row b with share partB of
// whole (b == a and partB 0 otherwise).
struct RowSource {
  int a = 0;
  int b = 0;
  int partB = 0;
  int whole = 1;
};

// Row k of `rows` stretched rows made from `pageRows` rows (rows >= pageRows):
// row k covers page rows from k * pageRows / rows to (k + 1) * pageRows /
// rows, shorter than one page row, so it reaches into two at most.
RowSource SourceOfRow(int k, int rows, int pageRows) {
  RowSource s;
  int64_t start = int64_t{k} * pageRows, end = start + pageRows;  // in 1/rows of a page row
  s.a = s.b = static_cast<int>(start / rows);
  int64_t boundary = int64_t{s.a + 1} * rows;
  if (rows == pageRows || end <= boundary || s.a + 1 >= pageRows) return s;
  s.b = s.a + 1;
  s.partB = static_cast<int>(end - boundary);
  s.whole = pageRows;
  return s;
}

// The palette entry of colours a and b blended with thirdsOfB thirds of b
// (0-3): entries 16-255 hold, for each pair a < b in order, a with a third
// of b, then a with two thirds of b.
uint8_t BlendIndex(uint8_t a, uint8_t b, int thirdsOfB) {
  if (thirdsOfB <= 0 || a == b) return a;
  if (thirdsOfB >= 3) return b;
  if (a > b) {
    std::swap(a, b);
    thirdsOfB = 3 - thirdsOfB;
  }
  int pair = a * 15 - a * (a - 1) / 2 + (b - a - 1);
  return static_cast<uint8_t>(16 + pair * 2 + thirdsOfB - 1);
}

using Palette = std::array<std::array<uint8_t, 3>, 256>;

const Palette& FullPalette() {
  static const Palette palette = [] {
    Palette p{};
    for (int i = 0; i < 16; ++i) {
      uint32_t c = VgaColor(i);
      p[static_cast<size_t>(i)] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    }
    for (int a = 0; a < 16; ++a)
      for (int b = a + 1; b < 16; ++b)
        for (int t = 1; t <= 2; ++t) {
          auto& entry = p[BlendIndex(static_cast<uint8_t>(a), static_cast<uint8_t>(b), t)];
          for (int ch = 0; ch < 3; ++ch)
            entry[static_cast<size_t>(ch)] = static_cast<uint8_t>(
                (p[static_cast<size_t>(a)][static_cast<size_t>(ch)] * (3 - t) + p[static_cast<size_t>(b)][static_cast<size_t>(ch)] * t + 1) / 3);
        }
    return p;
  }();
  return palette;
}

// Rasterizes the frame into scratch.indexed: the page, with its margin
// where the options ask for it.
void DrawPage(const Frame& frame, BlinkPhase phase, const PictureOptions& o, PictureScratch& scratch) {
  const int sw = o.border ? kPictureWidth : kRasterWidth, sh = o.border ? kPictureHeight : kRasterHeight;
  if (scratch.width != sw || scratch.height != sh) {
    scratch.width = sw;
    scratch.height = sh;
    scratch.indexed.assign(static_cast<size_t>(sw) * static_cast<size_t>(sh), 0);
    scratch.drawn.clear();
    scratch.borderIndex = -1;
    scratch.rgbFrom.clear();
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
}

// Writes a row of `count` values, each repeated `scale` times.
template <typename T>
void EnlargeRow(const T* src, int count, int scale, T* dst) {
  if (scale == 1) {
    std::memcpy(dst, src, static_cast<size_t>(count) * sizeof(T));
  } else if (scale == 2) {
    for (int x = 0; x < count; ++x) dst[2 * x] = dst[2 * x + 1] = src[x];
  } else {
    for (int x = 0; x < count; ++x)
      for (int k = 0; k < scale; ++k) dst[x * scale + k] = src[x];
  }
}

}  // namespace

void PictureSize(const PictureOptions& o, int& width, int& height) {
  int w = o.border ? kPictureWidth : kRasterWidth;
  int h = o.border ? kPictureHeight : kRasterHeight;
  if (o.aspect) h = w * 3 / 4;  // 720 x 540, or 792 x 594 with the margin
  width = w * o.scale;
  height = h * o.scale;
}

int PictureColours(const PictureOptions& o) { return o.aspect ? 256 : 16; }

void DrawPicture(const Frame& frame, BlinkPhase phase, const PictureOptions& o, PictureScratch& scratch,
                 IndexedPicture& out) {
  DrawPage(frame, phase, o, scratch);
  const int sw = scratch.width, sh = scratch.height;
  int width = 0, height = 0;
  PictureSize(o, width, height);
  out.width = width;
  out.height = height;
  out.colours = PictureColours(o);
  out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  scratch.blendRow.resize(static_cast<size_t>(sw));
  const int rows = height / o.scale;  // rows before enlarging
  for (int y = 0; y < rows; ++y) {
    RowSource from = SourceOfRow(y, rows, sh);
    const uint8_t* a = scratch.indexed.data() + static_cast<size_t>(from.a) * static_cast<size_t>(sw);
    const uint8_t* b = scratch.indexed.data() + static_cast<size_t>(from.b) * static_cast<size_t>(sw);
    int thirds = (3 * from.partB + from.whole / 2) / from.whole;
    const uint8_t* src = thirds >= 3 ? b : a;
    if (thirds == 1 || thirds == 2) {
      for (int x = 0; x < sw; ++x) scratch.blendRow[static_cast<size_t>(x)] = BlendIndex(a[x], b[x], thirds);
      src = scratch.blendRow.data();
    }
    uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * o.scale * static_cast<size_t>(width);
    EnlargeRow(src, sw, o.scale, dst);
    for (int r = 1; r < o.scale; ++r) std::memcpy(dst + static_cast<size_t>(r) * width, dst, static_cast<size_t>(width));
  }
}

void DrawPictureRgb(const Frame& frame, BlinkPhase phase, const PictureOptions& o, PictureScratch& scratch,
                    RgbImage& out) {
  DrawPage(frame, phase, o, scratch);
  const int sw = scratch.width, sh = scratch.height;
  PictureOptions unscaled = o;
  unscaled.scale = 1;
  int width = 0, height = 0;
  PictureSize(unscaled, width, height);
  bool all = out.width != width || out.height != height || scratch.rgbFrom.size() != scratch.indexed.size();
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  scratch.changedFrom.assign(static_cast<size_t>(sh), 0);
  scratch.changedTo.assign(static_cast<size_t>(sh), all ? sw : 0);
  if (all) {
    scratch.rgbFrom = scratch.indexed;
  } else {
    for (int r = 0; r < sh; ++r) {
      size_t at = static_cast<size_t>(r) * static_cast<size_t>(sw);
      const uint8_t* now = scratch.indexed.data() + at;
      uint8_t* before = scratch.rgbFrom.data() + at;
      if (std::memcmp(now, before, static_cast<size_t>(sw)) == 0) continue;
      int from = 0, to = sw;
      while (now[from] == before[from]) ++from;
      while (now[to - 1] == before[to - 1]) --to;
      std::memcpy(before + from, now + from, static_cast<size_t>(to - from));
      scratch.changedFrom[static_cast<size_t>(r)] = from;
      scratch.changedTo[static_cast<size_t>(r)] = to;
    }
  }
  const Palette& palette = FullPalette();
  for (int y = 0; y < height; ++y) {
    RowSource src = SourceOfRow(y, height, sh);
    int fa = scratch.changedFrom[static_cast<size_t>(src.a)], ta = scratch.changedTo[static_cast<size_t>(src.a)];
    int fb = scratch.changedFrom[static_cast<size_t>(src.b)], tb = scratch.changedTo[static_cast<size_t>(src.b)];
    if (fa == ta) fa = fb, ta = tb;
    if (fb == tb) fb = fa, tb = ta;
    if (fa == ta) continue;
    const int x0 = fa < fb ? fa : fb, x1 = ta > tb ? ta : tb;
    const uint8_t* a = scratch.indexed.data() + static_cast<size_t>(src.a) * static_cast<size_t>(sw);
    const uint8_t* b = scratch.indexed.data() + static_cast<size_t>(src.b) * static_cast<size_t>(sw);
    uint8_t* dst = out.rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x0)) * 3;
    if (src.partB == 0) {
      for (int x = x0; x < x1; ++x, dst += 3) {
        const auto& c = palette[a[x]];
        dst[0] = c[0];
        dst[1] = c[1];
        dst[2] = c[2];
      }
      continue;
    }
    const int wa = src.whole - src.partB, wb = src.partB, half = src.whole / 2;
    for (int x = x0; x < x1; ++x, dst += 3) {
      const auto& ca = palette[a[x]];
      const auto& cb = palette[b[x]];
      for (int ch = 0; ch < 3; ++ch)
        dst[ch] = static_cast<uint8_t>((ca[static_cast<size_t>(ch)] * wa + cb[static_cast<size_t>(ch)] * wb + half) / src.whole);
    }
  }
}

void EnlargeRgb(const RgbImage& picture, int scale, std::vector<uint8_t>& rgb) {
  const size_t width = static_cast<size_t>(picture.width) * static_cast<size_t>(scale);
  rgb.resize(width * static_cast<size_t>(picture.height) * static_cast<size_t>(scale) * 3);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* src = picture.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width) * 3;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(scale) * width * 3;
    for (int x = 0; x < picture.width; ++x)
      for (int k = 0; k < scale; ++k) std::memcpy(dst + (static_cast<size_t>(x) * scale + k) * 3, src + x * 3, 3);
    for (int r = 1; r < scale; ++r) std::memcpy(dst + static_cast<size_t>(r) * width * 3, dst, width * 3);
  }
}

void PaletteRgb(int index, uint8_t rgb[3]) { std::memcpy(rgb, FullPalette()[static_cast<size_t>(index & 255)].data(), 3); }

void PictureToRgb(const IndexedPicture& picture, std::vector<uint8_t>& rgb) {
  const Palette& palette = FullPalette();
  rgb.resize(picture.pixels.size() * 3);
  uint8_t* out = rgb.data();
  for (uint8_t index : picture.pixels) {
    std::memcpy(out, palette[index].data(), 3);
    out += 3;
  }
}

}  // namespace textshow
