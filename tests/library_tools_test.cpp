// The library tools: lib build, list and extract, and a library built from
// screens shown by SHOW with the same cells.
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli.h"
#include "cli_runner.h"
#include "authoring/library_entries.h"
#include "authoring/screen_formats.h"
#include "authoring/screen_text.h"
#include "screen_fixtures.h"
#include "show_runner.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::TempDir;

using testing::CliRun;
using testing::RunCli;

// The bytes pass through a std::string; a char that is negative where char is signed turns back
// into its value of 80h to FFh here.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::string s = testing::ReadText(p);
  return std::vector<uint8_t>(s.begin(), s.end());
}

void Write(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  testing::WriteBytes(p, std::string(bytes.begin(), bytes.end()));
}

// A cell of the rectangle pattern: every cell its own character and colour.
ArtCell Pattern(int r, int c) {
  // Cell (3,5) gives (21 + 5) % 26 = 0, the letter A, with attribute 10h + 8 = 18h. Characters
  // stay within A to Z and attributes within 10h to 6Fh, so no pattern cell can pass for the blank
  // of attribute 07h around it.
  return ArtCell{static_cast<uint8_t>('A' + (r * 7 + c) % 26), static_cast<uint8_t>(0x10 + (r + c) % 0x60)};
}

// A whole screen, blank but for the pattern in the rectangle.
ScreenArt ScreenWith(int top, int left, int bottom, int right) {
  ScreenArt art;
  art.cells.assign(2000, ArtCell{' ', 0x07});
  // Rows and columns count from 1 and both ends belong to the rectangle: (3,5) lands at index 2 *
  // 80 + 4 = 164 of the 25 * 80 cells.
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) art.cells[static_cast<size_t>((r - 1) * 80 + c - 1)] = Pattern(r, c);
  return art;
}

// The folder of the round trip: A.SCR (a pattern at 3,5-10,40 on blanks),
// B.TXT (the text form of a rectangle 12,10-20,70).
struct Sources {
  TempDir dir;
  Sources() {
    std::vector<std::string> notes;
    // The art handed over is the whole screen, so a build from A.SCR without a rectangle has to
    // find 3,5,10,40 from the cells alone.
    Write(dir.path / "A.SCR", WriteScreen(ScreenFormat::Scr, ScreenWith(3, 5, 10, 40), Sauce{}, notes));
    ScreenArt part = ScreenWith(12, 10, 20, 70);
    EntrySource rect{"", "B.TXT", true, 12, 10, 20, 70};
    int nul = 0;
    // EntryArt first cuts the 9 by 61 cells at 12,10 out of the screen. The text has to carry that
    // position too, because the tests build from B.TXT without naming a rectangle and expect
    // 12,10,20,70.
    std::string text = *WriteScreenText(*EntryArt(part, rect), nul);
    testing::WriteBytes(dir.path / "B.TXT", text);
  }
  std::string Path(const char* name) const { return (dir.path / name).string(); }
};

// Covers three forms of source in one library: a screen file, a text file, and
// NAME=FILE@TOP,LEFT,BOTTOM,RIGHT. The listing checks the stored rectangles, and the player then
// checks the cells.
TEST(LibraryTools, BuildListAndShowTheSameCells) {
  Sources s;
  CliRun built = RunCli({"lib", "build", s.Path("A.SCR"), s.Path("B.TXT"), "TOP=" + s.Path("A.SCR") + "@1,1,4,80",
                         "-o", s.Path("X.LBR")});
  ASSERT_EQ(built.status, 0) << built.err;
  CliRun listed = RunCli({"lib", "list", s.Path("X.LBR")});
  ASSERT_EQ(listed.status, 0) << listed.err;
  struct Row {
    const char* line;
  };
  // A comes out trimmed to its pattern, while TOP keeps the rectangle it was given, although its
  // rows 1 and 2 are wholly blank.
  const Row rows[] = {{"A         3,5,10,40"}, {"B         12,10,20,70"}, {"TOP       1,1,4,80"}};
  for (const Row& r : rows) EXPECT_NE(listed.out.find(r.line), std::string::npos) << r.line << " in\n" << listed.out;

  struct Case {
    const char* entry;
    int top, left, bottom, right;
  };
  const Case cases[] = {{"A", 3, 5, 10, 40}, {"B", 12, 10, 20, 70}, {"TOP", 1, 1, 4, 80}};
  for (const Case& c : cases) {
    // Every entry gets a player run of its own, so nothing of the entry before is left on the
    // display. The script loads no page, which is why the cells around the entry are expected
    // blank with attribute 07h.
    std::string script = testing::CrLf({"OPEN X.LBR", std::string("SHOW ") + c.entry + " 1", "STOP"});
    testing::ShowRun run = testing::RunShowIn(s.dir, script);
    ASSERT_EQ(run.status, 0) << c.entry << ": " << run.err;
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) {
        bool inside = r >= c.top && r <= c.bottom && col >= c.left && col <= c.right;
        // Being inside the entry is not enough to expect the pattern: TOP spans 1,1 to 4,80 but
        // meets the pattern of A.SCR only in rows 3 and 4, columns 5 to 40. For A and B the entry
        // and its pattern rectangle are the same.
        ArtCell want = inside ? (r >= 3 && r <= 10 && col >= 5 && col <= 40) || (r >= 12 && r <= 20 && col >= 10 && col <= 70)
                                    ? Pattern(r, col)
                                    : ArtCell{' ', 0x07}
                              : ArtCell{' ', 0x07};
        ASSERT_EQ(run.Char(r, col), want.character) << c.entry << " row " << r << " column " << col;
        ASSERT_EQ(run.Attr(r, col), want.attribute) << c.entry << " row " << r << " column " << col;
      }
  }
}

