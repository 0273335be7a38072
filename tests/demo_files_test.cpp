// The built-in demo's files, checked against its script: everything the
// script names is there and valid, every jump finds its label, every text
// fits where it is printed; and the folders the demo is played from and
// extracted to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <set>

#include "app/cli.h"
#include "authoring/carrier.h"
#include "demo_support.h"
#include "engine/dispatcher.h"
#include "engine/script_source.h"
#include "show_runner.h"

namespace textshow {
namespace {

using testing::DemoFileText;
using testing::DemoScriptLines;
using testing::FindDemoFile;

// Columns count from 1, as a script line is read on screen, so the substring starts at column - 1:
// Rest("LOAD X", 6) is "X". A line that ends before the column gives an empty string instead of
// the exception substr would throw.
std::string Rest(const std::string& line, size_t column) { return column <= line.size() ? line.substr(column - 1) : ""; }

std::string Folded(const std::string& line) { return FoldLine(line); }

// The text of a quoted-text command (from `column`, the closing quote dropped).
std::string Quoted(const std::string& line, size_t column) {
  // The count drops the last character whatever it is, so callers check first that it is a quote.
  // For PRINT "HI" the line has 10 characters and the text starts at column 8: substr(7, 2) gives
  // HI.
  return line.size() >= column ? line.substr(column - 1, line.size() - column) : "";
}

// This looks at characters only: a string passes if it is made of known letters, signs, digits and
// blanks, whatever their order or the size of the numbers. Letters may be in either case.
bool ValidMusic(const std::string& music) {
  for (size_t i = 0; i < music.size(); ++i) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(music[i])));
    if (std::strchr("ABCDEFGLNOPT<>#+-. \t0123456789", c)) continue;
    if (c == 'M' && i + 1 < music.size() &&
        std::strchr("FBNLS", std::toupper(static_cast<unsigned char>(music[i + 1])))) {
      // The letter after M belongs to it and is skipped here. Read on its own, the S of "MS" would
      // be refused, since S is not in the list above.
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// The names of the entries of a library file and each entry's rectangle bottom.
std::map<std::string, int> LibraryEntries(const std::string& f) {
  // The library is read as 16-bit words, low byte first, counted from byte 7. Word 0 is the number
  // of entries, and entry i starts at word 7 * i, which is byte 7 + 14 * i. A word past the end of
  // the file reads as 0.
  std::map<std::string, int> out;
  auto word = [&](size_t k) -> size_t {
    size_t at = 7 + 2 * k;
    return at + 1 < f.size() ? static_cast<uint8_t>(f[at]) | (static_cast<uint8_t>(f[at + 1]) << 8) : 0;
  };
  size_t entries = word(0);
  for (size_t i = 1; i <= entries; ++i) {
    std::string name;
    // The name fills 8 bytes from the entry's seventh byte on, so entry 1, at byte 21, has its
    // name in bytes 27 to 34. Zero bytes are padding and are left out.
    for (size_t k = 0; k < 8; ++k) {
      char c = f[7 + 14 * i + 6 + k];
      if (c) name += c;
    }
    // The entry's first word is itself a word index, to the entry's data. The low byte of the word
    // after that one is the bottom row which SHOW is checked against.
    out[name] = static_cast<int>(word(word(7 * i) + 1) & 0xFF);
  }
  return out;
}

TEST(DemoFiles, TheCarrierComesFirstAndHoldsTheScript) {
  ASSERT_FALSE(DemoFiles().empty());
  EXPECT_STREQ(DemoFiles()[0].name, kDemoCarrier);
  std::set<std::string> names;
  // insert reports false for a name already in the set, so this fails on two files of one name.
  for (const DemoFile& f : DemoFiles()) EXPECT_TRUE(names.insert(f.name).second) << f.name;
  std::string script = DemoFileText("DEMO.TXT");
  ASSERT_FALSE(script.empty());
  // The script is packed again here and compared byte for byte with the built-in carrier, so a
  // DEMO.TXT changed without its DEMO.EXE (or the reverse) fails.
  std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  const DemoFile* exe = FindDemoFile(kDemoCarrier);
  ASSERT_NE(exe, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(exe->bytes, exe->bytes + exe->size), carrier);
  // DOS text: CR LF line ends only, and no Ctrl-Z that would end the script early.
  EXPECT_FALSE(HasBareLineFeeds(std::vector<uint8_t>(script.begin(), script.end())));
  EXPECT_EQ(script.find('\x1A'), std::string::npos);
  // HasBareLineFeeds covers an LF without its CR; this loop covers the other half, a CR without
  // its LF.
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\r') {
      ASSERT_LT(i + 1, script.size());
      ASSERT_EQ(script[i + 1], '\n') << "a lone CR at byte " << i;
    }
  }
  EXPECT_EQ(script.substr(script.size() - 2), "\r\n");
}

