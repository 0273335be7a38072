// Screen dumps in hex and in text.
#include "frontends/dump.h"

#include "frontends/cp437.h"

namespace textshow {

void AppendCellsHex(std::string& out, const std::array<uint16_t, kFrameCells>& cells, int from, int count) {
  static const char* hex = "0123456789abcdef";
  for (int i = from; i < from + count; ++i) {
    uint8_t ch = cells[i] & 0xFF, at = cells[i] >> 8;
    out += hex[ch >> 4];
    out += hex[ch & 15];
    out += hex[at >> 4];
    out += hex[at & 15];
  }
}

std::string DumpScreenHex(const std::array<uint16_t, kFrameCells>& cells) {
  std::string out;
  out.reserve(kFrameRows * (kFrameColumns * 4 + 1));
  for (int r = 0; r < kFrameRows; ++r) {
    AppendCellsHex(out, cells, r * kFrameColumns, kFrameColumns);
    out += '\n';
  }
  return out;
}

std::string DumpScreenText(const std::array<uint16_t, kFrameCells>& cells) {
  std::string out;
  for (int r = 0; r < kFrameRows; ++r) {
    for (int c = 0; c < kFrameColumns; ++c) AppendUtf8(out, Cp437ToUnicode(cells[r * kFrameColumns + c] & 0xFF));
    out += '\n';
  }
  return out;
}

}  // namespace textshow
