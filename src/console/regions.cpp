// Rectangle copies between cell arrays and the emulated display, the four
// in-place scrolls, and the decoder of run-length coded screen records.
#include "console/regions.h"

#include <algorithm>

#include "console/input.h"
#include "console/screen.h"

namespace textshow {

namespace {

int Arg16(int v) { return static_cast<int16_t>(v); }

void EnsureVideo(Machine& m) {
  if (m.screen.videoSegment == 0) VideoInit(m);
}

// The columns j of one rectangle row (0 <= j < columns) whose display cell,
// at displayBase + j, lies in video memory and whose array element, at
// arrayBase + j, lies in an array of arraySize elements. Empty when
// first > last.
struct ColumnRange {
  int64_t first;
  int64_t last;
};

ColumnRange UsableColumns(int64_t columns, int64_t displayBase, int64_t arrayBase, int64_t arraySize) {
  ColumnRange r;
  r.first = std::max({int64_t{0}, -displayBase, -arrayBase});
  r.last = std::min({columns - 1, kVideoCells - 1 - displayBase, arraySize - 1 - arrayBase});
  return r;
}

// The first cell of the page a scroll names: 255 is the active page, any
// other value of the low 8 bits that page of video memory.
int ScrollPageStart(const Machine& m, int page) {
  int p = page & 0xFF;
  return p == 255 ? ActivePageStart(m) : PageStart(m, p);
}

// A scroll's rectangle clipped to the 25 x 80 screen of its page. Empty
// (false) when nothing of it is on the screen.
struct ScrollArea {
  int top, left, bottom, right;
  int start;  // first cell of the page
};

bool ClipScroll(const Machine& m, int top, int left, int bottom, int right, int page, ScrollArea& a) {
  a.top = std::max(Arg16(top), 1);
  a.left = std::max(Arg16(left), 1);
  a.bottom = std::min(Arg16(bottom), kRows);
  a.right = std::min(Arg16(right), kColumns);
  a.start = ScrollPageStart(m, page);
  return a.top <= a.bottom && a.left <= a.right;
}

// Copies the cell at (fromRow, fromColumn) to (toRow, toColumn) of a page,
// character and attribute together, when both lie in video memory.
void MoveCell(Machine& m, int start, int toRow, int toColumn, int fromRow, int fromColumn) {
  int to = VideoIndex(m, start, toRow, toColumn);
  int from = VideoIndex(m, start, fromRow, fromColumn);
  if (to >= 0 && from >= 0) m.video[static_cast<size_t>(to)] = m.video[static_cast<size_t>(from)];
}

// A space in place of the character; the attribute stays.
void BlankCell(Machine& m, int start, int row, int column) {
  int i = VideoIndex(m, start, row, column);
  if (i >= 0) m.video[static_cast<size_t>(i)] = MakeCell(' ', CellAttribute(m.video[static_cast<size_t>(i)]));
}

// The common start of a scroll: false when it does nothing. n beyond the
// rectangle's extent counts as the whole extent.
bool PrepareScroll(Machine& m, int top, int left, int bottom, int right, int& n, int page, bool vertical,
                   ScrollArea& a) {
  EnsureVideo(m);
  n = Arg16(n);
  if (n <= 0) return false;
  if (!ClipScroll(m, top, left, bottom, right, page, a)) return false;
  int extent = vertical ? a.bottom - a.top + 1 : a.right - a.left + 1;
  n = std::min(n, extent);
  return true;
}

// The packed cell stream of a record, from word 2 on: a word whose low
// byte is 7 is a run marker, its high byte k, and the next word is a cell
// used k + 1 times; any other word is one cell. The run counter starts at
// 0 for every record.
struct PackedStream {
  std::span<const int16_t> words;
  size_t next = 2;  // the next word to read
  int runLeft = 0;  // further uses of runCell
  Cell runCell = 0;
};

// The next cell of the stream; false when the words run out first.
bool NextPackedCell(PackedStream& s, Cell& cell) {
  if (s.runLeft > 0) {
    --s.runLeft;
    cell = s.runCell;
    return true;
  }
  if (s.next >= s.words.size()) return false;
  uint16_t w = static_cast<uint16_t>(s.words[s.next++]);
  if ((w & 0xFF) != 7) {
    cell = w;
    return true;
  }
  if (s.next >= s.words.size()) return false;
  s.runCell = static_cast<uint16_t>(s.words[s.next++]);
  s.runLeft = w >> 8;
  cell = s.runCell;
  return true;
}

}  // namespace

// Outside the contract: display cells outside video memory and source
// elements outside the span are skipped (that display cell is not
// written); an inverted rectangle copies nothing.
void RestoreRegion(Machine& m, int top, int left, int bottom, int right, int w, std::span<const Cell> source) {
  EnsureVideo(m);
  top = Arg16(top);
  left = Arg16(left);
  w = Arg16(w);
  int64_t rows = static_cast<int64_t>(Arg16(bottom)) - top + 1;
  int64_t columns = static_cast<int64_t>(Arg16(right)) - left + 1;
  int64_t start = ActivePageStart(m);
  int64_t size = static_cast<int64_t>(source.size());
  MouseHide(m);
  for (int64_t i = 0; i < rows; ++i) {
    int64_t displayBase = start + (top + i - 1) * kColumns + (left - 1);
    int64_t sourceBase = i * w;
    ColumnRange r = UsableColumns(columns, displayBase, sourceBase, size);
    // The source is never video memory itself: the row copies at once.
    if (r.first <= r.last)
      std::copy_n(source.begin() + sourceBase + r.first, r.last - r.first + 1,
                  m.video.begin() + displayBase + r.first);
  }
  MouseShow(m);
}

// Outside the contract: only elements inside the destination are written;
// an element whose display cell lies outside video memory keeps its value;
// an inverted rectangle copies nothing.
void SaveRegion(Machine& m, int top, int left, int bottom, int right, std::span<Cell> destination) {
  EnsureVideo(m);
  top = Arg16(top);
  left = Arg16(left);
  int64_t rows = static_cast<int64_t>(Arg16(bottom)) - top + 1;
  int64_t columns = static_cast<int64_t>(Arg16(right)) - left + 1;
  int64_t start = ActivePageStart(m);
  int64_t size = static_cast<int64_t>(destination.size());
  MouseHide(m);
  if (columns > 0) {
    for (int64_t i = 0; i < rows && i * columns < size; ++i) {
      int64_t displayBase = start + (top + i - 1) * kColumns + (left - 1);
      int64_t destinationBase = i * columns;
      ColumnRange r = UsableColumns(columns, displayBase, destinationBase, size);
      if (r.first <= r.last)
        std::copy_n(m.video.begin() + displayBase + r.first, r.last - r.first + 1,
                    destination.begin() + destinationBase + r.first);
    }
  }
  MouseShow(m);
}

// The scrolls work on the part of the rectangle that lies on the page's
// 25 x 80 screen; n < 0 does nothing and n beyond the rectangle's extent
// blanks the whole rectangle.
void ScrollRegionUp(Machine& m, int top, int left, int bottom, int right, int n, int page) {
  ScrollArea a;
  if (!PrepareScroll(m, top, left, bottom, right, n, page, true, a)) return;
  for (int y = a.top; y <= a.bottom - n; ++y)
    for (int x = a.left; x <= a.right; ++x) MoveCell(m, a.start, y, x, y + n, x);
  for (int y = a.bottom - n + 1; y <= a.bottom; ++y)
    for (int x = a.left; x <= a.right; ++x) BlankCell(m, a.start, y, x);
}

void ScrollRegionDown(Machine& m, int top, int left, int bottom, int right, int n, int page) {
  ScrollArea a;
  if (!PrepareScroll(m, top, left, bottom, right, n, page, true, a)) return;
  for (int y = a.bottom; y >= a.top + n; --y)
    for (int x = a.left; x <= a.right; ++x) MoveCell(m, a.start, y, x, y - n, x);
  for (int y = a.top; y <= a.top + n - 1; ++y)
    for (int x = a.left; x <= a.right; ++x) BlankCell(m, a.start, y, x);
}

void ScrollRegionLeft(Machine& m, int top, int left, int bottom, int right, int n, int page) {
  ScrollArea a;
  if (!PrepareScroll(m, top, left, bottom, right, n, page, false, a)) return;
  for (int y = a.top; y <= a.bottom; ++y) {
    for (int x = a.left; x <= a.right - n; ++x) MoveCell(m, a.start, y, x, y, x + n);
    for (int x = a.right - n + 1; x <= a.right; ++x) BlankCell(m, a.start, y, x);
  }
}

void ScrollRegionRight(Machine& m, int top, int left, int bottom, int right, int n, int page) {
  ScrollArea a;
  if (!PrepareScroll(m, top, left, bottom, right, n, page, false, a)) return;
  for (int y = a.top; y <= a.bottom; ++y) {
    for (int x = a.right; x >= a.left + n; --x) MoveCell(m, a.start, y, x, y, x - n);
    for (int x = a.left; x <= a.left + n - 1; ++x) BlankCell(m, a.start, y, x);
  }
}

uint8_t ApplyAttributeMode(uint8_t attribute, int mode) {
  int a = attribute;
  switch (mode) {
    case 1: return static_cast<uint8_t>((a & 0x8F) | 0x07);
    case 2: return static_cast<uint8_t>((a | 0x70) & 0xF8);
    case 3: return static_cast<uint8_t>((a & 0x07) != 0 ? (a & 0x8F) | 0x07 : a | 0x70);
    case 4: return static_cast<uint8_t>((a & 0x07) == 0x07 ? a & 0x8F : (a | 0x70) & 0xF8);
    default: return attribute;
  }
}

// The decoder writes into the destination array, not the display, so the
// screen state needs no redirection here. Outside the contract: a record
// without its two header words, or with an inverted rectangle, unpacks
// nothing; a stream that ends before the rectangle is full stops there
// (the cells so far stay); destination elements outside the span are
// skipped, their cells still taken from the stream.
void UnpackRegion(Machine& m, std::span<const int16_t> record, std::span<Cell> destination, int mode) {
  if (record.size() < 2) return;
  uint16_t first = static_cast<uint16_t>(record[0]);
  uint16_t second = static_cast<uint16_t>(record[1]);
  int top = first & 0xFF;
  int left = first >> 8;
  int bottom = second & 0xFF;
  int right = second >> 8;
  if (bottom < top || right < left) return;

  MouseHideDirect(m);
  PackedStream stream{record};
  Cell cell = 0;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      if (!NextPackedCell(stream, cell)) {
        MouseShowDirect(m);
        return;
      }
      int64_t index = static_cast<int64_t>(row - 1) * kColumns + (column - 1);
      if (index >= 0 && index < static_cast<int64_t>(destination.size()))
        destination[static_cast<size_t>(index)] =
            MakeCell(CellCharacter(cell), ApplyAttributeMode(CellAttribute(cell), mode));
    }
  }
  MouseShowDirect(m);
}

}  // namespace textshow