TEST(DemoFiles, EveryLineIsACommandACommentALabelOrInAMenuOrLoop) {
  std::vector<std::string> lines = DemoScriptLines();
  ASSERT_GT(lines.size(), 100u);
  // True while an IF line may come: an INPUT line sets it and the IF lines right after it leave it
  // set, so a menu can have several. A blank line, a comment, a label or another command ends the
  // menu.
  bool afterInput = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + l);
    if (l.empty() || l[0] == '\'' || l[0] == ':') {
      afterInput = false;
      continue;
    }
    std::string f = Folded(l);
    if (f.rfind("IF ", 0) == 0) {
      EXPECT_TRUE(afterInput) << "an IF line outside a menu";
      continue;
    }
    afterInput = f == "INPUT";
    // A LOOP line closes a loop body and is not looked up as a command. It has already ended a
    // menu, as the flag was set just above.
    if (f.rfind("LOOP", 0) == 0) continue;
    EXPECT_GE(MatchCommand(f), 0) << "matches no command";
    EXPECT_NE(l.back(), ' ') << "a trailing blank";
  }
}

TEST(DemoFiles, EverythingTheScriptNamesIsThereAndValid) {
  std::vector<std::string> lines = DemoScriptLines();
  // Holds the entries of the library opened last in reading order. Each OPEN replaces the map, so
  // a SHOW is checked against the nearest OPEN above it; jumps are not followed.
  std::map<std::string, int> library;
  int loads = 0, shows = 0, sounds = 0, musics = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string f = Folded(lines[i]);
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + f);
    int command = MatchCommand(f);
    if (command < 0) continue;
    std::string word = CommandAt(command).word;
    if (word == "LOAD") {
      std::string rest = Rest(f, 6);
      std::string name = rest.substr(0, rest.find(' '));
      std::string screen = DemoFileText(name);
      ASSERT_EQ(screen.size(), 4008u) << name;
      EXPECT_EQ(static_cast<uint8_t>(screen[0]), 0xFD);
      // The length is stored low byte first: 0xA0 and 0x0F make 160 + 3840 = 4000. With the file
      // size of 4008, that leaves 8 bytes for everything around the data.
      EXPECT_EQ(static_cast<uint8_t>(screen[5]) | (static_cast<uint8_t>(screen[6]) << 8), 4000);
      ++loads;
    } else if (word == "OPEN") {
      std::string name = Rest(f, 6);
      // A library named without an extension gets .LBR, as in OPEN NAME for NAME.LBR.
      if (name.find('.') == std::string::npos) name += ".LBR";
      std::string lib = DemoFileText(name);
      ASSERT_GT(lib.size(), 12u) << name;
      EXPECT_EQ(lib[9], 26);
      library = LibraryEntries(lib);
    } else if (word == "SHOW") {
      std::string rest = Rest(f, 6);
      // Entry names hold at most 8 characters, so a longer name in the script is cut before the
      // lookup.
      std::string name = rest.substr(0, rest.find(' ')).substr(0, 8);
      ASSERT_TRUE(library.count(name)) << name << " is no entry of the library opened before";
      EXPECT_LE(library[name], 25);
      ++shows;
    } else if (word == "SBPLAY") {
      std::string voc = DemoFileText(Rest(f, 8));
      ASSERT_GT(voc.size(), 32u);
      EXPECT_EQ(voc.substr(0, 20), std::string("Creative Voice File\x1A"));
      uint16_t version = static_cast<uint8_t>(voc[22]) | (static_cast<uint8_t>(voc[23]) << 8);
      uint16_t check = static_cast<uint8_t>(voc[24]) | (static_cast<uint8_t>(voc[25]) << 8);
      // The header stores the version and a check word that must add up to 0x1233: version 0x010A
      // goes with check 0x1129. The cast keeps the difference to 16 bits, because the subtraction
      // is done in int and could go negative.
      EXPECT_EQ(version, static_cast<uint16_t>(0x1233 - check));
      ++sounds;
    } else if (word == "XPLAY") {
      size_t comma = f.find(',');
      ASSERT_NE(comma, std::string::npos);
      std::string music = DemoFileText(f.substr(6, comma - 6));
      ASSERT_FALSE(music.empty());
      size_t start = 0;
      // Walks the music file line by line. A last line without CR LF fails too, since the search
      // finds no end for it; empty lines and lines starting with an apostrophe are not checked as
      // music.
      while (start < music.size()) {
        size_t end = music.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "music lines end with CR LF";
        std::string ml = music.substr(start, end - start);
        if (!ml.empty() && ml[0] != '\'') {
          EXPECT_TRUE(ValidMusic(ml)) << ml;
        }
        start = end + 2;
      }
      ++musics;
    } else if (word == "PLAY") {
      EXPECT_TRUE(ValidMusic(Rest(f, 6)));
    }
  }
  // These counts keep the test from passing on nothing: if commands stopped matching, the checks
  // above would be skipped without a failure.
  EXPECT_GT(loads, 37);
  EXPECT_GT(shows, 4);
  EXPECT_EQ(sounds, 2);
  EXPECT_EQ(musics, 1);
}

