// Tests of the emulated DOS file services: name resolution, the wildcard
// match, FileExists, FileSize, LoadFileToArray, ReadDosFile and their
// error texts, over a generated folder of show files.
#include "console/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace textshow {
namespace {

namespace fs = std::filesystem;
using testing::MakeTestMachine;
using testing::TempDir;
using testing::WriteBytes;

// Bytes that differ from position to position, so a shifted read shows.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // The factor 7 is odd, so 256 neighbouring positions give 256 different bytes before the pattern
  // repeats. It starts 3, 10, 17, so a read that begins one byte late gives 10 where 3 is
  // expected.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

// A show's folder "show" inside a temporary folder, next to files outside
// it:
//   SECRET.TXT, other/D.TXT                          outside the show
//   show/TITLE.SCR (10), TITLESCR.SCR (20), lower.scr, EMPTY.DAT,
//   show/Case.txt, CASE.TXT, DIR.SCR/ (a folder), SUB/FILE.TXT,
//   show/SUB/Deep/x.bin, SUBDIREC/F.TXT, mapped/M.TXT,
//   show/LINK.TXT -> ../SECRET.TXT, INLINK.TXT -> TITLE.SCR,
//   show/OUTDIR -> ../other
struct ShowFolder {
  TempDir dir;
  fs::path show;

  ShowFolder() {
    show = dir.path / "show";
    // Folders come first, since the files below are written into them. create_directories also
    // makes the missing parents, so this call creates show itself.
    fs::create_directories(show / "SUB" / "Deep");
    fs::create_directories(show / "SUBDIREC");
    fs::create_directories(show / "DIR.SCR");
    fs::create_directories(show / "mapped");
    fs::create_directories(dir.path / "other");
    WriteBytes(dir.path / "SECRET.TXT", "secret");
    WriteBytes(dir.path / "other" / "D.TXT", "d");
    WriteBytes(show / "TITLE.SCR", Pattern(10));
    WriteBytes(show / "TITLESCR.SCR", Pattern(20));
    WriteBytes(show / "lower.scr", "lower");
    WriteBytes(show / "EMPTY.DAT", "");
    // These two names differ only in case and need a host file system that tells them apart; on
    // one that does not, they would be a single file and the exact-match cases would lose their
    // meaning.
    WriteBytes(show / "Case.txt", "mixed");
    WriteBytes(show / "CASE.TXT", "upper");
    WriteBytes(show / "SUB" / "FILE.TXT", "file");
    WriteBytes(show / "SUB" / "Deep" / "x.bin", "x");
    WriteBytes(show / "SUBDIREC" / "F.TXT", "f");
    WriteBytes(show / "mapped" / "M.TXT", "m");
    // A relative link target is resolved from the folder that holds the link, so this one leads
    // from show up to the temporary folder, while INLINK.TXT below stays inside show.
    fs::create_symlink("../SECRET.TXT", show / "LINK.TXT");
    fs::create_symlink("TITLE.SCR", show / "INLINK.TXT");
    fs::create_directory_symlink("../other", show / "OUTDIR");
  }

  // Drive folders are given relative to the temporary folder and made into full paths here. Their
  // order is kept, which matters when a letter is mapped twice.
  FileSystemView View(bool safe, std::vector<std::pair<char, std::string>> drives = {}) const {
    FileSystemView v;
    v.carrierPath = (show / "SHOW.EXE").string();
    v.carrierDir = show.string();
    for (auto& d : drives) v.drives.emplace_back(d.first, (dir.path / d.second).string());
    v.safe = safe;
    return v;
  }

