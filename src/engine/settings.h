// The interpreter's settings, one record for the whole run. All fields are
// signed 16-bit values as the script sets them.
#pragma once

#include <cstdint>

namespace textshow {

struct PlayerSettings {
  int16_t atRow = 0;
  int16_t atColumn = 0;
  // Kept: the foreground starts at 0, so PRINT before any COLOR prints in
  // black on the console's background.
  int16_t foreground = 0;  // COLOR; 16-31 blink
  int16_t background = 0;
  int16_t bannerRow = 0;
  int16_t bannerColumn = 0;
  int16_t bannerWidth = 0;
  int16_t bannerChar = 0;
  int16_t bannerColor = 0;
  int16_t crawlRow = 0;
  int16_t crawlLeft = 0;
  int16_t crawlRight = 0;
  int16_t crawlSeconds = 0;
  int16_t effectDelay = 0;  // FXDELAY: Delay units added to every effect step
  int16_t shadow = 0;       // BOX's shadow attribute, 0 = none
  int16_t mouseEnabled = 0; // -1 with a mouse driver (the truth values are -1 and 0)
  int16_t monoDisplay = 0;  // 3 on a monochrome adapter
  int16_t libraryOpen = 0;  // 1 once a screen library was read
};

}  // namespace textshow