TEST(DemoFiles, EveryJumpFindsItsLabelAndLoopsFit) {
  std::vector<std::string> lines = DemoScriptLines();
  // All labels are collected in a first pass, so that jumps forward find theirs as well as jumps
  // back. A label is the whole line, colon included.
  std::set<std::string> labels;
  for (const std::string& l : lines)
    if (!l.empty() && l[0] == ':') {
      EXPECT_EQ(l, Folded(l)) << "a label in lower case is never found";
      EXPECT_TRUE(labels.insert(l).second) << l << " twice";
    }
  int jumps = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + l);
    std::string f = Folded(l);
    // IF lines are not folded; GOTO and RETURN lines are.
    const std::string& jump = f.rfind("IF ", 0) == 0 ? l : f;
    if (f.rfind("IF ", 0) == 0 || f.rfind("GOTO", 0) == 0 || f.rfind("RETURN", 0) == 0) {
      size_t colon = jump.find(':');
      ASSERT_NE(colon, std::string::npos);
      // The target is everything from the first colon to the end of the line and must equal a
      // label line exactly, so a blank after it would already miss.
      EXPECT_TRUE(labels.count(jump.substr(colon))) << jump.substr(colon) << " is no label line";
      ++jumps;
    }
    if (f.rfind("DOLOOP", 0) == 0) {
      // n is the distance to the LOOP line, so the body has n - 1 lines: with DOLOOP at index 10
      // and LOOP at index 15, n is 5 and the body 4 lines.
      size_t n = 1;
      while (i + n < lines.size() && lines[i + n].rfind("LOOP", 0) != 0) ++n;
      ASSERT_LT(i + n, lines.size()) << "no LOOP line";
      EXPECT_LE(n - 1, 19u) << "a loop body holds at most 19 lines";
      // atoi gives 0 when no number follows LOOP, so a missing count fails here as well as a zero
      // one.
      EXPECT_GT(std::atoi(lines[i + n].c_str() + 4), 0);
    }
  }
  EXPECT_GT(jumps, 10);
}

