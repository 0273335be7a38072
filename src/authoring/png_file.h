// PNG pictures in memory, through libpng: any PNG read as 8-bit RGB. (They
// are written by the export's PNG writer, frontends/export/png.h.)
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frontends/raster.h"

namespace textshow {

// The largest picture read: a text screen's picture is far smaller, and a
// file cannot make the reader ask for more memory than this.
inline constexpr int kMaxPngSide = 8192;

// Decodes a PNG (any colour type and depth; alpha is dropped, palettes
// and grey expanded, 16-bit cut to 8). Refused with a message: not a PNG,
// a damaged one, one wider or taller than kMaxPngSide.
std::optional<RgbImage> ReadPng(std::span<const uint8_t> bytes, std::string& error);

}  // namespace textshow
