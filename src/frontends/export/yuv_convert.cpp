// The colour conversion of yuv_convert.h in 16-bit fixed point: the BT.709
// matrix scaled to the 16-235 (luma) and 16-240 (chroma) ranges.
#include "frontends/export/yuv_convert.h"

#include <cstddef>
#include <cstring>

namespace textshow {

namespace {

// Each row of the matrix times 65536, rounded so that the chroma rows sum
// to zero (grey has no colour).
constexpr int kYr = 11966, kYg = 40254, kYb = 4064;
constexpr int kUr = -6596, kUg = -22188, kUb = 28784;
constexpr int kVr = 28784, kVg = -26145, kVb = -2639;

// Converts the 2 x 2 blocks of columns [x0, x1) (even) of rows y and y + 1.
void ConvertSpan(const uint8_t* rgb, int width, int y, int x0, int x1, const YuvPlanes& out) {
  const uint8_t* top = rgb + static_cast<size_t>(y) * width * 3;
  const uint8_t* bottom = top + static_cast<size_t>(width) * 3;
  uint8_t* yTop = out.y + static_cast<size_t>(y) * out.yStride;
  uint8_t* yBottom = yTop + out.yStride;
  uint8_t* u = out.u + static_cast<size_t>(y / 2) * out.uStride;
  uint8_t* v = out.v + static_cast<size_t>(y / 2) * out.vStride;
  for (int x = x0; x < x1; x += 2) {
    int r = 0, g = 0, b = 0;
    const uint8_t* pixels[4] = {top + x * 3, top + x * 3 + 3, bottom + x * 3, bottom + x * 3 + 3};
    uint8_t* lumas[4] = {yTop + x, yTop + x + 1, yBottom + x, yBottom + x + 1};
    for (int i = 0; i < 4; ++i) {
      const uint8_t* p = pixels[i];
      *lumas[i] = static_cast<uint8_t>((kYr * p[0] + kYg * p[1] + kYb * p[2] + (16 << 16) + (1 << 15)) >> 16);
      r += p[0];
      g += p[1];
      b += p[2];
    }
    u[x / 2] = static_cast<uint8_t>((kUr * r + kUg * g + kUb * b + (128 << 18) + (1 << 17)) >> 18);
    v[x / 2] = static_cast<uint8_t>((kVr * r + kVg * g + kVb * b + (128 << 18) + (1 << 17)) >> 18);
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
  size_t rowBytes = static_cast<size_t>(width) * 3;
  bool changed = previous == nullptr;
  for (int y = 0; y + 1 < height; y += 2) {
    int x0 = 0, x1 = width;
    if (previous) {
      const uint8_t* now = rgb + y * rowBytes;
      uint8_t* before = previous + y * rowBytes;
      int from0, to0, from1, to1;
      ChangedPixels(now, before, width, from0, to0);
      ChangedPixels(now + rowBytes, before + rowBytes, width, from1, to1);
      if (from0 == to0 && from1 == to1) continue;
      if (from0 == to0) from0 = from1, to0 = to1;
      if (from1 == to1) from1 = from0, to1 = to0;
      x0 = (from0 < from1 ? from0 : from1) & ~1;
      x1 = ((to0 > to1 ? to0 : to1) + 1) & ~1;
      std::memcpy(before + x0 * 3, now + x0 * 3, static_cast<size_t>(x1 - x0) * 3);
      std::memcpy(before + rowBytes + x0 * 3, now + rowBytes + x0 * 3, static_cast<size_t>(x1 - x0) * 3);
      changed = true;
    }
    ConvertSpan(rgb, width, y, x0, x1, out);
  }
  return changed;
}

}  // namespace textshow