// Follows AT, BAT, BWID and CRWLAT through the script in reading order and
// checks that every printed, typed, crawled and banner text stays on its
// row (and off the last column of row 25, where printing would scroll).
TEST(DemoFiles, EveryTextFitsWhereItIsPrinted) {
  std::vector<std::string> lines = DemoScriptLines();
  // Row and column 0 mean that no AT has come yet, so a text printed before the first AT fails the
  // range checks. Banners have a valid starting place and width instead.
  int atRow = 0, atColumn = 0, bannerRow = 1, bannerColumn = 1, bannerWidth = 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    std::string f = Folded(l);
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + l);
    int command = MatchCommand(f);
    if (command < 0) continue;
    std::string word = CommandAt(command).word;
    // Reads up to two digits before the comma: in "AT 5,10" these are " 5", and atoi skips the
    // blank. A failed ASSERT leaves only this lambda, so the old position then stays and the
    // checks below go on with it.
    auto position = [&](int& row, int& column) {
      size_t comma = f.find(',');
      ASSERT_NE(comma, std::string::npos);
      ASSERT_GE(comma, 2u);
      row = std::atoi(f.substr(comma - 2, 2).c_str());
      column = std::atoi(f.c_str() + comma + 1);
    };
    if (word == "AT") position(atRow, atColumn);
    if (word == "BAT") position(bannerRow, bannerColumn);
    if (word == "BWID") bannerWidth = std::atoi(f.c_str() + 4);
    if (word == "PRINT" || word == "TYPE" || word == "STYPE" || word == "BPRNT" || word == "CRAWL") {
      // The column of the opening quote, counted from 1: the command word, a blank, then the
      // quote. TYPE has four letters and the other commands five. The text itself starts one
      // column further.
      size_t open = word == "TYPE" ? 6 : 7;
      ASSERT_GT(l.size(), open);
      EXPECT_EQ(l[open - 1], '"');
      EXPECT_EQ(l.back(), '"');
      std::string text = Quoted(l, open + 1);
      EXPECT_EQ(text.find('"'), std::string::npos) << "a quote inside the text changes its folding";
      int length = static_cast<int>(text.size());
      if (word == "BPRNT") {
        // Each banner character takes 8 columns times the width: 5 characters at width 2 take 80.
        // Column 0 centres the banner, here at 41 - 40 = 1, and it just fits, ending in column 80.
        // Row 0 stands for row 8.
        int width = 8 * length * bannerWidth;
        int column = bannerColumn == 0 ? 41 - width / 2 : bannerColumn;
        int row = bannerRow == 0 ? 8 : bannerRow;
        EXPECT_GE(column, 1);
        EXPECT_LE(column + width - 1, 80);
        EXPECT_GE(row, 1);
        EXPECT_LE(row, 17);  // the last glyph row stays above row 25
        // A BAT holds for one banner only, so the place goes back to row 1, column 1. The width
        // from BWID stays until the next BWID.
        bannerRow = bannerColumn = 1;
      } else if (word != "CRAWL") {
        EXPECT_GE(atRow, 1);
        EXPECT_LE(atRow, 25);
        EXPECT_GE(atColumn, 1);
        // The last column used is start + length - 1: 11 characters from column 70 end in column
        // 80, which passes on row 24 but not on row 25.
        EXPECT_LE(atColumn + length - 1, atRow == 25 ? 79 : 80);
      }
    }
    if (word == "CRWLAT") {
      int row = 0, left = 0, right = 0, seconds = 0;
      ASSERT_EQ(std::sscanf(f.c_str() + 6, "%d,%d,%d,%d", &row, &left, &right, &seconds), 4);
      EXPECT_TRUE(row >= 1 && row <= 24 && left >= 1 && right <= 80 && left <= right && seconds > 0);
    }
  }
}

