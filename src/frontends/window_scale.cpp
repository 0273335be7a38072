// The window's picture scaled on the processor.
#include "frontends/window_scale.h"

#include <algorithm>
#include <cstring>

namespace textshow {

namespace {

// c0 and c1 mixed, c1 at weight / 256; the result is opaque.
inline uint32_t Mix(uint32_t c0, uint32_t c1, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  uint32_t rb = ((c0 & 0xFF00FFu) * keep + (c1 & 0xFF00FFu) * weight + 0x800080u) >> 8;
  uint32_t g = ((c0 & 0xFF00u) * keep + (c1 & 0xFF00u) * weight + 0x8000u) >> 8;
  return 0xFF000000u | (rb & 0xFF00FFu) | (g & 0xFF00u);
}

// Source row `row` scaled along x into out, for the targets [x0, x1).
void ScaleRow(const uint8_t* source, int sourceWidth, int row, const uint32_t* palette, const ScaleTaps& xs, int x0,
              int x1, uint32_t* out) {
  const uint8_t* line = source + static_cast<size_t>(row) * static_cast<size_t>(sourceWidth);
  for (int x = x0; x < x1; ++x) {
    const int from = xs.from[static_cast<size_t>(x)];
    const uint16_t weight = xs.weight[static_cast<size_t>(x)];
    uint32_t c = palette[line[from]];
    if (weight != 0) {
      uint32_t next = palette[line[from + 1]];
      if (next != c) c = Mix(c, next, weight);
    }
    out[x - x0] = c;
  }
}

}  // namespace

void SharpScaleTaps(int source, int target, ScaleTaps& taps) {
  source = std::max(source, 1);
  target = std::max(target, 1);
  const int factor = std::max(1, (target + source - 1) / source);
  const int64_t repeated = static_cast<int64_t>(factor) * source;
  taps.from.resize(static_cast<size_t>(target));
  taps.weight.resize(static_cast<size_t>(target));
  for (int o = 0; o < target; ++o) {
    // The centre of target pixel o in the repeated picture, in 1/256 of a
    // pixel, less half a pixel: the pixel it lies after and how far.
    int64_t at = (2 * static_cast<int64_t>(o) + 1) * repeated * 256 / (2 * static_cast<int64_t>(target)) - 128;
    at = std::max<int64_t>(at, 0);
    int64_t pixel = at >> 8;
    int64_t fraction = at & 255;
    if (pixel >= repeated - 1) {
      pixel = repeated - 1;
      fraction = 0;
    }
    const int a = static_cast<int>(pixel / factor), b = static_cast<int>((pixel + 1) / factor);
    taps.from[static_cast<size_t>(o)] = a;
    taps.weight[static_cast<size_t>(o)] = static_cast<uint16_t>(a == b ? 0 : fraction);
  }
}

void TargetSpan(const ScaleTaps& taps, int sourceFirst, int sourceLast, int& first, int& last) {
  const int n = static_cast<int>(taps.from.size());
  first = n;
  last = 0;
  for (int o = 0; o < n; ++o) {
    const int a = taps.from[static_cast<size_t>(o)];
    const int b = taps.weight[static_cast<size_t>(o)] != 0 ? a + 1 : a;
    if (b >= sourceFirst && a < sourceLast) {
      first = std::min(first, o);
      last = o + 1;
    }
  }
  if (first > last) first = last;
}

void ScaleIndexed(const uint8_t* source, int sourceWidth, const uint32_t* palette, const ScaleTaps& xs,
                  const ScaleTaps& ys, int x0, int y0, int x1, int y1, uint32_t* out, int outPitch,
                  std::vector<uint32_t>& rows) {
  const int width = x1 - x0;
  if (width <= 0 || y1 <= y0) return;
  // Two rows scaled along x, each marked with its source row: a target row
  // mixes at most two neighbouring source rows, and the next target row
  // mostly needs the same ones.
  rows.resize(2 * static_cast<size_t>(width));
  int rowOf[2] = {-1, -1};
  auto scaled = [&](int row) -> const uint32_t* {
    for (int k = 0; k < 2; ++k)
      if (rowOf[k] == row) return rows.data() + static_cast<size_t>(k) * static_cast<size_t>(width);
    // Replace the row that is not the one just before this one.
    const int k = rowOf[0] == row - 1 ? 1 : 0;
    uint32_t* buffer = rows.data() + static_cast<size_t>(k) * static_cast<size_t>(width);
    ScaleRow(source, sourceWidth, row, palette, xs, x0, x1, buffer);
    rowOf[k] = row;
    return buffer;
  };
  for (int y = y0; y < y1; ++y) {
    const int from = ys.from[static_cast<size_t>(y)];
    const uint16_t weight = ys.weight[static_cast<size_t>(y)];
    uint32_t* line = out + static_cast<size_t>(y - y0) * static_cast<size_t>(outPitch);
    const uint32_t* upper = scaled(from);
    if (weight == 0) {
      std::memcpy(line, upper, static_cast<size_t>(width) * sizeof(uint32_t));
      continue;
    }
    const uint32_t* lower = scaled(from + 1);
    for (int x = 0; x < width; ++x) line[x] = upper[x] == lower[x] ? upper[x] : Mix(upper[x], lower[x], weight);
  }
}

}  // namespace textshow
