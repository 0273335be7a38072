// The PDF handout of export: one page for each picture given (the pages a
// show stands still on), the picture centred on an A4 landscape sheet and
// drawn with sharp pixels, the show's name as the document's title.
// Written page by page through cairo; nothing is collected.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace textshow {

struct HandoutOptions {
  std::string path;   // the file to write
  std::string title;  // UTF-8; invalid bytes become '?'
  int width = 0, height = 0;  // of every picture, in pixels
};

struct HandoutState;  // defined in pdf.cpp

struct Handout {
  std::unique_ptr<HandoutState> state;
  Handout();  // both out of line, where HandoutState is complete
  ~Handout();
};

// Where a picture goes on a page, in PDF points (1/72 inch): the sheet's
// size and the picture's rectangle, as large as fits inside a half-inch
// margin, proportions kept, centred.
struct HandoutLayout {
  double pageWidth = 0, pageHeight = 0;
  double x = 0, y = 0, width = 0, height = 0;
};
HandoutLayout LayOutHandoutPage(int pictureWidth, int pictureHeight);

// Creates the file. False with a one-line error for a bad size or a file
// that cannot be created.
bool HandoutOpen(Handout& h, const HandoutOptions& o, std::string& error);

// Adds one page showing the picture (width * height RGB, 3 bytes a pixel).
bool HandoutPage(Handout& h, const uint8_t* rgb, std::string& error);

// Finishes and closes the file; false when it has no page or anything
// could not be written. Afterwards the handout holds nothing.
bool HandoutClose(Handout& h, std::string& error);

}  // namespace textshow