  Machine MachineFor(bool safe) const {
    Machine m = MakeTestMachine();
    m.files = View(safe);
    return m;
  }
};

// Two host paths name the same place once symlinks and ".." are resolved;
// the names' case is kept, so a wrongly cased result does not compare equal.
bool SamePlace(const fs::path& a, const fs::path& b) {
  // weakly_canonical accepts a path whose last part does not exist, as with the expected
  // show/NEW.SCR; canonical would throw for it.
  return fs::weakly_canonical(a) == fs::weakly_canonical(b);
}

TEST(ResolveDosPath, ResolvesAgainstTheCarrierFolder) {
  ShowFolder f;
  struct Case {
    const char* name;
    bool safe;
    std::vector<std::pair<char, std::string>> drives;  // letter, folder under the temp folder
    const char* expect;                                // under the temp folder; nullptr: nothing
  };
  // Components are compared without case and by their 8.3 cut: TITLESCREEN.SCR becomes
  // TITLESCR.SCR, and subdirectory becomes SUBDIREC. Of two mappings for one letter the later
  // wins, as the last row shows. A mapping of C serves a path that starts with a backslash, but a
  // plain relative name still starts at the carrier's folder.
  const std::vector<Case> cases = {
      {"TITLE.SCR", false, {}, "show/TITLE.SCR"},
      {"title.scr", false, {}, "show/TITLE.SCR"},
      {"LOWER.SCR", false, {}, "show/lower.scr"},
      {"Case.txt", false, {}, "show/Case.txt"},        // exact wins
      {"case.txt", false, {}, "show/CASE.TXT"},        // first in sorted order
      {"TITLESCREEN.SCR", false, {}, "show/TITLESCR.SCR"},
      {"titlescreen.scrx", false, {}, "show/TITLESCR.SCR"},
      {"\\SUB\\FILE.TXT", false, {}, "show/SUB/FILE.TXT"},
      {"sub/file.txt", false, {}, "show/SUB/FILE.TXT"},
      {"SUB\\\\FILE.TXT", false, {}, "show/SUB/FILE.TXT"},
      {"C:\\SUB\\FILE.TXT", false, {}, "show/SUB/FILE.TXT"},
      {"c:sub\\file.txt", false, {}, "show/SUB/FILE.TXT"},
      {"D:TITLE.SCR", false, {}, "show/TITLE.SCR"},    // unmapped drive: the carrier's folder
      {"SUB\\DEEP\\X.BIN", false, {}, "show/SUB/Deep/x.bin"},
      {"subdirectory\\f.txt", false, {}, "show/SUBDIREC/F.TXT"},
      {".\\TITLE.SCR", false, {}, "show/TITLE.SCR"},
      {"SUB\\..\\TITLE.SCR", true, {}, "show/TITLE.SCR"},
      {"NEW.SCR", false, {}, "show/NEW.SCR"},          // missing last component, case kept
      {"sub\\new.scr", false, {}, "show/SUB/new.scr"},
      {"C:\\", false, {}, "show"},
      {"NOPE\\FILE.TXT", false, {}, nullptr},
      {"TITLE.SCR\\X", false, {}, nullptr},
      {"", false, {}, nullptr},
      {"A?.SCR", false, {}, nullptr},
      {"*.SCR", false, {}, nullptr},
      {"BAD|NAME", false, {}, nullptr},
      {"A:B:C", false, {}, nullptr},
      {"..\\SECRET.TXT", false, {}, "SECRET.TXT"},
      {"..\\SECRET.TXT", true, {}, nullptr},
      {"..\\show\\TITLE.SCR", false, {}, "show/TITLE.SCR"},
      {"..\\show\\TITLE.SCR", true, {}, nullptr},       // no step may lead out
      {"..", true, {}, nullptr},
      {"LINK.TXT", false, {}, "SECRET.TXT"},
      {"LINK.TXT", true, {}, nullptr},
      {"INLINK.TXT", true, {}, "show/TITLE.SCR"},
      {"OUTDIR\\D.TXT", false, {}, "other/D.TXT"},
      {"OUTDIR\\D.TXT", true, {}, nullptr},
      {"D:\\D.TXT", false, {{'D', "other"}}, "other/D.TXT"},
      {"d:\\d.txt", false, {{'D', "other"}}, "other/D.TXT"},
      {"D:\\D.TXT", true, {{'D', "other"}}, nullptr},
      {"D:\\M.TXT", true, {{'D', "show/mapped"}}, "show/mapped/M.TXT"},
      {"\\M.TXT", false, {{'C', "show/mapped"}}, "show/mapped/M.TXT"},
      {"M.TXT", false, {{'C', "show/mapped"}}, "show/M.TXT"},  // relative: the carrier's folder
      {"D:\\D.TXT", false, {{'D', "show"}, {'D', "other"}}, "other/D.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("name \"") + c.name + "\"" + (c.safe ? " safe" : ""));
    std::optional<std::string> got = ResolveDosPath(f.View(c.safe, c.drives), c.name);
    if (c.expect == nullptr) {
      // The streamed value is evaluated only when the expectation fails, which is just when got
      // holds a path, so an empty optional is not dereferenced.
      EXPECT_FALSE(got.has_value()) << *got;
    } else {
      // ASSERT leaves the whole test here, because the next line dereferences got; the rows after
      // a failing one are then not run.
      ASSERT_TRUE(got.has_value());
      EXPECT_TRUE(SamePlace(*got, f.dir.path / c.expect)) << *got;
    }
  }
}

