// The screen store: LOAD's slot rotation, the screen-file reader with its
// bad inputs, the monochrome rewrite, CLR, and both commands in whole
// shows (messages, exit statuses, effect numbers, the previous page).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/random.h"
#include "effect_recorder.h"
#include "screen_fixtures.h"
#include "screens/store.h"
#include "show_runner.h"

namespace textshow {
namespace {

using testing::CrLf;
using testing::FilledPage;
using testing::kPageBase;
using testing::PageCell;
using testing::ParseFrames;
using testing::PatternPage;
using testing::RunShowIn;
using testing::ScreenFileBytes;
using testing::ShowRun;
using testing::TempDir;
using testing::WriteBytes;

// A machine whose DOS files are those of a temporary folder.
struct Fixture {
  TempDir dir;
  Machine m = testing::MakeTestMachine();
  ScreenStore store;
  Fixture() { m.files.carrierDir = dir.path.string(); }
  void Write(const std::string& name, const std::string& bytes) { WriteBytes(dir.path / name, bytes); }
  Cell Slot(int slot, int row, int column) const {
    return store.cells[static_cast<size_t>(slot + (row - 1) * 80 + column - 1)];
  }
};

// The page written to screen file i (0-3) of a fixture.
const char* kFiles[] = {"A.SCR", "B.SCR", "C.SCR", "D.SCR"};

TEST(ScreenStore, SlotRotation) {
  Fixture f;
  for (int i = 0; i < 4; ++i) f.Write(kFiles[i], ScreenFileBytes(PatternPage(kPageBase[i])));
  f.Write("E.SCR", ScreenFileBytes(FilledPage(MakeCell('E', 0x1E))));
  struct Step {
    const char* file;
    int current, previous;
  };
  // Five LOADs use the slots 2000, 4000, 6000, 0 and 2000: the fifth
  // overwrites the page of the first.
  const Step steps[] = {{"A.SCR", 2000, 0}, {"B.SCR", 4000, 2000}, {"C.SCR", 6000, 4000},
                        {"D.SCR", 0, 6000}, {"E.SCR", 2000, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.file);
    LoadScreen(f.m, f.store, s.file, 1, 0);
    EXPECT_EQ(f.store.currentSlot, s.current);
    EXPECT_EQ(f.store.previousSlot, s.previous);
    EXPECT_EQ(f.store.effectNumber, 1);
  }
  EXPECT_EQ(f.Slot(2000, 1, 1), MakeCell('E', 0x1E));
  EXPECT_EQ(f.Slot(4000, 25, 80), PageCell(kPageBase[1], 25, 80));
  EXPECT_EQ(f.Slot(6000, 1, 1), PageCell(kPageBase[2], 1, 1));
  EXPECT_EQ(f.Slot(0, 13, 40), PageCell(kPageBase[3], 13, 40));
  // The display shows the last page (Cut).
  EXPECT_EQ(f.m.video[0], MakeCell('E', 0x1E));

  // CLR clears every slot; slot 0 becomes current, the old current slot
  // the previous one; the next LOAD goes to 2000 with the cleared slot 0 as
  // its previous page.
  ClearStore(f.m, f.store, 0, 0);
  EXPECT_EQ(f.store.currentSlot, 0);
  EXPECT_EQ(f.store.previousSlot, 2000);
  EXPECT_EQ(f.store.effectNumber, 0);
  for (Cell c : f.store.cells) ASSERT_EQ(c, 0);
  for (int i = 0; i < kScreenCells; ++i) ASSERT_EQ(f.m.video[static_cast<size_t>(i)], 0);
  LoadScreen(f.m, f.store, "A.SCR", 1, 0);
  EXPECT_EQ(f.store.currentSlot, 2000);
  EXPECT_EQ(f.store.previousSlot, 0);
}

// The reader never writes past the slot and loads what the file has.
TEST(ScreenStore, ScreenFileLengths) {
  const Cell kOld = MakeCell('o', 0x21);   // what the slot held before
  const Cell kNext = MakeCell('n', 0x42);  // the slot behind it
  struct Case {
    const char* name;
    std::string bytes;
    int cellsLoaded;   // whole cells from the file
    bool halfCell;     // one more character byte without its attribute
  };
  std::vector<Cell> page = PatternPage(kPageBase[1]);
  std::vector<Cell> longPage = PatternPage(kPageBase[2]);
  longPage.resize(3000, MakeCell('x', 0x70));
  const std::vector<Case> cases = {
      {"whole screen", ScreenFileBytes(page), 2000, false},
      {"whole screen without 1Ah", ScreenFileBytes(page, -1, false), 2000, false},
      {"L = 2000", ScreenFileBytes(page, 2000), 1000, false},
      {"L = 3, an odd length", ScreenFileBytes(page, 3), 1, true},
      {"L = 0", ScreenFileBytes(page, 0), 0, false},
      {"shorter than the header says", ScreenFileBytes(std::vector<Cell>(page.begin(), page.begin() + 50), 4000, false),
       50, false},
      {"L above 4000, data behind", ScreenFileBytes(longPage, 6000), 2000, false},
      {"L = 65535 on a 4007-byte file", ScreenFileBytes(page, 65535, false), 2000, false},
      {"longer than 4000, L = 4000", ScreenFileBytes(longPage, 4000), 2000, false},
      {"empty file", "", 0, false},
      {"header cut short", std::string("\xFD\x00\xB8", 3), 0, false},
      {"header only", ScreenFileBytes({}, 4000, false), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int slot : {2000, 6000}) {
      Fixture f;
      std::fill(f.store.cells.begin(), f.store.cells.end(), kOld);
      int next = (slot + 2000) % 8000;
      for (int i = 0; i < 2000; ++i) f.store.cells[static_cast<size_t>(next + i)] = kNext;
      f.store.currentSlot = static_cast<int16_t>(slot - 2000);
      f.Write("S.SCR", c.bytes);
      LoadScreen(f.m, f.store, "S.SCR", 1, 0);
      ASSERT_EQ(f.store.currentSlot, slot);
      std::vector<Cell> source = c.name == std::string("L above 4000, data behind") ||
                                         c.name == std::string("longer than 4000, L = 4000")
                                     ? longPage
                                     : page;
      for (int i = 0; i < 2000; ++i) {
        Cell want = i < c.cellsLoaded ? source[static_cast<size_t>(i)] : kOld;
        if (c.halfCell && i == c.cellsLoaded) want = MakeCell(CellCharacter(source[static_cast<size_t>(i)]), 0x21);
        ASSERT_EQ(f.store.cells[static_cast<size_t>(slot + i)], want) << "slot " << slot << " cell " << i;
      }
      for (int i = 0; i < 2000; ++i) ASSERT_EQ(f.store.cells[static_cast<size_t>(next + i)], kNext) << i;
      // The effect brings the slot onto the display.
      EXPECT_EQ(f.m.video[0], f.store.cells[static_cast<size_t>(slot)]);
    }
  }
}

// A loaded cell whose foreground bits are set becomes (a AND 8Fh) OR 07h on
// a monochrome display; the test is made on every LOAD.
TEST(ScreenStore, MonochromeRewrite) {
  Fixture f;
  std::vector<Cell> page = FilledPage(MakeCell('a', 0x1E));
  page[1] = MakeCell('b', 0x8C);
  page[2] = MakeCell('c', 0x70);
  page[3] = MakeCell('d', 0x08);
  f.Write("M.SCR", ScreenFileBytes(page));
  f.m.crtPortByte = kCrtMono;
  LoadScreen(f.m, f.store, "M.SCR", 1, 0);
  EXPECT_EQ(f.Slot(2000, 1, 1), MakeCell('a', 0x0F));
  EXPECT_EQ(f.Slot(2000, 1, 2), MakeCell('b', 0x8F));
  EXPECT_EQ(f.Slot(2000, 1, 3), MakeCell('c', 0x70));
  EXPECT_EQ(f.Slot(2000, 1, 4), MakeCell('d', 0x08));
  EXPECT_EQ(f.Slot(2000, 25, 80), MakeCell('a', 0x0F));
  f.m.crtPortByte = kCrtColour;
  LoadScreen(f.m, f.store, "M.SCR", 1, 0);
  EXPECT_EQ(f.Slot(4000, 1, 1), MakeCell('a', 0x1E));
  EXPECT_EQ(f.Slot(4000, 1, 2), MakeCell('b', 0x8C));
}

// The virtual time of a line of a show's trace, in microseconds.
int64_t LineTime(const std::string& trace, int line) {
  std::string key = "\"line\": " + std::to_string(line) + ",";
  size_t at = trace.find(key);
  if (at == std::string::npos) return -1;
  size_t start = trace.rfind("\"t\": ", at) + 5;
  size_t dot = trace.find('.', start);
  return std::stoll(trace.substr(start, dot - start)) * 1000 + std::stoll(trace.substr(dot + 1, 3));
}

int64_t Units(int64_t us) { return testing::EffectRun::UnitsOfUs(us); }

// The effect number is read with the one number reader: 7.6 runs effect 8;
// 0, 38, -3 and text without a number run Cut; a trailing blank alone runs
// Cut too.
TEST(LoadCommand, EffectNumbers) {
  struct Case {
    const char* line;
    int units;  // the effect's pauses
  };
  const Case cases[] = {
      {"LOAD A.SCR 7.6", 250}, {"LOAD A.SCR 7", 790}, {"LOAD A.SCR 0", 0},   {"LOAD A.SCR 38", 0},
      {"LOAD A.SCR -3", 0},    {"LOAD A.SCR X", 0},   {"LOAD A.SCR ", 0},    {"load a.scr 9", 275},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    WriteBytes(dir.path / "A.SCR", ScreenFileBytes(PatternPage(kPageBase[0])));
    ShowRun r = RunShowIn(dir, CrLf({c.line, "' after"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Units(LineTime(r.trace, 2) - LineTime(r.trace, 1)), c.units);
    EXPECT_EQ(r.Char(1, 1), CellCharacter(PageCell(kPageBase[0], 1, 1)));
    EXPECT_EQ(r.Attr(25, 80), CellAttribute(PageCell(kPageBase[0], 25, 80)));
  }
}

TEST(LoadCommand, MissingFileMessage) {
  TempDir dir;
  ShowRun r = RunShowIn(dir, CrLf({"COLOR 14,1", "CLS", "LOAD MISSING.SCR 1", "' never"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("File MISSING.SCR not found.  Try again.\nin script line 3: LOAD MISSING.SCR 1\n", 0), 0u)
      << r.err;
  EXPECT_EQ(r.Text(1, 1, 40), "File MISSING.SCR not found.  Try again. ");
  EXPECT_EQ(r.Attr(1, 1), 0x07);
  EXPECT_EQ(r.Text(2, 1, 5), "     ");
  EXPECT_EQ(r.trace.find("never"), std::string::npos);
}

// A file bigger than any screen file is refused as a fatal error.
TEST(LoadCommand, HugeFileIsAFatalError) {
  TempDir dir;
  WriteBytes(dir.path / "HUGE.SCR", ScreenFileBytes(std::vector<Cell>(600000, MakeCell('h', 7))));
  ShowRun r = RunShowIn(dir, CrLf({"LOAD HUGE.SCR 1"}));
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err.substr(0, 14), "Out of memory\n");
}

TEST(ClrCommand, ToBlack) {
  TempDir dir;
  WriteBytes(dir.path / "A.SCR", ScreenFileBytes(PatternPage(kPageBase[0])));
  // CLR alone runs Cut to a black screen.
  ShowRun cut = RunShowIn(dir, CrLf({"LOAD A.SCR 1", "CLR", "' after"}));
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(LineTime(cut.trace, 3), LineTime(cut.trace, 2));
  for (const std::string& row : cut.screenHex) EXPECT_EQ(row, std::string(320, '0'));
  // CLR 25 dissolves cell by cell: 2000 steps of effectDelay.
  ShowRun dissolve = RunShowIn(dir, CrLf({"LOAD A.SCR 1", "FXDELAY 1", "CLR 25", "' after"}));
  ASSERT_EQ(dissolve.status, 0) << dissolve.err;
  EXPECT_EQ(Units(LineTime(dissolve.trace, 4) - LineTime(dissolve.trace, 3)), 2000);
  for (const std::string& row : dissolve.screenHex) EXPECT_EQ(row, std::string(320, '0'));
}

// Effects 17, 21 and 22 take the previous page from the store: text
// printed after the previous LOAD is not part of it, and after CLR (or at
// the first LOAD) it is black.
TEST(LoadCommand, PreviousPageComesFromTheStore) {
  TempDir dir;
  WriteBytes(dir.path / "A.SCR", ScreenFileBytes(PatternPage(kPageBase[0])));
  WriteBytes(dir.path / "B.SCR", ScreenFileBytes(PatternPage(kPageBase[1])));
  struct Case {
    std::vector<std::string> lines;
    int prevBase;  // -1: the cleared slot
  };
  const std::vector<Case> cases = {
      {{"LOAD A.SCR 1", "AT 1,1", "COLOR 15,4", "PRINT \"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX\"", "LOAD B.SCR 17"},
       kPageBase[0]},
      {{"LOAD B.SCR 17"}, -1},
      {{"LOAD A.SCR 1", "CLR 1", "LOAD B.SCR 17"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back() + " after " + c.lines.front());
    ShowRun r = RunShowIn(dir, CrLf(c.lines), {"--every-wait"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<testing::RecordedFrame> frames = ParseFrames(r.frames);
    ASSERT_GE(frames.size(), 3u);
    // The frame after the doors' first step: its column 1 shows the
    // previous page's column 2.
    const testing::RecordedFrame& step1 = frames[frames.size() - 39];
    for (int row = 1; row <= 25; ++row) {
      Cell want = c.prevBase < 0 ? Cell{0} : PageCell(c.prevBase, row, 2);
      ASSERT_EQ(step1.At(row, 1), want) << row;
      ASSERT_EQ(step1.At(row, 40), PageCell(kPageBase[1], row, 40)) << row;
    }
  }
}

TEST(RandomGenerator, SeededDrawsRepeat) {
  Machine a = testing::MakeTestMachine();
  Machine b = testing::MakeTestMachine();
  a.seed = 99;
  b.seed = 99;
  RandomizeFromTimeOfDay(a);
  RandomizeFromTimeOfDay(b);
  std::vector<float> first;
  for (int i = 0; i < 1000; ++i) {
    float x = RandomDraw(a);
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    ASSERT_EQ(x, RandomDraw(b));
    first.push_back(x);
  }
  // A second seeding in the same run starts a different sequence.
  RandomizeFromTimeOfDay(a);
  int same = 0;
  for (float x : first) same += RandomDraw(a) == x;
  EXPECT_LT(same, 10);
}

// Roughly uniform: each tenth of [0, 1) gets its share of 100 000 draws.
TEST(RandomGenerator, DrawsAreUniform) {
  Machine m = testing::MakeTestMachine();
  SeedRandom(m, 12345);
  int bins[10] = {};
  for (int i = 0; i < 100000; ++i) ++bins[static_cast<int>(RandomDraw(m) * 10)];
  for (int b : bins) {
    EXPECT_GT(b, 9500);
    EXPECT_LT(b, 10500);
  }
}

// Without --seed the time of day seeds the generator: two seedings in a
// row differ.
TEST(RandomGenerator, TimeOfDaySeedsDiffer) {
  Machine a = testing::MakeTestMachine();
  RandomizeFromTimeOfDay(a);
  std::vector<float> first;
  for (int i = 0; i < 8; ++i) first.push_back(RandomDraw(a));
  RandomizeFromTimeOfDay(a);
  std::vector<float> second;
  for (int i = 0; i < 8; ++i) second.push_back(RandomDraw(a));
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace textshow