mode_t ModeOf(const std::string& p) {
  struct stat st {};
  // Gives the permission bits without the file type. A path that cannot be read gives 0, which
  // matches none of the modes expected below.
  return stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(DemoFolder, HoldsTheFilesReadOnlyAndGoesAway) {
  std::string path;
  {
    // The inner block ends the folder's life before the last check, as its removal is tied to the
    // object's destruction. The path is copied out first for that reason.
    DemoFolder folder;
    std::string error;
    ASSERT_TRUE(MakeDemoFolder(folder, error)) << error;
    path = folder.path;
    EXPECT_EQ(ModeOf(path), 0700u);
    for (const DemoFile& f : DemoFiles()) {
      std::string p = path + "/" + f.name;
      EXPECT_EQ(ModeOf(p), 0444u) << f.name;
      EXPECT_EQ(testing::ReadText(p), std::string(reinterpret_cast<const char*>(f.bytes), f.size)) << f.name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Runs textshow with TMPDIR pointing at a fresh folder and returns what is
// left in it afterwards.
int RunWithTemp(const std::vector<std::string>& args, size_t& leftOver, std::string& out, std::string& err) {
  testing::TempDir tmp;
  const char* old = std::getenv("TMPDIR");
  // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // `old` is only tested for null, to tell a variable that was unset from one that was empty.
  std::string saved = old ? old : "";
  setenv("TMPDIR", tmp.path.c_str(), 1);
  std::ostringstream o, e;
  int status = RunTextshow(args, o, e, false);
  if (old)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  // Counted while the temporary folder still exists, since it goes away with `tmp` on return. Only
  // entries directly in it count, so one demo folder left behind gives 1, however many files it
  // holds.
  leftOver = static_cast<size_t>(std::distance(std::filesystem::directory_iterator(tmp.path), {}));
  out = o.str();
  err = e.str();
  return status;
}

TEST(DemoCommand, PlaysFromAPrivateFolderThatIsRemovedWhateverTheEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {"stopped early", {"demo", "--headless", "--stop-after", "500"}, 4},
      {"a bad key list", {"demo", "--headless", "--keys", "NoSuchKey"}, 2},
      {"no frontend", {"demo"}, 2},
      {"--script does not apply", {"demo", "--headless", "--script"}, 2},
  };
  for (const Case& c : cases) {
    // Starts at a value other than 0, so that the check below passes only on a count that was
    // really made.
    size_t left = 99;
    std::string out, err;
    int status = RunWithTemp(c.args, left, out, err);
    EXPECT_EQ(status, c.status) << c.name << ": " << err;
    EXPECT_EQ(left, 0u) << c.name << ": the demo's folder stayed behind";
  }
}

TEST(DemoCommand, ExtractWritesTheFilesOnceAndSaysWhere) {
  testing::TempDir dir;
  std::string target = (dir.path / "tour").string();
  std::ostringstream out, err;
  ASSERT_EQ(RunTextshow({"demo", "--extract", target}, out, err, false), 0) << err.str();
  EXPECT_NE(out.str().find(target), std::string::npos);
  EXPECT_NE(out.str().find("DEMO.EXE"), std::string::npos);
  for (const DemoFile& f : DemoFiles()) {
    std::string p = target + "/" + f.name;
    EXPECT_EQ(testing::ReadText(p), std::string(reinterpret_cast<const char*>(f.bytes), f.size)) << f.name;
    // Unlike the files of the private folder, which have mode 0444, extracted ones must have the
    // owner's write bit.
    EXPECT_EQ(ModeOf(p) & 0200, 0200u) << f.name << " is writable, to be changed";
  }
  // A second extraction would overwrite an edited script: refused.
  testing::WriteBytes(std::filesystem::path(target) / "DEMO.TXT", "STOP\r\n");
  std::ostringstream out2, err2;
  EXPECT_EQ(RunTextshow({"demo", "--extract", target}, out2, err2, false), 2);
  EXPECT_NE(err2.str().find("already there"), std::string::npos) << err2.str();
  // The refusal must come before anything is written: the edited script is still as the test left
  // it.
  EXPECT_EQ(testing::ReadText(target + "/DEMO.TXT"), "STOP\r\n");
  // The extracted carrier plays like the built-in one.
  testing::WriteBytes(std::filesystem::path(target) / "DEMO.TXT", DemoFileText("DEMO.TXT"));
  std::ostringstream out3, err3;
  EXPECT_EQ(RunTextshow({"--headless", target + "/DEMO.EXE", "--stop-after", "2000"}, out3, err3, false), 4)
      << err3.str();
  // Position 0 means that the message opens the error output, so a warning printed before it would
  // fail the test too. Status 4 is the normal end of a run cut by --stop-after.
  EXPECT_EQ(err3.str().rfind("textshow: --stop-after was reached", 0), 0u) << err3.str();
}

// --extract plays nothing, so an option for a play or an export beside it
// is refused rather than dropped, and nothing is written.
TEST(DemoCommand, ExtractTakesNoPlayOrExportOption) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    const char* refused;
  };
  const Case cases[] = {
      {"an export", {"--export", "tour.gif"}, "--export"},
      {"a headless play", {"--headless"}, "--headless"},
      {"a window", {"--window"}, "--window"},
      {"keys", {"--keys", "Enter"}, "--keys"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::string target = (dir.path / "tour").string();
    std::vector<std::string> args = {"demo", "--extract", target};
    // The export's file name is turned into a path inside the test's folder, so that an export
    // that ran after all would write there, where the last check looks for it.
    for (const std::string& a : c.extra) args.push_back(a == "tour.gif" ? (dir.path / a).string() : a);
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(args, out, err, false), 2) << c.name << ": " << err.str();
    EXPECT_NE(err.str().find(std::string(c.refused) + " does not go with it"), std::string::npos)
        << c.name << ": " << err.str();
    EXPECT_FALSE(std::filesystem::exists(target)) << c.name << ": the files were written";
    EXPECT_FALSE(std::filesystem::exists(dir.path / "tour.gif")) << c.name;
  }
}

}  // namespace
}  // namespace textshow