TEST(ResolveDosPath, MissingLastComponentKeepsTheGivenCase) {
  ShowFolder f;
  // The folder part is matched against the disk, so sub finds SUB. The last part matches nothing
  // there and has to come back letter for letter. The host file system may ignore case, so the
  // name itself is compared and not the place it leads to.
  std::optional<std::string> got = ResolveDosPath(f.View(false), "sub\\NewFile.Scr");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(fs::path(*got).filename().string(), "NewFile.Scr");
}

TEST(DosWildcardMatch, MatchesAsDosFileControlBlocks) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"A?.SCR", "AB.SCR", true},
      {"A?.SCR", "A.SCR", true},  // ? matches the padding
      {"A?.SCR", "ABC.SCR", false},
      {"A?.SCR", "AB.SCX", false},
      {"*.SCR", "TITLE.SCR", true},
      {"*.SCR", "title.scr", true},
      {"*.scr", "TITLE.SCR", true},
      {"*.SCR", "TITLE.SCX", false},
      {"*.SCR", "TITLE", false},
      {"TITLE*.*", "TITLESCR.LBR", true},
      {"TITLE*.*", "TITLE", true},
      {"TITLE*.*", "TITL.SCR", false},
      {"????????.???", "ANYTHING.EXT", true},
      {"????????.???", "A", true},
      {"*", "README", true},
      {"*", "README.TXT", false},  // no extension in the pattern: blanks
      {"*.*", "README", true},
      {"t?tle.s*", "TITLE.SCR", true},
      {"A*B.SCR", "AXYZ.SCR", true},  // what follows * in its field is ignored
      {"TITLE.SCR", "TITLE.SCR", true},
      {"TITLE.SCR", "TITLE.SC", false},
      {"TITLE.SCR", "TITLEX.SCR", false},
      {"TITLESCREEN.SCR", "TITLESCR.SCR", true},  // the pattern counts by its 8.3 cut
      {"TITLESCR.SCR", "titlescreen.scrx", true},  // so does the name
      {"*.T?T", "NOTES.TXT", true},
      {"*.T?T", "NOTES.TX", false},
      {"*.T?", "NOTES.TX", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match)
        << "pattern " << c.pattern << " name " << c.name;
  }
}

