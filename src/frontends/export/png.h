// One picture as an indexed PNG: 4 bits a pixel and the 16 colours as its
// palette, or 8 bits and 256 colours for a picture with the 4:3 stretch's
// blends.
#pragma once

#include <cstdio>
#include <string>

#include "frontends/export/picture.h"

namespace textshow {

// Writes the picture as a whole PNG file to an open file. False with a
// reason.
bool WritePng(std::FILE* file, const IndexedPicture& picture, std::string& error);

}  // namespace textshow
