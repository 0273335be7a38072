// RGB pictures to YUV 4:2:0 for the video encoders (BT.709, limited range),
// converting only the parts of a picture that changed since the one before.
#pragma once

#include <cstdint>

namespace textshow {

struct YuvPlanes {
  uint8_t* y = nullptr;
  int yStride = 0;
  uint8_t* u = nullptr;
  int uStride = 0;
  uint8_t* v = nullptr;
  int vStride = 0;
};

// Converts rgb (width * height pixels, 3 bytes each, both sizes even) into
// the planes; chroma is the mean of each 2 x 2 block. With previous (the
// picture the planes were last converted from, same size) only the blocks
// in spans of rows that differ from it are converted, and previous is
// brought up to date. Returns whether any pixel differed from previous
// (true without previous).
bool RgbToYuv420(const uint8_t* rgb, uint8_t* previous, int width, int height, const YuvPlanes& out);

// The same for the picture enlarged by a whole number (each pixel a scale x
// scale block, scale >= 1): rgb and previous are the picture before
// enlarging, width x height; the planes are of the enlarged picture (whose
// sizes, times scale, must be even). Only the rows that changed are looked
// at again. With changedBlocks (one byte for each 16 x 16 block of the
// enlarged picture, blocksWide to a row), the blocks where anything was
// converted are set to 1 (the others are left as they are).
bool RgbToYuv420Enlarged(const uint8_t* rgb, uint8_t* previous, int width, int height, int scale,
                         const YuvPlanes& out, uint8_t* changedBlocks = nullptr, int blocksWide = 0);

}  // namespace textshow