TEST(FileExists, AnswersMinusOneForRegularFilesOnly) {
  ShowFolder f;
  // Both files are really created, so the 0 expected for the 65-character name comes from the
  // length limit of 64 and not from a missing file. The different letters keep either name from
  // being the start of the other.
  const std::string name64(64, 'X');
  const std::string name65(65, 'Y');
  WriteBytes(f.show / name64, "64");
  WriteBytes(f.show / name65, "65");
  struct Case {
    std::string name;
    bool safe;
    int expect;
  };
  // The answer is -1 for found and 0 for everything else, folders included. Wildcards work in the
  // last component, after the folder part has been resolved. With safe set, a match that leads out
  // of the show's folder counts as no match, whether it is reached by a link or by "..".
  const std::vector<Case> cases = {
      {"TITLE.SCR", false, -1},
      {"title.scr", false, -1},
      {"TITLESCREEN.SCR", false, -1},
      {"EMPTY.DAT", false, -1},
      {"MISSING.SCR", false, 0},
      {"DIR.SCR", false, 0},
      {"SUB", false, 0},
      {"SUB\\", false, 0},
      {"", false, 0},
      {name64, false, -1},
      {name65, false, 0},
      {"T*.SCR", false, -1},
      {"t?tle.scr", false, -1},
      {"*.XYZ", false, 0},
      {"SUB\\*.TXT", false, -1},
      {"SUB\\*.BIN", false, 0},
      {"D*.SCR", false, 0},  // only the folder DIR.SCR matches
      {"NOPE\\*.*", false, 0},
      {"NOPE\\TITLE.SCR", false, 0},
      {"INLINK.TXT", true, -1},
      {"LINK.TXT", false, -1},
      {"LINK.TXT", true, 0},
      {"LI*.TXT", false, -1},
      {"LI*.TXT", true, 0},  // the only match leads out
      {"..\\SECRET.TXT", false, -1},
      {"..\\SECRET.TXT", true, 0},
      {"..\\*.TXT", true, 0},
  };
  for (const Case& c : cases) {
    Machine m = f.MachineFor(c.safe);
    EXPECT_EQ(FileExists(m, c.name), c.expect)
        << "name \"" << c.name << "\"" << (c.safe ? " safe" : "");
  }
}

TEST(FileSize, GivesTheSizeOfTheFirstMatch) {
  ShowFolder f;
  struct Case {
    std::string name;
    int32_t expect;
  };
  // A size of 0 means an empty file, and -1 means there is no such file, so the two must stay
  // distinct. For INLINK.TXT the size is that of the target, 10; the link's own size would be 9,
  // the length of the text TITLE.SCR.
  const std::vector<Case> cases = {
      {"MISSING.DAT", -1},
      {"EMPTY.DAT", 0},
      {"TITLE.SCR", 10},
      {"titlescr.scr", 20},
      {"T*.SCR", 10},  // TITLE.SCR sorts before TITLESCR.SCR
      {"TITLES*.SCR", 20},
      {"INLINK.TXT", 10},
      {"DIR.SCR", -1},
      {"", -1},
      {std::string(65, 'A'), -1},
      {"NOPE\\TITLE.SCR", -1},
  };
  for (const Case& c : cases) {
    Machine m = f.MachineFor(false);
    EXPECT_EQ(FileSize(m, c.name), c.expect) << "name \"" << c.name << "\"";
  }
}

