// The text screen's direct-writing primitives on the emulated video memory:
// frames, blanked and painted rectangles, strings at a position, the
// monochrome attribute rewrite and the small integer helpers.
#include "console/screen.h"

#include <algorithm>

#include "console/input.h"

namespace textshow {

namespace {

// The characters of one frame style.
struct FrameCharacters {
  uint8_t horizontal;
  uint8_t vertical;
  uint8_t topLeft;
  uint8_t topRight;
  uint8_t bottomLeft;
  uint8_t bottomRight;
};

// Kept: only the low 8 bits of the style count: 257 draws as 1, and any value
// outside 1-4 draws all six parts with the character of that code.
FrameCharacters FrameFor(int style) {
  uint8_t v = static_cast<uint8_t>(style & 0xFF);
  switch (v) {
    case 1: return {196, 179, 218, 191, 192, 217};
    case 2: return {205, 186, 201, 187, 200, 188};
    case 3: return {205, 179, 213, 184, 212, 190};
    case 4: return {196, 186, 214, 183, 211, 189};
    default: return {v, v, v, v, v, v};
  }
}

// The attribute byte a call writes, and whether it keeps the screen's
// attributes instead. Kept: DrawBox, ClearRegion and PrintAt take 255 as
// "keep the attributes".
struct AttributeChoice {
  uint8_t value;
  bool keep;
};

AttributeChoice ChooseAttribute(int attribute) {
  uint8_t v = static_cast<uint8_t>(attribute & 0xFF);
  return {v, v == kKeepAttribute};
}

// Writes one cell of video memory; an index of -1 (outside video memory)
// writes nothing.
void PutCell(Machine& m, int index, uint8_t character, AttributeChoice a) {
  if (index < 0) return;
  Cell& cell = m.video[static_cast<size_t>(index)];
  cell = MakeCell(character, a.keep ? CellAttribute(cell) : a.value);
}

void PutAttribute(Machine& m, int index, uint8_t attribute) {
  if (index < 0) return;
  Cell& cell = m.video[static_cast<size_t>(index)];
  cell = MakeCell(CellCharacter(cell), attribute);
}

// The primitives take 16-bit integers; a wider value is cut to its low 16
// bits, as a 16-bit register would hold it. This also bounds every loop.
int Arg16(int v) { return static_cast<int16_t>(v); }

// Kept: a row or column count as the counting loops of ClearRegion and
// PaintRegion see it: modulo 256, so an inverted range by one is empty and
// one inverted further counts up to 255.
int Count8(int first, int last) { return (last - first + 1) & 0xFF; }

void EnsureVideo(Machine& m) {
  if (m.screen.videoSegment == 0) VideoInit(m);
}

// The attributes of a rectangle of the page starting at pageStart.
void PaintOnPage(Machine& m, int pageStart, int top, int left, int bottom, int right, int attribute) {
  top = Arg16(top);
  left = Arg16(left);
  int rows = Count8(top, Arg16(bottom));
  int columns = Count8(left, Arg16(right));
  uint8_t value = static_cast<uint8_t>(attribute & 0xFF);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) PutAttribute(m, VideoIndex(m, pageStart, top + i, left + j), value);
}

}  // namespace

// The page size is used in whole 16-byte units, as the page's segment is
// computed from it.
int PageStart(const Machine& m, int page) {
  int64_t unitBytes = static_cast<int64_t>(m.pageBytes) / 16 * 16;
  int64_t start = static_cast<int64_t>(page) * unitBytes / 2;
  return static_cast<int>(std::clamp<int64_t>(start, -(int64_t{1} << 30), int64_t{1} << 30));
}

int ActivePageStart(const Machine& m) { return PageStart(m, m.activePage); }

// The emulated adapter is a VGA: no access ever waits for the retrace, so
// retracePort stays 0. The mark records colour (1) or monochrome (2).
void VideoInit(Machine& m) {
  if (m.screen.adapterMark != 0) return;
  m.screen.videoSegment = 0xB800;
  m.screen.adapterMark = 1;
  if (m.crtPortByte == kCrtMono) {
    m.screen.videoSegment = 0xB000;
    m.screen.adapterMark = 2;
  }
  m.screen.retracePort = 0;
}

