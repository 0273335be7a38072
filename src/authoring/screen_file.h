// Writing a screen file: the memory image of an 80 x 25 text page, as a
// BSAVE of video memory leaves it.
#pragma once

#include <cstdint>
#include <vector>

#include "authoring/screen_art.h"

namespace textshow {

// The bytes of the screen file: FDh, segment B800h, offset 0, length
// 4000, the 2000 cells (character byte, then attribute byte) row after
// row, and the trailing 1Ah. The art must cover the whole screen.
std::vector<uint8_t> ScreenFileBytes(const ScreenArt& art);

}  // namespace textshow