TEST(LibraryTools, ExtractedEntriesBuildTheSameLibrary) {
  Sources s;
  ASSERT_EQ(RunCli({"lib", "build", s.Path("A.SCR"), s.Path("B.TXT"), "-o", s.Path("X.LBR")}).status, 0);
  CliRun extracted = RunCli({"lib", "extract", "--to", "txt", s.Path("X.LBR"), s.Path("OUT")});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  ASSERT_EQ(RunCli({"lib", "build", s.Path("OUT/A.txt"), s.Path("OUT/B.txt"), "-o", s.Path("Y.LBR")}).status, 0);
  // Equal bytes mean that the text form lost nothing the library stores: names, rectangles, cells
  // and the order of the entries. The names come back from the file names A.txt and B.txt.
  EXPECT_EQ(ReadBytes(s.dir.path / "X.LBR"), ReadBytes(s.dir.path / "Y.LBR"));
  // As screens: the entry on a blank screen.
  ASSERT_EQ(RunCli({"lib", "extract", s.Path("X.LBR"), s.Path("SCR")}).status, 0);
  std::string error;
  auto a = ReadScreen(ScreenFormat::Scr, ReadBytes(s.dir.path / "SCR" / "A.scr"), error);
  ASSERT_TRUE(a) << error;
  // Without --to the entry is written as a full screen, and it must sit at its own place, 3,5, not
  // at the top left corner.
  ScreenArt want = ScreenWith(3, 5, 10, 40);
  for (size_t i = 0; i < 2000; ++i) {
    ASSERT_EQ(a->art.cells[i].character, want.cells[i].character) << i;
    ASSERT_EQ(a->art.cells[i].attribute, want.cells[i].attribute) << i;
  }
}

// An entry name from a library file never leads a file out of DIR.
TEST(LibraryTools, EntryNamesStayInsideTheFolder) {
  TempDir dir;
  std::vector<Cell> cells(4, MakeCell('#', 0x1E));
  // The library is put together by the test helpers and not by lib build, so the names reach
  // extract exactly as written here.
  testing::WriteBytes(dir.path / "BAD.LBR", testing::LibraryFileBytes(testing::LibraryWords(
                                                 {{"../X", 1, 1, 2, 2, cells}, {"..", 1, 1, 2, 2, cells}})));
  CliRun r = RunCli({"lib", "extract", (dir.path / "BAD.LBR").string(), (dir.path / "OUT").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // This is where OUT/../X.scr would end up if the name were used as it stands.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "X.scr"));
  // The slash becomes an underscore and the entry is still extracted; the name made of two dots
  // alone is replaced by ENTRY. Neither makes the command fail.
  EXPECT_TRUE(std::filesystem::exists(dir.path / "OUT" / ".._X.scr"));
  EXPECT_TRUE(std::filesystem::exists(dir.path / "OUT" / "ENTRY.scr"));
}

TEST(LibraryTools, RefusalsSayWhy) {
  Sources s;
  std::vector<std::string> notes;
  ScreenArt blank;
  blank.cells.assign(2000, ArtCell{' ', 0x07});
  Write(s.dir.path / "BLANK.SCR", WriteScreen(ScreenFormat::Scr, blank, Sauce{}, notes));
  // The entry name is taken from the file name, and LONGERNAME has 10 characters where 8 are the
  // limit. The contents are those of A.SCR, so only the name can be refused.
  Write(s.dir.path / "LONGERNAME.SCR", ReadBytes(s.dir.path / "A.SCR"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* why;
  };
  // Status 2 stands for a command line that cannot be carried out as given, status 1 for a file
  // whose contents or absence stop the work. The cases share one folder, and their order matters:
  // listing A.SCR as no library also shows that the case before it did not write over that file.
  const Case cases[] = {
      {"a name over 8 bytes", {"lib", "build", s.Path("LONGERNAME.SCR"), "-o", s.Path("X.LBR")}, 2, "no entry name"},
      {"a lower-case name", {"lib", "build", "abc=" + s.Path("A.SCR"), "-o", s.Path("X.LBR")}, 2, "no entry name"},
      {"two entries of one name", {"lib", "build", s.Path("A.SCR"), s.Path("A.SCR"), "-o", s.Path("X.LBR")}, 2,
       "two entries"},
      {"a rectangle off the screen", {"lib", "build", s.Path("A.SCR") + "@1,1,26,80", "-o", s.Path("X.LBR")}, 2,
       "TOP,LEFT,BOTTOM,RIGHT"},
      {"an inverted rectangle", {"lib", "build", s.Path("A.SCR") + "@5,1,2,80", "-o", s.Path("X.LBR")}, 2,
       "TOP,LEFT,BOTTOM,RIGHT"},
      {"a screen that shows nothing", {"lib", "build", s.Path("BLANK.SCR"), "-o", s.Path("X.LBR")}, 1,
       "shows nothing"},
      {"the output is an input", {"lib", "build", s.Path("A.SCR"), "-o", s.Path("A.SCR")}, 2, "over the input"},
      {"a file that is no library", {"lib", "list", s.Path("A.SCR")}, 1, "not a screen library"},
      {"a missing library", {"lib", "list", s.Path("NONE.LBR")}, 1, "cannot read"},
      {"no command", {"lib"}, 2, "Usage"},
  };
  for (const Case& c : cases) {
    CliRun r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.name << ": " << r.err;
    // A refused build must leave no output behind, not even a partly written one.
    EXPECT_FALSE(std::filesystem::exists(s.dir.path / "X.LBR")) << c.name;
  }
}

}  // namespace
}  // namespace textshow
