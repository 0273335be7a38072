// BIOS data area and video memory as the player peeks them.
#include "console/bios.h"

#include "console/clock.h"

namespace textshow {

// Answers memory reads from the machine's current state, worked out at each call. Video memory is
// tried first, then single BIOS data bytes by linear address, so different segment:offset pairs
// for one address read the same.
int PeekByte(Machine& m, int segment, int offset) {
  uint32_t address = (static_cast<uint32_t>(segment & 0xFFFF) << 4) + static_cast<uint32_t>(offset & 0xFFFF);
  uint32_t videoBase = m.crtPortByte == kCrtMono ? 0xB0000 : 0xB8000;
  if (address >= videoBase && address < videoBase + kVideoBytes) {
    uint32_t i = address - videoBase;
    // A cell takes two bytes: the even one is the character, the odd one the attribute.
    Cell c = m.video[i / 2];
    return (i & 1) ? CellAttribute(c) : CellCharacter(c);
  }
  // Buffer pointers are offsets from segment 0040h, two bytes a key from 1Eh: head 3 gives 24h.
  uint32_t tail = 0x1E + 2 * static_cast<uint32_t>((m.keyboard.head + m.keyboard.count) % KeyboardBuffer::kCapacity);
  uint32_t head = 0x1E + 2 * static_cast<uint32_t>(m.keyboard.head);
  switch (address) {
    case 0x41A: return head & 0xFF;
    case 0x41B: return 0x00;
    case 0x41C: return tail & 0xFF;
    case 0x41D: return 0x00;
    case 0x449: return 3;
    case 0x44A: return kColumns;
    case 0x44B: return 0;
    case 0x44C: return m.pageBytes & 0xFF;
    case 0x44D: return (m.pageBytes >> 8) & 0xFF;
    case 0x462: return m.activePage & 0xFF;
    case 0x463: return m.crtPortByte;
    case 0x464: return 0x03;
    case 0x46C: return ReadTicks(m) & 0xFF;
    case 0x46D: return (ReadTicks(m) >> 8) & 0xFF;
    case 0x46E: return (ReadTicks(m) >> 16) & 0xFF;
    case 0x46F: return (ReadTicks(m) >> 24) & 0xFF;
    case 0x484: return kRows - 1;
    default: return 0;
  }
}

void VideoState(Machine& m, int& mode, int& page, int& pageSize, int& rows, int& columns) {
  // The port value that moves video memory to B0000h in PeekByte also selects mode 7 here.
  mode = m.crtPortByte == kCrtMono ? 7 : 3;
  page = m.activePage;
  pageSize = m.pageBytes;
  rows = kRows;
  columns = kColumns;
}

}  // namespace textshow