TEST(FileSize, ClampsFilesOfTwoGibibytesOrMore) {
  ShowFolder f;
  std::error_code ec;
  WriteBytes(f.show / "HUGE.DAT", "");
  // 3 GiB is 3221225472 bytes, above the int32_t maximum of 2147483647, and a plain cast would
  // turn it negative. The uintmax_t operand keeps the shift itself from overflowing an int.
  // Growing the file this way writes no data, and the error code lets the test skip where the file
  // system refuses.
  fs::resize_file(f.show / "HUGE.DAT", uintmax_t{3} << 30, ec);  // sparse
  if (ec) GTEST_SKIP() << "cannot make a sparse 3 GiB file here: " << ec.message();
  Machine m = f.MachineFor(false);
  EXPECT_EQ(FileSize(m, "HUGE.DAT"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(FileExists(m, "HUGE.DAT"), -1);
}

TEST(LoadFileToArray, SkipsTheHeaderAndReadsWhatFits) {
  ShowFolder f;
  struct Case {
    const char* label;
    std::string name;
    long fileBytes;  // -1: no file is written
    size_t destination;
    size_t expectRead;
  };
  // The count is the smallest of three numbers: the file's size less its 7 header bytes, the
  // destination's size, and 65535. So 12 bytes give 5, 107 bytes into a destination of 10 give 10,
  // and 70007 bytes into 70000 give 65535. A file that ends within its header gives 0, the same
  // answer as a failure.
  const std::vector<Case> cases = {
      {"12 bytes", "IMAGE.BIN", 12, 100, 5},
      {"exactly the header", "IMAGE.BIN", 7, 100, 0},
      {"shorter than the header", "IMAGE.BIN", 3, 100, 0},
      {"empty", "IMAGE.BIN", 0, 100, 0},
      {"destination smaller", "IMAGE.BIN", 107, 10, 10},
      {"destination empty", "IMAGE.BIN", 107, 0, 0},
      {"65535 cap", "IMAGE.BIN", 7 + 70000, 70000, 65535},
      {"just under the cap", "IMAGE.BIN", 7 + 65534, 70000, 65534},
      {"case-insensitive name", "image.bin", 20, 100, 13},
      {"missing", "MISSING.BIN", -1, 100, 0},
      {"empty name", "", -1, 100, 0},
      {"65 characters", std::string(65, 'A'), -1, 100, 0},
      {"wildcard", "IMAGE.B?N", 20, 100, 0},
      {"directory", "DIR.SCR", -1, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string content = Pattern(c.fileBytes < 0 ? 0 : static_cast<size_t>(c.fileBytes));
    // The rows share one file, which each row with a size writes again. Rows with -1 leave the
    // earlier file in place, so they have to ask for other names.
    if (c.fileBytes >= 0) WriteBytes(f.show / "IMAGE.BIN", content);
    Machine m = f.MachineFor(false);
    std::vector<uint8_t> dest(c.destination, 0xEE);
    size_t got = LoadFileToArray(m, c.name, dest);
    EXPECT_EQ(got, c.expectRead);
    for (size_t i = 0; i < dest.size(); ++i) {
      // Byte i of the destination comes from position 7 + i of the file, so the first one is 7 * 7
      // + 3 = 52. Everything from got onwards must still hold the 0xEE filler.
      uint8_t want = i < got ? static_cast<uint8_t>(content[7 + i]) : 0xEE;
      if (dest[i] != want) {
        ADD_FAILURE() << "byte " << i << " is " << int(dest[i]) << ", expected " << int(want);
        // One report is enough for each row; a shifted read would otherwise report up to 70000
        // bytes.
        break;
      }
    }
  }
}

TEST(LoadFileToArray, SafeRefusesFilesOutside) {
  ShowFolder f;
  WriteBytes(f.dir.path / "OUT.BIN", Pattern(20));
  std::vector<uint8_t> dest(100, 0xEE);
  Machine open = f.MachineFor(false);
  // Reading 20 - 7 = 13 bytes first proves that the file can be reached, so the 0 below is due to
  // the safe flag alone.
  EXPECT_EQ(LoadFileToArray(open, "..\\OUT.BIN", dest), 13u);
  // The filler has to be restored, or bytes left by the successful read would make the check of
  // dest[0] fail.
  std::fill(dest.begin(), dest.end(), 0xEE);
  Machine safe = f.MachineFor(true);
  EXPECT_EQ(LoadFileToArray(safe, "..\\OUT.BIN", dest), 0u);
  EXPECT_EQ(dest[0], 0xEE);
}

TEST(ReadDosFile, ReadsWholeFilesAndNamesEachFailure) {
  ShowFolder f;
  struct Case {
    std::string name;
    bool safe;
    size_t maxBytes;
    FileError error;
    std::string bytes;
  };
  // The limit is inclusive: 10 bytes pass with a limit of 10 and fail with 9. A missing last
  // component is NotFound, but a missing folder, or a file used as a folder, is PathNotFound. A
  // path refused by safe also reports NotFound, just like a file that is absent. The name with a
  // NUL is built with its length of 8, since the literal alone would end at the NUL. No failure
  // returns any bytes.
  const std::vector<Case> cases = {
      {"TITLE.SCR", false, 4000, FileError::None, Pattern(10)},
      {"title.scr", false, 10, FileError::None, Pattern(10)},
      {"TITLE.SCR", false, 9, FileError::TooLarge, ""},
      {"EMPTY.DAT", false, 0, FileError::None, ""},
      {"SUB\\FILE.TXT", false, 100, FileError::None, "file"},
      {"INLINK.TXT", true, 100, FileError::None, Pattern(10)},
      {"MISSING.SCR", false, 100, FileError::NotFound, ""},
      {"DIR.SCR", false, 100, FileError::NotFound, ""},
      {"SUB\\", false, 100, FileError::NotFound, ""},
      {"NOPE\\TITLE.SCR", false, 100, FileError::PathNotFound, ""},
      {"TITLE.SCR\\X", false, 100, FileError::PathNotFound, ""},
      {"", false, 100, FileError::BadName, ""},
      {std::string(65, 'A'), false, 100, FileError::BadName, ""},
      {"A?.SCR", false, 100, FileError::BadName, ""},
      {"*.SCR", false, 100, FileError::BadName, ""},
      {"SUB\\*.TXT", false, 100, FileError::BadName, ""},
      {"BAD\"NAME", false, 100, FileError::BadName, ""},
      {"A<B", false, 100, FileError::BadName, ""},
      {"A>B", false, 100, FileError::BadName, ""},
      {"A|B", false, 100, FileError::BadName, ""},
      {"TAB\tNAME", false, 100, FileError::BadName, ""},
      {std::string("NUL\0NAME", 8), false, 100, FileError::BadName, ""},
      {"..\\SECRET.TXT", false, 100, FileError::None, "secret"},
      {"..\\SECRET.TXT", true, 100, FileError::NotFound, ""},
      {"LINK.TXT", true, 100, FileError::NotFound, ""},
      {"OUTDIR\\D.TXT", true, 100, FileError::NotFound, ""},
  };
  for (const Case& c : cases) {
    Machine m = f.MachineFor(c.safe);
    FileRead r = ReadDosFile(m, c.name, c.maxBytes);
    std::string trace = "name \"" + c.name + "\"" + (c.safe ? " safe" : "");
    EXPECT_EQ(int(r.error), int(c.error)) << trace << ": " << FileErrorText(r.error);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), c.bytes) << trace;
  }
}

TEST(FileServices, UnreadableFileIsAFailure) {
  // Root may read a file whatever its permission bits say, so the failure this test needs could
  // not be produced.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  ShowFolder f;
  WriteBytes(f.show / "LOCKED.SCR", Pattern(20));
  fs::permissions(f.show / "LOCKED.SCR", fs::perms::none);
  Machine m = f.MachineFor(false);
  EXPECT_EQ(FileExists(m, "LOCKED.SCR"), -1);  // it exists; reading it is what fails
  // Existence and size come from the file's metadata, which needs no read permission on the file
  // itself. Only the two calls below have to open it.
  EXPECT_EQ(FileSize(m, "LOCKED.SCR"), 20);
  std::vector<uint8_t> dest(100, 0xEE);
  EXPECT_EQ(LoadFileToArray(m, "LOCKED.SCR", dest), 0u);
  EXPECT_EQ(dest[0], 0xEE);
  FileRead r = ReadDosFile(m, "LOCKED.SCR", 100);
  EXPECT_EQ(int(r.error), int(FileError::ReadError));
  EXPECT_TRUE(r.bytes.empty());
}

TEST(FileServices, FifoIsNotAFileAndDoesNotBlock) {
  ShowFolder f;
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. A service
  // that opened it before checking the file type could hang the test instead of failing it.
  ASSERT_EQ(mkfifo((f.show / "PIPE.SCR").c_str(), 0600), 0);
  Machine m = f.MachineFor(false);
  EXPECT_EQ(FileExists(m, "PIPE.SCR"), 0);
  EXPECT_EQ(FileSize(m, "PIPE.SCR"), -1);
  std::vector<uint8_t> dest(100, 0xEE);
  EXPECT_EQ(LoadFileToArray(m, "PIPE.SCR", dest), 0u);
  EXPECT_EQ(int(ReadDosFile(m, "PIPE.SCR", 100).error), int(FileError::NotFound));
}

TEST(FileErrorText, GivesTheStandardTexts) {
  struct Case {
    FileError error;
    const char* text;
  };
  const Case cases[] = {
      {FileError::NotFound, "File not found"},
      {FileError::BadName, "Bad file name"},
      {FileError::PathNotFound, "Path not found"},
      {FileError::ReadError, "Device I/O error"},
      {FileError::TooLarge, "Out of memory"},
  };
  for (const Case& c : cases) {
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(FileErrorText(c.error), c.text) << "error " << int(c.error);
  }
}

TEST(ProgramPath, IsTheCarrierAsNamed) {
  ShowFolder f;
  Machine m = f.MachineFor(false);
  // This replaces the full path set by View. The relative one must come back as it stands, neither
  // made absolute nor turned into a DOS path.
  m.files.carrierPath = "shows/DEMO.EXE";
  EXPECT_EQ(ProgramPath(m), "shows/DEMO.EXE");
}

}  // namespace
}  // namespace textshow

