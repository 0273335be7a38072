// The recorded frames of a headless run: the hex of the cells, the frames
// file written line by line as the page changes, and the display compared
// with the frame presented last (at CRT start addresses that wrap around
// video memory).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/time_format.h"
#include "console/machine.h"
#include "frontends/dump.h"
#include "frontends/headless.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::FillPattern;
using testing::MakeTestMachine;

// The cells in hex the slow, obvious way: character byte, attribute byte.
std::string ReferenceHex(const std::array<uint16_t, kFrameCells>& cells) {
  std::string s;
  char buf[8];
  for (uint16_t c : cells) {
    std::snprintf(buf, sizeof buf, "%02x%02x", c & 0xFF, c >> 8);
    s += buf;
  }
  return s;
}

std::array<uint16_t, kFrameCells> Filled(uint16_t cell) {
  std::array<uint16_t, kFrameCells> a;
  a.fill(cell);
  return a;
}

std::array<uint16_t, kFrameCells> Pattern(int seed) {
  std::array<uint16_t, kFrameCells> a;
  for (int i = 0; i < kFrameCells; ++i) a[i] = static_cast<uint16_t>(i * 2654435761u + seed * 40503u);
  return a;
}

TEST(HeadlessFrames, CellsInHex) {
  struct Case {
    const char* name;
    std::array<uint16_t, kFrameCells> cells;
  };
  const Case cases[] = {
      {"zeros", Filled(0x0000)},
      {"all ones", Filled(0xFFFF)},
      {"digits and letters", Filled(0xA09F)},
      {"blank on grey", Filled(MakeCell(' ', 0x07))},
      {"pattern", Pattern(1)},
  };
  for (const Case& c : cases) {
    std::string hex;
    AppendCellsHex(hex, c.cells, 0, kFrameCells);
    EXPECT_EQ(hex, ReferenceHex(c.cells)) << c.name;
    std::string dump = DumpScreenHex(c.cells), expected;
    std::string ref = ReferenceHex(c.cells);
    for (int r = 0; r < kFrameRows; ++r) expected += ref.substr(static_cast<size_t>(r) * 320, 320) + "\n";
    EXPECT_EQ(dump, expected) << c.name;
  }
}

// The hex of one frame rewritten into the next one's: the digits of every
// changed cell, wherever it lies in its group of four, and the answer
// whether any changed.
TEST(HeadlessFrames, UpdatedHexIsTheNewFramesHex) {
  auto changedAt = [](std::array<uint16_t, kFrameCells> a, std::vector<int> at, uint16_t xorWith) {
    for (int i : at) a[static_cast<size_t>(i)] ^= xorWith;
    return a;
  };
  const std::array<uint16_t, kFrameCells> base = Pattern(3);
  struct Case {
    const char* name;
    std::array<uint16_t, kFrameCells> now;
    bool changed;
  };
  const Case cases[] = {
      {"nothing changed", base, false},
      {"the first cell", changedAt(base, {0}, 0x0001), true},
      {"the second cell of a group", changedAt(base, {1}, 0x0100), true},
      {"the third cell of a group, attribute only", changedAt(base, {6}, 0x8000), true},
      {"the last cell of a group", changedAt(base, {7}, 0xFFFF), true},
      {"the last cell", changedAt(base, {1999}, 0x0010), true},
      {"a column", changedAt(base, {5, 85, 165, 245, 325, 1925}, 0x0202), true},
      {"a row", changedAt(base, [] { std::vector<int> r; for (int i = 800; i < 880; ++i) r.push_back(i); return r; }(), 0x1111), true},
      {"every cell", Pattern(4), true},
  };
  for (const Case& c : cases) {
    std::string hex;
    AppendCellsHex(hex, base, 0, kFrameCells);
    EXPECT_EQ(UpdateCellsHex(hex, base, c.now), c.changed) << c.name;
    EXPECT_EQ(hex, ReferenceHex(c.now)) << c.name;
  }
}

