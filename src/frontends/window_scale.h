// The window's picture scaled on the processor: the 792 x 440 picture as
// palette indices, enlarged to the size it has in the window. Along each
// axis the picture is first repeated by a whole number of pixels (at least
// as large as the target), and only that last step down to the target is
// smoothed, linearly; at whole-number factors nothing is smoothed at all.
// Only the part of the window that a change touched is scaled again.
#pragma once

#include <cstdint>
#include <vector>

namespace textshow {

// For each pixel of the target along one axis: the source pixel it comes
// from and the weight (0-256) of the next source pixel mixed into it.
struct ScaleTaps {
  std::vector<int> from;
  std::vector<uint16_t> weight;
};

// The taps for `target` pixels from `source` pixels: the source repeated by
// the smallest whole factor that reaches the target, then scaled linearly
// (pixel centres at half pixels) to the target. A target that is a whole
// multiple of the source gives plain repeats, every weight 0.
void SharpScaleTaps(int source, int target, ScaleTaps& taps);

// The target pixels [first, last) whose colour depends on the source pixels
// [sourceFirst, sourceLast) (a changed part of the picture).
void TargetSpan(const ScaleTaps& taps, int sourceFirst, int sourceLast, int& first, int& last);

// Scales the indexed picture (sourceWidth pixels a row) through the
// palette (0xAARRGGBB words) into the target rectangle [x0, x1) x [y0, y1)
// of the scaled picture, whose pixel (x, y) is written at
// out[(y - y0) * outPitch + (x - x0)]. rows is scratch kept between calls.
void ScaleIndexed(const uint8_t* source, int sourceWidth, const uint32_t* palette, const ScaleTaps& xs,
                  const ScaleTaps& ys, int x0, int y0, int x1, int y1, uint32_t* out, int outPitch,
                  std::vector<uint32_t>& rows);

}  // namespace textshow
