// One picture as an indexed PNG: 4 bits a pixel, the 16 colours as its
// palette.
#pragma once

#include <cstdio>
#include <string>

#include "frontends/export/picture.h"

namespace textshow {

// Writes the picture as a whole PNG file to an open file. False with a
// reason.
bool WritePng(std::FILE* file, const IndexedPicture& picture, std::string& error);

}  // namespace textshow
