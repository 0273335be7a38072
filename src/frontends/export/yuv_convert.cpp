// The colour conversion of yuv_convert.h in 16-bit fixed point: the BT.709
// matrix scaled to the 16-235 (luma) and 16-240 (chroma) ranges.
#include "frontends/export/yuv_convert.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace textshow {

namespace {

// Each row of the matrix times 65536, rounded so that the chroma rows sum
// to zero (grey has no colour).
constexpr int kYr = 11966, kYg = 40254, kYb = 4064;
constexpr int kUr = -6596, kUg = -22188, kUb = 28784;
constexpr int kVr = 28784, kVg = -26145, kVb = -2639;

uint8_t Luma(const uint8_t* p) {
  return static_cast<uint8_t>((kYr * p[0] + kYg * p[1] + kYb * p[2] + (16 << 16) + (1 << 15)) >> 16);
}

// Chroma of the sums of four pixels' components.
uint8_t ChromaU(int r, int g, int b) {
  return static_cast<uint8_t>((kUr * r + kUg * g + kUb * b + (128 << 18) + (1 << 17)) >> 18);
}
uint8_t ChromaV(int r, int g, int b) {
  return static_cast<uint8_t>((kVr * r + kVg * g + kVb * b + (128 << 18) + (1 << 17)) >> 18);
}

// Converts the 2 x 2 blocks of columns [x0, x1) (even) of the enlarged rows
// y and y + 1, which show the picture's rows top and bottom; column x of
// the enlarged picture shows the picture's column x / scale.
void ConvertSpan(const uint8_t* top, const uint8_t* bottom, int scale, int y, int x0, int x1, const YuvPlanes& out) {
  uint8_t* yTop = out.y + static_cast<size_t>(y) * out.yStride;
  uint8_t* yBottom = yTop + out.yStride;
  uint8_t* u = out.u + static_cast<size_t>(y / 2) * out.uStride;
  uint8_t* v = out.v + static_cast<size_t>(y / 2) * out.vStride;
  if (scale % 2 == 0) {
    // Each block is one pixel of the picture (top == bottom).
    for (int x = x0; x < x1; x += 2) {
      const uint8_t* p = top + (x / scale) * 3;
      uint8_t luma = Luma(p);
      yTop[x] = yTop[x + 1] = yBottom[x] = yBottom[x + 1] = luma;
      u[x / 2] = ChromaU(4 * p[0], 4 * p[1], 4 * p[2]);
      v[x / 2] = ChromaV(4 * p[0], 4 * p[1], 4 * p[2]);
    }
    return;
  }
  for (int x = x0; x < x1; x += 2) {
    int left = (x / scale) * 3, right = ((x + 1) / scale) * 3;
    const uint8_t* pixels[4] = {top + left, top + right, bottom + left, bottom + right};
    uint8_t* lumas[4] = {yTop + x, yTop + x + 1, yBottom + x, yBottom + x + 1};
    int r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t* p = pixels[i];
      *lumas[i] = Luma(p);
      r += p[0];
      g += p[1];
      b += p[2];
    }
    u[x / 2] = ChromaU(r, g, b);
    v[x / 2] = ChromaV(r, g, b);
  }
}

// The first and last pixel (from, to: past it) at which the two rows of
// pixels differ; from == to when they are the same. Blocks are compared
// with memcmp, then bytes within the first and last differing block.
void ChangedPixels(const uint8_t* a, const uint8_t* b, int width, int& from, int& to) {
  constexpr size_t kBlock = 96;  // 32 pixels
  size_t bytes = static_cast<size_t>(width) * 3;
  size_t first = 0;
  while (first < bytes) {
    size_t n = bytes - first < kBlock ? bytes - first : kBlock;
    if (std::memcmp(a + first, b + first, n) != 0) break;
    first += n;
  }
  if (first == bytes) {
    from = to = 0;
    return;
  }
  while (a[first] == b[first]) ++first;
  size_t last = bytes;
  while (last - first > kBlock && std::memcmp(a + last - kBlock, b + last - kBlock, kBlock) == 0) last -= kBlock;
  while (a[last - 1] == b[last - 1]) --last;
  from = static_cast<int>(first / 3);
  to = static_cast<int>((last + 2) / 3);
}

}  // namespace

bool RgbToYuv420(const uint8_t* rgb, uint8_t* previous, int width, int height, const YuvPlanes& out) {
  return RgbToYuv420Enlarged(rgb, previous, width, height, 1, out);
}

bool RgbToYuv420Enlarged(const uint8_t* rgb, uint8_t* previous, int width, int height, int scale,
                         const YuvPlanes& out, uint8_t* changedBlocks, int blocksWide) {
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  // The changed columns [from, to) of each row of the picture.
  std::vector<int> from(static_cast<size_t>(height), 0), to(static_cast<size_t>(height), width);
  bool changed = previous == nullptr;
  if (previous) {
    for (int r = 0; r < height; ++r) {
      size_t at = static_cast<size_t>(r) * rowBytes;
      int& f = from[static_cast<size_t>(r)];
      int& t = to[static_cast<size_t>(r)];
      ChangedPixels(rgb + at, previous + at, width, f, t);
      if (f == t) continue;
      std::memcpy(previous + at + static_cast<size_t>(f) * 3, rgb + at + static_cast<size_t>(f) * 3,
                  static_cast<size_t>(t - f) * 3);
      changed = true;
    }
    if (!changed) return false;
  }
  const int outWidth = width * scale, outHeight = height * scale;
  for (int y = 0; y + 1 < outHeight; y += 2) {
    size_t top = static_cast<size_t>(y / scale), bottom = static_cast<size_t>((y + 1) / scale);
    int f0 = from[top], t0 = to[top], f1 = from[bottom], t1 = to[bottom];
    if (f0 == t0 && f1 == t1) continue;
    if (f0 == t0) f0 = f1, t0 = t1;
    if (f1 == t1) f1 = f0, t1 = t0;
    int x0 = ((f0 < f1 ? f0 : f1) * scale) & ~1;
    int x1 = ((t0 > t1 ? t0 : t1) * scale + 1) & ~1;
    if (x1 > outWidth) x1 = outWidth;
    if (changedBlocks && x0 < x1)
      std::memset(changedBlocks + static_cast<size_t>(y / 16) * static_cast<size_t>(blocksWide) + x0 / 16, 1,
                  static_cast<size_t>((x1 - 1) / 16 - x0 / 16 + 1));
    ConvertSpan(rgb + top * rowBytes, rgb + bottom * rowBytes, scale, y, x0, x1, out);
  }
  return changed;
}

}  // namespace textshow
