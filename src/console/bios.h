// The BIOS and video BIOS facts the player reads: bytes of the BIOS data
// area and of video memory by real-mode address, and the video mode report.
#pragma once

#include <cstdint>

#include "console/machine.h"

namespace textshow {

// The byte at segment:offset. The BIOS data area (0040:xxxx) answers with
// the emulated machine's values: the CRT controller port at 0463h (B4h on
// a monochrome display), the page size at 044Ch, the rows less one at
// 0484h, the keyboard buffer pointers at 041Ah/041Ch and the tick count at
// 046Ch. Text video memory answers at B800h (B000h when monochrome). Every
// other address reads 0.
int PeekByte(Machine& m, int segment, int offset);

// Mode 3, the active page, the BIOS page size, 25 rows, 80 columns.
void VideoState(Machine& m, int& mode, int& page, int& pageSize, int& rows, int& columns);

}  // namespace textshow