// Top edge, then the sides row by row, then the bottom edge; the inside is
// not touched. Boxes smaller than 3 x 3 draw the same sequence, later
// writes overwriting earlier ones.
void DrawBox(Machine& m, int top, int left, int bottom, int right, int style, int attribute) {
  EnsureVideo(m);
  top = Arg16(top);
  left = Arg16(left);
  bottom = Arg16(bottom);
  right = Arg16(right);
  FrameCharacters f = FrameFor(style);
  AttributeChoice a = ChooseAttribute(attribute);

  PutCell(m, VideoIndex(m, 0, top, left), f.topLeft, a);
  for (int x = left + 1; x <= right - 1; ++x) PutCell(m, VideoIndex(m, 0, top, x), f.horizontal, a);
  PutCell(m, VideoIndex(m, 0, top, right), f.topRight, a);
  for (int y = top + 1; y <= bottom - 1; ++y) {
    PutCell(m, VideoIndex(m, 0, y, left), f.vertical, a);
    PutCell(m, VideoIndex(m, 0, y, right), f.vertical, a);
  }
  PutCell(m, VideoIndex(m, 0, bottom, left), f.bottomLeft, a);
  for (int x = left + 1; x <= right - 1; ++x) PutCell(m, VideoIndex(m, 0, bottom, x), f.horizontal, a);
  PutCell(m, VideoIndex(m, 0, bottom, right), f.bottomRight, a);
}

void ClearRegion(Machine& m, int top, int left, int bottom, int right, int attribute) {
  EnsureVideo(m);
  top = Arg16(top);
  left = Arg16(left);
  int rows = Count8(top, Arg16(bottom));
  int columns = Count8(left, Arg16(right));
  AttributeChoice a = ChooseAttribute(attribute);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) PutCell(m, VideoIndex(m, 0, top + i, left + j), ' ', a);
}

// Kept: 255 is an ordinary attribute here (bright white on white,
// blinking), unlike in DrawBox, ClearRegion and PrintAt.
void PaintRegion(Machine& m, int top, int left, int bottom, int right, int attribute) {
  EnsureVideo(m);
  PaintOnPage(m, 0, top, left, bottom, right, attribute);
}

void PaintRegionPaged(Machine& m, int top, int left, int bottom, int right, int attribute) {
  EnsureVideo(m);
  MouseHide(m);
  PaintOnPage(m, ActivePageStart(m), top, left, bottom, right, attribute);
  MouseShow(m);
}

// Kept: no clipping at the right edge: the text runs on into the next row, and
// past the last row into the memory after page 0, as far as video memory
// goes.
void PrintAt(Machine& m, std::string_view text, int row, int column, int attribute) {
  EnsureVideo(m);
  if (text.empty()) return;
  AttributeChoice a = ChooseAttribute(attribute);
  int64_t start = static_cast<int64_t>(Arg16(row) - 1) * kColumns + (Arg16(column) - 1);
  for (size_t k = 0; k < text.size(); ++k) {
    int64_t index = start + static_cast<int64_t>(k);
    if (index >= kVideoCells) break;
    if (index >= 0) PutCell(m, static_cast<int>(index), static_cast<uint8_t>(text[k]), a);
  }
}

void MonoAttributes(std::span<Cell> cells, int count) {
  size_t n = count <= 0 ? 0 : std::min(cells.size(), static_cast<size_t>(count));
  for (size_t i = 0; i < n; ++i) {
    uint8_t a = CellAttribute(cells[i]);
    if ((a & 0x07) != 0) cells[i] = MakeCell(CellCharacter(cells[i]), static_cast<uint8_t>((a & 0x8F) | 0x07));
  }
}

int MaxInt(int a, int b) { return b > a ? b : a; }

int MinInt(int a, int b) { return b < a ? b : a; }

// Kept: the low bound is tested first: with low > high, every value at or
// above low gives high.
int Clamp(int value, int low, int high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

void FillSequence(std::span<int16_t> destination, int start, int count) {
  size_t n = count <= 0 ? 0 : std::min(destination.size(), static_cast<size_t>(count));
  uint16_t v = static_cast<uint16_t>(start);
  for (size_t i = 0; i < n; ++i) destination[i] = static_cast<int16_t>(static_cast<uint16_t>(v + i));
}

}  // namespace textshow
