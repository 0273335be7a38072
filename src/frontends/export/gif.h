// The animated GIF writer: one global palette (the 16 colours, or 256 with
// the 4:3 stretch's blends, picture.h), each frame only the rectangle that
// changed since the frame before, delays in hundredths of a second counted
// from the start of the file so that the rounding never adds up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontends/export/picture.h"

struct GifFileType;

namespace textshow {

struct GifOptions {
  int width = 0;
  int height = 0;
  int loop = 0;  // how many times it plays; 0 for ever
  int colours = 16;  // palette entries: 16, or 256 (PictureColours)
};

struct GifWriter {
  GifFileType* gif = nullptr;
  IndexedPicture canvas;   // what the frames written so far show
  IndexedPicture pending;  // the latest picture, written once its length is known
  bool havePending = false;
  int64_t pendingStartCs = 0;  // its start in hundredths of a second
  uint64_t frames = 0;         // frames written
  int minCodeSize = 4;             // bits of a pixel: 4, or 8 for 256 colours
  std::vector<uint32_t> lzwTable;  // the LZW coder's string table, kept from frame to frame
  uint32_t lzwGeneration = 0;      // the table's number: its own entries carry it
};

// Starts the file on an open file (which the writer writes through its own
// handle of it). False with a reason.
bool GifOpen(GifWriter& g, std::FILE* file, const GifOptions& o, std::string& error);

// The picture shown from atNs on (the first one shows from 0). Pictures come
// in time order, at least 20 ms apart; one equal to the picture before it
// only makes that one last longer. False with a reason when a write fails.
bool GifPicture(GifWriter& g, const IndexedPicture& picture, int64_t atNs, std::string& error);

// Writes the last picture, lasting until endNs, and ends the file.
bool GifClose(GifWriter& g, int64_t endNs, std::string& error);

// Closes without finishing (the file is thrown away).
void GifAbandon(GifWriter& g);

// The hundredth of a second nearest to a time: the start of a frame.
int64_t GifCentiseconds(int64_t ns);

}  // namespace textshow