namespace textshow {
namespace {

// A show's folder in memory answers by the same name rules as one on disk,
// and nothing outside it exists.
TEST(MemoryFolder, FilesAreFoundByTheDosRules) {
  Machine m = testing::MakeTestMachine();
  // The files are stored out of order on purpose of the lookups below: Case.txt stands before
  // CASE.TXT and B.DAT before A.DAT. Taking the first stored match would give m for case.txt,
  // while sorted order gives u, because a capital A sorts before a small a.
  auto files = std::make_shared<std::vector<MemoryFile>>(std::vector<MemoryFile>{
      {"TITLE.SCR", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"Case.txt", {'m'}},
      {"CASE.TXT", {'u'}},
      {"LONGNAME.TXT", {'l', 'o', 'n', 'g'}},
      {"B.DAT", {'b'}},
      {"A.DAT", {'a'}},
  });
  m.files.memory = files;
  m.files.carrierDir = "/";  // never looked at
  struct Case {
    const char* name;
    int exists;
    int32_t size;
    FileError error;
    std::string bytes;
  };
  // The folder in memory is flat, so a name that leads into a subfolder or upwards is
  // PathNotFound. With carrierDir set to the root, the /etc/passwd row would find a real file on
  // many hosts if the disk were consulted.
  const Case cases[] = {
      {"TITLE.SCR", -1, 10, FileError::None, std::string("\1\2\3\4\5\6\7\x08\x09\x0a")},
      {"title.scr", -1, 10, FileError::None, std::string("\1\2\3\4\5\6\7\x08\x09\x0a")},
      {"C:\\TITLE.SCR", -1, 10, FileError::None, std::string("\1\2\3\4\5\6\7\x08\x09\x0a")},
      {".\\TITLE.SCR", -1, 10, FileError::None, std::string("\1\2\3\4\5\6\7\x08\x09\x0a")},
      {"Case.txt", -1, 1, FileError::None, "m"},
      {"case.txt", -1, 1, FileError::None, "u"},  // the first match in sorted order
      {"LONGNAMEXYZ.TXTX", -1, 4, FileError::None, "long"},
      {"*.DAT", -1, 1, FileError::BadName, ""},  // the search takes A.DAT; reads refuse wildcards
      {"SUB\\TITLE.SCR", 0, -1, FileError::PathNotFound, ""},
      {"..\\TITLE.SCR", 0, -1, FileError::PathNotFound, ""},
      {"/etc/passwd", 0, -1, FileError::PathNotFound, ""},
      {"MISSING.SCR", 0, -1, FileError::NotFound, ""},
      {"", 0, -1, FileError::BadName, ""},
      {"A\"B", 0, -1, FileError::BadName, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(m, c.name), c.exists) << c.name;
    EXPECT_EQ(FileSize(m, c.name), c.size) << c.name;
    FileRead r = ReadDosFile(m, c.name, 1000);
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), c.bytes) << c.name;
  }
  EXPECT_EQ(ReadDosFile(m, "TITLE.SCR", 9).error, FileError::TooLarge);
  // The 7-byte header is skipped in memory as well: 10 - 7 leaves 3 bytes, the values 8, 9 and 10,
  // although the destination has room for 8.
  std::vector<uint8_t> dest(8, 0);
  EXPECT_EQ(LoadFileToArray(m, "TITLE.SCR", dest), 3u);
  EXPECT_EQ(dest[0], 8);
  EXPECT_EQ(dest[2], 10);
  // A file in memory has no host path, so even a name that exists resolves to nothing. Code that
  // needs the contents has to go through the file services and not through the path.
  EXPECT_EQ(ResolveDosPath(m.files, "TITLE.SCR"), std::nullopt);
}

}  // namespace
}  // namespace textshow
