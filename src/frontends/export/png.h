// PNG files written through libpng: the export's pictures as indexed PNGs
// into a file (4 bits a pixel and the 16 colours as the palette, or 8 bits
// and 256 colours for a picture with the 4:3 stretch's blends), and RGB
// pictures as 8-bit RGB PNGs in memory (the screen tools).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontends/export/picture.h"
#include "frontends/raster.h"

namespace textshow {

// Writes the picture as a whole PNG file to an open file. False with a
// reason.
bool WritePng(std::FILE* file, const IndexedPicture& picture, std::string& error);

// The picture as an 8-bit RGB PNG; empty if libpng fails (it runs out of
// memory).
std::vector<uint8_t> WritePng(const RgbImage& image);

}  // namespace textshow
