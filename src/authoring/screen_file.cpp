// The screen file writer.
#include "authoring/screen_file.h"

#include <stdexcept>

namespace textshow {

// Throws std::invalid_argument for any art that is not a full screen of 2000 cells.
std::vector<uint8_t> ScreenFileBytes(const ScreenArt& art) {
  if (!art.IsFullScreen() || art.cells.size() != 2000)
    throw std::invalid_argument("a screen file holds the whole 80 x 25 screen");
  // Words stand low byte first: A0h 0Fh is 0FA0h, the length 4000.
  std::vector<uint8_t> out = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};  // B800:0000, 4000 bytes
  out.reserve(7 + 4000 + 1);
  for (const ArtCell& c : art.cells) {
    out.push_back(c.character);
    out.push_back(c.attribute);
  }
  out.push_back(0x1A);
  return out;
}

}  // namespace textshow
