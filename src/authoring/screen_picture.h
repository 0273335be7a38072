// A text screen as a picture and back: the screen drawn by the window's
// rasterizer (the VGA font in 9 x 16 cells, the VGA palette), and a
// picture of a text screen (ours, or another program's in 8- or 9-pixel
// cells) read back cell by cell into the screen it shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "authoring/screen_art.h"
#include "frontends/raster.h"

namespace textshow {

// The whole screen (80 x 25 art) as 720 x 400 pixels, blinking text in
// its visible phase, no cursor.
RgbImage ScreenPicture(const ScreenArt& art);

// The fonts a picture can be drawn in: the one textshow draws with (its
// window, its export), and the IBM VGA ROM's, which ANSI-art programs such
// as ansilove draw with.
enum class PictureFont : uint8_t { Textshow, IbmVga };

struct PictureReading {
  ScreenArt art;
  PictureFont font = PictureFont::Textshow;
  int cellWidth = 9;                        // 8 or 9, from the picture's width
  int brightBackgrounds = 0;                // cells whose background is 8-15: bit 7 set
};

// Reads a picture of a text screen: 720 x 400 (9-pixel cells) or 640 x 400
// (8-pixel cells), or 16 pixels high for each row of a screen of fewer rows
// (the rows below are blank), every pixel one of the 16 VGA colours, every
// cell at most two colours drawn exactly as a glyph of one font, the same
// for the whole picture: our VGA font, else the IBM VGA font (in 9-pixel
// cells with the 9th column as the VGA draws it). A cell of one colour
// reads as a blank on that background (a full block for a bright one); a
// background of 8-15 becomes bit 7 with its low three bits. Anything else
// is refused with a message that says where and why, rather than guessed.
std::optional<PictureReading> ScreenFromPicture(const RgbImage& image, std::string& error);

}  // namespace textshow
