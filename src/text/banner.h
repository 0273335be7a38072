// Banner letters built from the PC's 8 x 8 font.
#pragma once

#include <cstdint>
#include <string>

#include "console/machine.h"

namespace textshow {

// The banner settings BPRNT reads and changes.
struct BannerSettings {
  int16_t& row;
  int16_t& column;
  int16_t width;
  int16_t character;
  int16_t& color;
};

void PrintBanner(Machine& m, const std::string& text, BannerSettings settings);

}  // namespace textshow
