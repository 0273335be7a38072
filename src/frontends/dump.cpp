// Screen dumps in hex and in text.
#include "frontends/dump.h"

#include <cstring>

#include "base/cp437.h"

namespace textshow {

namespace {

// The four lowercase hex digits of every cell value (character byte, then
// attribute byte), as the 32 bits of their bytes in memory: one load and
// one store a cell.
struct CellHexTable {
  std::array<uint32_t, 65536> digits;
};

CellHexTable MakeCellHexTable() {
  const char* hex = "0123456789abcdef";
  CellHexTable t;
  for (uint32_t v = 0; v < 65536; ++v) {
    char text[4] = {hex[(v >> 4) & 15], hex[v & 15], hex[v >> 12], hex[(v >> 8) & 15]};
    std::memcpy(&t.digits[v], text, 4);
  }
  return t;
}

const CellHexTable& CellHex() {
  static const CellHexTable table = MakeCellHexTable();
  return table;
}

}  // namespace

void AppendCellsHex(std::string& out, const std::array<uint16_t, kFrameCells>& cells, int from, int count) {
  const CellHexTable& table = CellHex();
  size_t at = out.size();
  out.resize(at + static_cast<size_t>(count) * 4);
  char* p = out.data() + at;
  for (int i = from; i < from + count; ++i) {
    std::memcpy(p, &table.digits[cells[i]], 4);
    p += 4;
  }
}

bool UpdateCellsHex(std::string& hex, const std::array<uint16_t, kFrameCells>& before,
                    const std::array<uint16_t, kFrameCells>& now) {
  // Most frames change a column or a row of a page: four cells are
  // compared at once, and only a group that differs is looked at cell by
  // cell.
  static_assert(kFrameCells % 4 == 0);
  const CellHexTable& table = CellHex();
  bool changed = false;
  for (int g = 0; g < kFrameCells; g += 4) {
    uint64_t a, b;
    std::memcpy(&a, &before[g], 8);
    std::memcpy(&b, &now[g], 8);
    if (a == b) continue;
    changed = true;
    for (int i = g; i < g + 4; ++i)
      if (now[i] != before[i]) std::memcpy(hex.data() + static_cast<size_t>(i) * 4, &table.digits[now[i]], 4);
  }
  return changed;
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