// Frames presented one after another: each line of the frames file holds
// exactly the frame presented, however much or little changed since the
// last; a frame equal to the last one is not recorded again.
TEST(HeadlessFrames, EachLineHoldsItsWholeFrame) {
  std::array<uint16_t, kFrameCells> oneCell = Filled(MakeCell(' ', 0x07));
  oneCell[1999] = MakeCell('z', 0x4F);
  std::array<uint16_t, kFrameCells> firstAndLast = Pattern(2);
  firstAndLast[0] = 0xFFFF;
  firstAndLast[1999] = 0x0000;
  struct Step {
    const char* name;
    std::array<uint16_t, kFrameCells> cells;
    bool recorded;
  };
  const Step steps[] = {
      {"boot screen", Filled(MakeCell(' ', 0x07)), true},
      {"the same again", Filled(MakeCell(' ', 0x07)), false},
      {"the last cell changed", oneCell, true},
      {"every cell changed", Pattern(1), true},
      {"another pattern", Pattern(2), true},
      {"first and last cells", firstAndLast, true},
      {"back to the boot screen", Filled(MakeCell(' ', 0x07)), true},
  };
  char* text = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&text, &size);
  ASSERT_NE(file, nullptr);
  HeadlessState h;
  h.frames = file;
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(steps); ++i) {
    h.nowNs = static_cast<int64_t>(i) * 1500000;
    Frame f;
    f.cells = steps[i].cells;
    HeadlessPresent(h, f);
    if (steps[i].recorded)
      expected.push_back("{\"t\": " + FormatMilliseconds(h.nowNs) + ", \"cells\": \"" + ReferenceHex(f.cells) +
                         "\"}");
  }
  std::fclose(file);
  std::istringstream in(std::string(text, size));
  std::free(text);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

// The display is read from the CRT start address on and wraps at the end
// of video memory; comparing it with a frame sees every change of a cell,
// and of the cursor, border and pointer unless only cells count.
TEST(HeadlessFrames, DisplayComparedWithTheLastFrame) {
  struct Case {
    const char* name;
    int crtStart;
    int changedCell;  // index into video memory; -1: none
    bool cursorMoved;
    bool showsCellsOnly;
    bool showsAll;
  };
  const Case cases[] = {
      {"unchanged", 0, -1, false, true, true},
      {"first cell", 0, 0, false, false, false},
      {"last cell", 0, kScreenCells - 1, false, false, false},
      {"a cell not on display", 0, kScreenCells, false, true, true},
      {"cursor moved", 0, -1, true, true, false},
      {"shaken by a row, last cell", 80, 80 + kScreenCells - 1, false, false, false},
      {"wrapping, last cell of memory", kVideoCells - 10, kVideoCells - 1, false, false, false},
      {"wrapping, first cell of memory", kVideoCells - 10, 0, false, false, false},
      {"wrapping, last cell shown", kVideoCells - 10, kScreenCells - 11, false, false, false},
      {"wrapping, after the last shown", kVideoCells - 10, kScreenCells - 10, false, true, true},
  };
  for (const Case& c : cases) {
    Machine m = MakeTestMachine();
    FillPattern(m);
    m.crtStart = c.crtStart;
    Frame f = CaptureFrame(m);
    for (int i = 0; i < kScreenCells; ++i)
      ASSERT_EQ(f.cells[i], m.video[(c.crtStart + i) % kVideoCells]) << c.name << ", cell " << i;
    if (c.changedCell >= 0) m.video[c.changedCell] ^= 0x0101;
    if (c.cursorMoved) m.console.column += 1;
    EXPECT_EQ(DisplayShows(m, f, true), c.showsCellsOnly) << c.name;
    EXPECT_EQ(DisplayShows(m, f, false), c.showsAll) << c.name;
  }
}

}  // namespace
}  // namespace textshow
