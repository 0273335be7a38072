// Screen libraries: OPEN's name and checks, SHOW's name matching, the
// display of an entry with the effects, and libraries with bad contents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_recorder.h"
#include "screen_fixtures.h"
#include "screens/library.h"
#include "show_runner.h"

namespace textshow {
namespace {

using testing::CrLf;
using testing::EffectRun;
using testing::kOldScreenBase;
using testing::kPageBase;
using testing::LibraryFileBytes;
using testing::LibraryScreen;
using testing::LibraryWords;
using testing::PageCell;
using testing::PatternPage;
using testing::RectangleCells;
using testing::Record;
using testing::RunShowIn;
using testing::ScreenFileBytes;
using testing::ShowRun;
using testing::TempDir;
using testing::WriteBytes;

constexpr int kLibBase = kPageBase[2];  // the cells library screens are cut from

LibraryScreen Screen(const std::string& name, int top, int left, int bottom, int right, int base = kLibBase) {
  return {name, top, left, bottom, right, RectangleCells(base, top, left, bottom, right)};
}

Cell Lib(int r, int c, int base = kLibBase) { return PageCell(base, r, c); }
Cell Old(int r, int c) { return PageCell(kOldScreenBase, r, c); }

bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A machine whose files are a temporary folder's and whose display shows
// its own pattern.
struct Fixture {
  TempDir dir;
  Machine m = testing::MakeTestMachine();
  ScreenLibrary library;
  Fixture() {
    m.files.carrierDir = dir.path.string();
    std::vector<Cell> old = PatternPage(kOldScreenBase);
    std::copy(old.begin(), old.end(), m.video.begin());
  }
  void Write(const std::string& name, const std::string& bytes) { WriteBytes(dir.path / name, bytes); }
  int Open(const std::vector<int16_t>& words) {
    Write("T.LBR", LibraryFileBytes(words));
    return LoadLibrary(m, "T.LBR", library);
  }
  int Show(std::string name, int effect = 1, int mono = 0) { return ShowLibraryEntry(m, name, library, effect, mono, 0); }
  Cell At(int r, int c) const { return m.video[static_cast<size_t>((r - 1) * 80 + c - 1)]; }
  // Only the rectangle changed, to the library screen's cells.
  void ExpectShown(int top, int left, int bottom, int right, const std::string& what) {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        ASSERT_EQ(At(r, c), In(r, top, bottom) && In(c, left, right) ? Lib(r, c) : Old(r, c))
            << what << ": " << r << "," << c;
  }
  void ExpectUnchanged(const std::string& what) { ExpectShown(1, 1, 0, 0, what); }
};

TEST(Library, FileNames) {
  EXPECT_EQ(LibraryFileName("DEMO"), "DEMO.LBR");
  EXPECT_EQ(LibraryFileName("DEMO.LIB"), "DEMO.LIB");
  EXPECT_EQ(LibraryFileName("..\\SHOWS\\DEMO"), "..\\SHOWS\\DEMO");
}

TEST(Library, LoadStatuses) {
  std::vector<int16_t> good = LibraryWords({Screen("LOGO", 1, 1, 2, 3)});
  std::vector<int16_t> badMark = good;
  badMark[1] = 25;
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    int status;
  };
  const std::vector<Case> cases = {
      {"missing", "", -2},
      {"11 bytes", LibraryFileBytes(good).substr(0, 11), -1},
      {"12 bytes with the mark", LibraryFileBytes(good).substr(0, 12), 0},
      {"mark 25", LibraryFileBytes(badMark), -1},
      {"a library", LibraryFileBytes(good), 0},
      {"a library without 1Ah", LibraryFileBytes(good, false), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    if (!c.bytes.empty()) f.Write("T.LBR", c.bytes);
    EXPECT_EQ(LoadLibrary(f.m, "T.LBR", f.library), c.status);
  }
  Fixture f;
  ASSERT_EQ(f.Open(good), 0);
  // W[0] .. W[n], n = (file size - 8) div 2: the body words, and the
  // trailing 1Ah as the low byte of one more.
  ASSERT_EQ(f.library.words.size(), good.size() + 1);
  for (size_t i = 0; i < good.size(); ++i) EXPECT_EQ(f.library.words[i], good[i]) << i;
  EXPECT_EQ(f.library.words.back(), 0x1A);
}

// The names of the entries are 8 bytes, NUL-padded; SHOW's name is trimmed
// and folded to capitals, and compared on its first 8 characters.
TEST(Library, NameMatching) {
  Fixture f;
  ASSERT_EQ(f.Open(LibraryWords({Screen("LOGO", 1, 1, 1, 1), Screen(std::string("LOGO    "), 2, 2, 2, 2),
                                 Screen("TITLESCR", 3, 3, 3, 3), Screen("TWIN", 4, 4, 4, 4), Screen("TWIN", 5, 5, 5, 5),
                                 Screen("LOG", 6, 6, 6, 6)})),
            0);
  struct Case {
    const char* name;
    int entry;
  };
  const Case cases[] = {
      {"LOGO", 1}, {"LOGO    ", 2}, {"TITLESCREEN", 3}, {"TITLESCR", 3}, {"TWIN", 4},
      {"LOG", 6},  {"LO", 0},       {"LOGOS", 0},      {"", 0},         {"logo", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindLibraryEntry(c.name, f.library), c.entry) << '"' << c.name << '"';
  // SHOW trims and folds the name in place: an entry stored as LOGO and
  // four blanks is never shown.
  std::string name = "  logo    ";
  EXPECT_EQ(ShowLibraryEntry(f.m, name, f.library, 1, 0, 0), 0);
  EXPECT_EQ(name, "LOGO");
  f.ExpectShown(1, 1, 1, 1, "SHOW logo");
  EXPECT_EQ(f.Show("   "), 1);
}

TEST(Library, EmptyLibraryFindsNothing) {
  Fixture f;
  ASSERT_EQ(f.Open(LibraryWords({})), 0);
  EXPECT_EQ(f.Show("LOGO"), 1);
  f.ExpectUnchanged("E = 0");
}

// An entry changes only its own rectangle of the display, with any effect.
TEST(Library, ShowsOnlyTheEntryRectangle) {
  for (int effect : {1, 7, 17, 21, 22, 25, 26, 36, 99}) {
    SCOPED_TRACE(effect);
    Fixture f;
    ASSERT_EQ(f.Open(LibraryWords({Screen("BOX", 5, 20, 10, 60)})), 0);
    EXPECT_EQ(f.Show("BOX", effect), 0);
    f.ExpectShown(5, 20, 10, 60, "effect " + std::to_string(effect));
  }
}

TEST(Library, EntryTooTallIsNotShown) {
  Fixture f;
  ASSERT_EQ(f.Open(LibraryWords({Screen("TALL", 1, 1, 25, 80), Screen("TALLER", 1, 1, 30, 80)})), 0);
  EXPECT_EQ(f.Show("TALLER"), 2);
  f.ExpectUnchanged("bottom row 30");
  EXPECT_EQ(f.Show("TALL"), 0);
  f.ExpectShown(1, 1, 25, 80, "bottom row 25");
}

// Mode 3 on a monochrome display: 1Eh shows as 0Fh, 40h as 70h.
TEST(Library, MonochromeAttributes) {
  Fixture f;
  LibraryScreen s{"MONO", 2, 2, 2, 3, {MakeCell('a', 0x1E), MakeCell('b', 0x40)}};
  ASSERT_EQ(f.Open(LibraryWords({s})), 0);
  EXPECT_EQ(f.Show("MONO", 1, 3), 0);
  EXPECT_EQ(f.At(2, 2), MakeCell('a', 0x0F));
  EXPECT_EQ(f.At(2, 3), MakeCell('b', 0x70));
  EXPECT_EQ(f.Show("MONO", 1, 0), 0);
  EXPECT_EQ(f.At(2, 2), MakeCell('a', 0x1E));
}

// Runs of the packed stream: a run crossing rows, a cell with character 7.
TEST(Library, PackedRunsUnpack) {
  Fixture f;
  std::vector<Cell> cells(3 * 10, MakeCell('r', 0x1F));
  cells[5] = MakeCell(7, 0x2E);
  cells[29] = MakeCell('z', 0x30);
  ASSERT_EQ(f.Open(LibraryWords({{"RUNS", 3, 11, 5, 20, cells}})), 0);
  EXPECT_EQ(f.Show("RUNS"), 0);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(f.At(3 + i / 10, 11 + i % 10), cells[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(f.At(3, 10), Old(3, 10));
}

// BoxOut grows from the centre of the entry's own rectangle, (7, 40).
TEST(Library, BoxOutInsideTheEntry) {
  Fixture f;
  ASSERT_EQ(f.Open(LibraryWords({Screen("BOX", 5, 20, 10, 60)})), 0);
  EffectRun run = Record(f.m, [&] { EXPECT_EQ(f.Show("BOX", 26), 0); });
  ASSERT_GE(run.frames.size(), 2u);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(run.frames[0].At(r, c), r == 7 && c == 40 ? Lib(r, c) : Old(r, c)) << r << "," << c;
  EXPECT_EQ(EffectRun::UnitsOfNs(run.elapsedNs), 11 * 9);
}

// Effects 17, 21 and 22 take a copy of the display as the previous page.
TEST(Library, DoorsOpenTheDisplay) {
  Fixture f;
  ASSERT_EQ(f.Open(LibraryWords({Screen("ALL", 1, 1, 25, 80)})), 0);
  EffectRun run = Record(f.m, [&] { EXPECT_EQ(f.Show("ALL", 17), 0); });
  ASSERT_EQ(run.frames.size(), 40u);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(run.frames[1].At(r, 1), Old(r, 2));
    EXPECT_EQ(run.frames[1].At(r, 42), Old(r, 41));
    EXPECT_EQ(run.frames[1].At(r, 40), Lib(r, 40));
  }
}

// Libraries whose words point outside themselves: nothing is read or
// written outside the library, the work page or the display; the entry is
// skipped or its stream stops.
TEST(Library, BadLibraries) {
  std::vector<int16_t> good = LibraryWords({Screen("ONE", 2, 3, 4, 10)});
  const size_t record = static_cast<size_t>(good[7]);
  struct Case {
    const char* name;
    std::vector<int16_t> words;
    int status;
    int shownCells;  // cells of the rectangle (2,3)-(4,10) shown, in order
    bool trailer = true;  // the file ends with 1Ah (one more word)
  };
  auto with = [&](auto change) {
    std::vector<int16_t> w = good;
    change(w);
    return w;
  };
  auto header = [](int top, int left, int bottom, int right) {
    return std::pair<int16_t, int16_t>(static_cast<int16_t>(top | (left << 8)), static_cast<int16_t>(bottom | (right << 8)));
  };
  const std::vector<Case> cases = {
      {"entry count beyond the words", with([](auto& w) { w[0] = 1000; }), 0, 24},
      {"negative entry count", with([](auto& w) { w[0] = -3; }), 1, 0},
      {"entry cut off by the end", std::vector<int16_t>(good.begin(), good.begin() + 12), 1, 0},
      {"record index past the end", with([](auto& w) { w[7] = 30000; }), 3, 0},
      {"negative record index", with([](auto& w) { w[7] = -5; }), 3, 0},
      // The library's last word is the one that holds the trailing 1Ah.
      {"record index at the last word", with([](auto& w) { w[7] = static_cast<int16_t>(w.size()); }), 3, 0},
      {"record header from the trailing word", with([](auto& w) { w[7] = static_cast<int16_t>(w.size() - 1); }), 2, 0},
      {"stream ends early", std::vector<int16_t>(good.begin(), good.begin() + static_cast<long>(record) + 2 + 10), 0, 10,
       false},
      {"run marker at the end", with([&](auto& w) {
         w.resize(record + 2 + 5);
         w.push_back(0x0507);
       }), 0, 5, false},
      {"left column 0", with([&](auto& w) { std::tie(w[record], w[record + 1]) = header(2, 0, 4, 10); }), 3, 0},
      {"top row 0", with([&](auto& w) { std::tie(w[record], w[record + 1]) = header(0, 3, 4, 10); }), 3, 0},
      {"right column 90", with([&](auto& w) { std::tie(w[record], w[record + 1]) = header(2, 3, 4, 90); }), 3, 0},
      {"bottom above top", with([&](auto& w) { std::tie(w[record], w[record + 1]) = header(4, 3, 2, 10); }), 3, 0},
      {"right left of left", with([&](auto& w) { std::tie(w[record], w[record + 1]) = header(2, 10, 4, 3); }), 3, 0},
      {"all bytes 255", with([&](auto& w) { std::fill(w.begin() + 2, w.end(), int16_t{-1}); }), 1, 0},
  };
  std::vector<Cell> cells = RectangleCells(kLibBase, 2, 3, 4, 10);
  for (const Case& c : cases) {
    for (int effect : {1, 17, 21, 22, 25, 26}) {
      SCOPED_TRACE(std::string(c.name) + ", effect " + std::to_string(effect));
      Fixture f;
      f.Write("T.LBR", LibraryFileBytes(c.words, c.trailer));
      ASSERT_EQ(LoadLibrary(f.m, "T.LBR", f.library), 0);
      EXPECT_EQ(f.Show("ONE", effect), c.status);
      for (int r = 1; r <= 25; ++r) {
        for (int col = 1; col <= 80; ++col) {
          int i = In(r, 2, 4) && In(col, 3, 10) ? (r - 2) * 8 + (col - 3) : -1;
          Cell want = i >= 0 && i < c.shownCells ? cells[static_cast<size_t>(i)] : Old(r, col);
          ASSERT_EQ(f.At(r, col), want) << r << "," << col;
        }
      }
    }
  }
}

// OPEN and SHOW as script commands.
TEST(LibraryCommands, OpenAndShow) {
  TempDir dir;
  WriteBytes(dir.path / "DEMO.LBR", LibraryFileBytes(LibraryWords({Screen("LOGO", 5, 20, 10, 60)})));
  WriteBytes(dir.path / "DEMO.LIB", LibraryFileBytes(LibraryWords({Screen("LOGO", 1, 1, 1, 1)})));
  WriteBytes(dir.path / "SHORT.LBR", std::string(11, '\0'));
  WriteBytes(dir.path / "A.SCR", ScreenFileBytes(PatternPage(kOldScreenBase)));
  WriteBytes(dir.path / "B.SCR", ScreenFileBytes(PatternPage(kPageBase[1])));
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int status;
    std::string err;
    int top, left, bottom, right;  // where the library screen shows; 0: nowhere
  };
  const std::vector<Case> cases = {
      {"OPEN DEMO reads DEMO.LBR", {"LOAD A.SCR 1", "OPEN DEMO", "SHOW LOGO 1"}, 0, "", 5, 20, 10, 60},
      {"the line is folded", {"LOAD A.SCR 1", "open demo", "show logo 1"}, 0, "", 5, 20, 10, 60},
      {"OPEN DEMO.LIB", {"LOAD A.SCR 1", "OPEN DEMO.LIB", "SHOW LOGO 1"}, 0, "", 1, 1, 1, 1},
      {"a later OPEN replaces the library", {"LOAD A.SCR 1", "OPEN DEMO.LIB", "OPEN DEMO", "SHOW LOGO 1"}, 0, "", 5,
       20, 10, 60},
      {"no such name", {"LOAD A.SCR 1", "OPEN DEMO", "SHOW NOTHERE 1", "' go on"}, 0, "", 0, 0, 0, 0},
      {"an 11-byte library", {"OPEN SHORT"}, 1,
       "File SHORT.LBR not found.  Try again.  Error-1\nin script line 1: OPEN SHORT\n"
       "textshow: SHORT.LBR was looked for in @ (in any case; names longer than 8.3 also cut to 8.3)\n",
       0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRun r = RunShowIn(dir, CrLf(c.lines));
    EXPECT_EQ(r.status, c.status) << r.err;
    std::string err = c.err;
    if (size_t at = err.find('@'); at != std::string::npos) err.replace(at, 1, dir.path.string());
    EXPECT_EQ(r.err, err);
    if (c.status != 0) continue;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        Cell want = c.top > 0 && In(row, c.top, c.bottom) && In(col, c.left, c.right) ? Lib(row, col) : Old(row, col);
        ASSERT_EQ(MakeCell(r.Char(row, col), r.Attr(row, col)), want) << row << "," << col;
      }
    }
  }
}

// SHOW draws on the display only: a later effect that draws the previous
// page shows the stored page, not the library screen.
TEST(LibraryCommands, ShowLeavesTheStoreAlone) {
  TempDir dir;
  WriteBytes(dir.path / "DEMO.LBR", LibraryFileBytes(LibraryWords({Screen("ALL", 1, 1, 25, 80)})));
  WriteBytes(dir.path / "A.SCR", ScreenFileBytes(PatternPage(kOldScreenBase)));
  WriteBytes(dir.path / "B.SCR", ScreenFileBytes(PatternPage(kPageBase[1])));
  ShowRun r = RunShowIn(dir, CrLf({"LOAD A.SCR 1", "OPEN DEMO", "SHOW ALL 1", "LOAD B.SCR 17"}), {"--every-wait"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<testing::RecordedFrame> frames = testing::ParseFrames(r.frames);
  ASSERT_GE(frames.size(), 40u);
  const testing::RecordedFrame& before = frames[frames.size() - 40];
  const testing::RecordedFrame& step1 = frames[frames.size() - 39];
  EXPECT_EQ(before.At(1, 1), Lib(1, 1));  // the library screen was on the display
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(step1.At(row, 1), Old(row, 2)) << row;
}

}  // namespace
}  // namespace textshow
