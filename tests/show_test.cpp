// Whole shows run headless: screens, messages, exit statuses, and the
// headless contract (keys, dumps, trace, frames, stop-after).
#include <gtest/gtest.h>

#include "app/play.h"
#include "show_runner.h"

namespace textshow {
namespace {

using testing::CrLf;
using testing::RunShow;
using testing::RunShowIn;
using testing::ShowRun;
using testing::TempDir;

// BOX takes its top row, left column, bottom row, right column, style and attribute, so 4,7,20,74
// has its corners at (4,7) and (20,74). The shadow lies two columns to the left and one row down:
// columns 5 and 6 on rows 5 to 21, and row 21 from column 5 to 74 - 2 = 72.
TEST(Show, BoxWithShadow) {
  ShowRun r = RunShow(CrLf({"SHADOW ON", "BOX 4,7,20,74,2,79", "SLEEP 0"}));
  ASSERT_EQ(r.status, 4) << r.err;  // waits for a key that never comes
  // Style 2 draws the double-line frame of code page 437: 201, 187, 200 and 188 are its corners,
  // 205 and 186 its edges.
  EXPECT_EQ(r.Char(4, 7), 201);
  EXPECT_EQ(r.Char(4, 74), 187);
  EXPECT_EQ(r.Char(20, 7), 200);
  EXPECT_EQ(r.Char(20, 74), 188);
  EXPECT_EQ(r.Char(4, 40), 205);
  EXPECT_EQ(r.Char(12, 7), 186);
  for (int row = 4; row <= 20; ++row)
    for (int col = 7; col <= 74; ++col) ASSERT_EQ(r.Attr(row, col), 79) << row << "," << col;
  EXPECT_EQ(r.Char(10, 30), ' ');
  for (int row = 5; row <= 21; ++row) {
    EXPECT_EQ(r.Attr(row, 5), 8) << row;
    EXPECT_EQ(r.Attr(row, 6), 8) << row;
  }
  for (int col = 5; col <= 72; ++col) EXPECT_EQ(r.Attr(21, col), 8) << col;
  // The cells just past the shadow keep 7, the attribute of the starting screen. Row 4 stays clear
  // because the shadow starts one row below the top of the box.
  EXPECT_EQ(r.Attr(21, 73), 7);
  EXPECT_EQ(r.Attr(4, 5), 7);
  EXPECT_EQ(r.Attr(4, 6), 7);
}

TEST(Show, ShadowClippedAtTheEdges) {
  // The first box starts at column 2, so its shadow strip would cover columns 0 and 1 and just
  // column 1 is on the screen. Its bottom shadow still ends at 30 - 2 = 28.
  ShowRun r = RunShow(CrLf({"SHADOW ON", "BOX 2,2,10,30,1,31", "BOX 20,50,25,60,1,31", "SLEEP 0"}));
  EXPECT_EQ(r.Char(2, 2), 218);
  for (int row = 3; row <= 11; ++row) EXPECT_EQ(r.Attr(row, 1), 8) << row;
  for (int col = 1; col <= 28; ++col) EXPECT_EQ(r.Attr(11, col), 8) << col;
  EXPECT_EQ(r.Attr(11, 29), 7);
  EXPECT_EQ(r.Attr(2, 1), 7);
  // A box on the bottom row casts no bottom shadow; its left strip ends at row 25.
  EXPECT_EQ(r.Attr(25, 48), 8);
  // Column 48 is 50 - 2, the outer column of the second box's strip, which starts on row 21, one
  // below the top of the box.
  EXPECT_EQ(r.Attr(21, 48), 8);
}

TEST(Show, BoxVariants) {
  ShowRun r = RunShow(CrLf({"COLOR 7,0", "CLS", "PAINT 3,3,8,20", "BOX 5,5,9,20,219,14", "BOX 12,3,17,20,1,255",
                            "SLEEP 0"}));
  // A style of 219 is itself the character the frame is drawn with, while 1 and 2 select the
  // single and double line sets.
  EXPECT_EQ(r.Char(5, 5), 219);
  EXPECT_EQ(r.Char(9, 20), 219);
  EXPECT_EQ(r.Attr(7, 12), 14);
  // Attribute 255 writes the frame characters and blanks but keeps every attribute.
  EXPECT_EQ(r.Char(12, 3), 218);
  // The 7 comes from the CLS under COLOR 7,0, as the PAINT ends at row 8 and does not reach this
  // box. One cell is on the frame and the other inside it.
  EXPECT_EQ(r.Attr(12, 3), 7);
  EXPECT_EQ(r.Attr(14, 10), 7);
}

TEST(Show, PaintAndBorderUseTheColors) {
  ShowRun a = RunShow(CrLf({"COLOR 14,1", "PAINT 1,1,12,80", "SLEEP 0"}));
  // The attribute is background * 16 + foreground: 1 * 16 + 14 = 30. Row 13, the first below the
  // painted area, must keep the starting 7.
  EXPECT_EQ(a.Attr(1, 1), 30);
  EXPECT_EQ(a.Attr(12, 80), 30);
  EXPECT_EQ(a.Attr(13, 1), 7);
  EXPECT_EQ(a.Char(5, 5), ' ');
  // One-number COLOR 139: foreground 27 carries into the background.
  ShowRun b = RunShow(CrLf({"COLOR 139", "PAINT 2,2,3,3", "BORDER 2", "SLEEP 0"}));
  EXPECT_EQ(b.Attr(2, 2), 27);
  EXPECT_EQ(b.Char(1, 1), 201);
  EXPECT_EQ(b.Attr(1, 1), 27);
  EXPECT_EQ(b.Attr(5, 5), 7);
  // BORDER without a number must act as BORDER 0: both give the single-line corners 218 and 217,
  // where BORDER 2 gives 201.
  for (const char* border : {"BORDER", "BORDER 0"}) {
    ShowRun c = RunShow(CrLf({border, "SLEEP 0"}));
    EXPECT_EQ(c.Char(1, 1), 218) << border;
    EXPECT_EQ(c.Char(25, 80), 217) << border;
    EXPECT_EQ(c.Attr(1, 1), 0) << border;  // COLOR never came: 0 on 0
  }
}

TEST(Show, PrintAtThePositionInTheForegroundOnly) {
  ShowRun r = RunShow(CrLf({"AT 3,75", "PRINT \"Hello World\"", "COLOR 14,1", "AT 5,1", "PRINT \"Yes\"", "SLEEP 0"}));
  ASSERT_EQ(r.status, 4) << r.err;
  // Columns 75 to 80 hold six characters, so "Hello " fills row 3 to its edge and "World" goes on
  // at column 1 of row 4.
  EXPECT_EQ(r.Text(3, 75, 6), "Hello ");
  EXPECT_EQ(r.Text(4, 1, 5), "World");
  EXPECT_EQ(r.Attr(3, 75), 0x00);  // foreground 0 on the console's background 0
  EXPECT_EQ(r.Text(5, 1, 3), "Yes");
  EXPECT_EQ(r.Attr(5, 1), 0x1E);
}

TEST(Show, EndingsAndMessages) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int status;
    std::string row1;  // the start of row 1 of the last screen
    std::string err;   // what standard error holds
  };
  // Status 1 goes with a message that is also on row 1 of the screen, status 3 with an illegal
  // function call, and status 0 with a script that ends, stops or is left with Esc.
  const std::vector<Case> cases = {
      {"LOAD without a blank", {"PRINT", "LOAD BLUE.SCR"}, 3, "",
       "Illegal function call\nin script line 1: PRINT\n"
       "textshow: PRINT needs a position: AT row,column first (rows 1-25, columns 1-80)\n"},
      {"SCRIPT ERROR", {"COLOR 14,1", "LOAD BLUE.SCR"}, 1, "SCRIPT ERROR", "SCRIPT ERROR\nin script line 2: LOAD BLUE.SCR\n"},
      {"missing screen", {"LOAD  1"}, 1, "File  not found.  Try again.",
       "File  not found.  Try again.\nin script line 1: LOAD  1\n"},
      // Then the folder it was looked for in (a temporary one here).
      {"missing library", {"OPEN DEMO"}, 1, "File DEMO.LBR not found.  Try again.  Error-2",
       "File DEMO.LBR not found.  Try again.  Error-2\nin script line 1: OPEN DEMO\ntextshow: DEMO.LBR was looked for in "},
      {"PRINT before AT", {"' first", "print \"x\""}, 3, "", "Illegal function call\nin script line 2: print \"x\"\n"
       "textshow: PRINT needs a position: AT row,column first (rows 1-25, columns 1-80)\n"},
      {"STOP", {"AT 1,1", "COLOR 7,0", "PRINT \"before stop\"", "STOP", "PRINT \"never\""}, 0, "before stop", ""},
      {"end of script", {"AT 1,1", "COLOR 7,0", "PRINT \"last line\""}, 0, "last line", ""},
      {"ESC", {"AT 1,1", "COLOR 7,0", "PRINT \"esc\"", "SLEEP 0", "PRINT \"not reached\""}, 0, "esc", ""},
      {"COLOR 32,0", {"COLOR 32,0"}, 3, "", "Illegal function call\nin script line 1: COLOR 32,0\n"},
      {"COLOR 32 is one attribute byte", {"COLOR 32", "STOP"}, 0, "", ""},
  };
  for (const Case& c : cases) {
    // The Esc lets the ESC case end with 0. Without it, SLEEP 0 would wait for a key that never
    // comes and the run would end with 4.
    ShowRun r = RunShow(CrLf(c.lines), {"--keys", "Esc"});
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    // Wrapping the literal in std::string compares the text; two char pointers would compare
    // addresses. This message ends in a temporary path that changes from run to run, so only its
    // beginning is compared.
    if (c.name == std::string("missing library")) {
      EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.name << ": " << r.err;
    } else {
      EXPECT_EQ(r.err, c.err) << c.name;
    }
    // An empty row1 means that the row is not checked, not that it must be blank.
    if (!c.row1.empty()) {
      EXPECT_EQ(r.Text(1, 1, static_cast<int>(c.row1.size())), c.row1) << c.name;
    }
  }
}

TEST(Show, CarrierWithLongImage) {
  TempDir dir;
  // Header: 416 bytes in the last page, 222 pages: the script starts at
  // 221 * 512 + 416.
  std::string carrier(221 * 512 + 416, '\x01');
  // The header is little-endian: bytes 2 and 3 give 0x01A0 = 416 bytes in the last page, bytes 4
  // and 5 give 0x00DE = 222 pages. The zero in byte 5 has to be written, since the filler 0x01
  // there would make it 0x01DE = 478 pages.
  carrier[0] = 'M';
  carrier[1] = 'Z';
  carrier[2] = '\xA0';
  carrier[3] = '\x01';
  carrier[4] = '\xDE';
  carrier[5] = '\x00';
  carrier += "AT 2,3\r\nCOLOR 7,0\r\nPRINT \"found\"\r\nSLEEP 0\r\n";
  testing::WriteBytes(dir.path / "BIG.EXE", carrier);
  std::ostringstream out, err;
  int status = RunTextshow({"--headless", (dir.path / "BIG.EXE").string(), "--dump-text", "-"}, out, err, false);
  EXPECT_EQ(status, 4) << err.str();
  std::string text = out.str();
  // The text after the first newline is row 2, and two characters further is column 3, where AT
  // 2,3 put the word.
  EXPECT_EQ(text.substr(text.find('\n') + 1 + 2, 5), "found");
}

TEST(Show, EmptyScriptEndsAtOnce) {
  // No key is supplied, so status 0 instead of 4 shows that the run did not stop at a wait.
  ShowRun r = RunShow("");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The screen the show began on: a cleared DOS screen.
  EXPECT_EQ(r.Char(1, 1), ' ');
  EXPECT_EQ(r.Attr(1, 1), 7);
}

TEST(Show, ShakeTimingAndPicture) {
  // SHAKE 123 reads 12: 13 shakes of two tick waits each.
  ShowRun r = RunShow(CrLf({"SHAKE 123", "' after"}));
  // Tick waits end on tick boundaries, so the 1.248 ms of start-up are not added: 13 * 2 = 26
  // ticks of about 54.925 ms make 1428.060 ms.
  EXPECT_NE(r.trace.find("{\"t\": 1428.060, \"line\": 2, \"text\": \"' AFTER\"}"), std::string::npos) << r.trace;
  ShowRun none = RunShow(CrLf({"SHAKE -1", "' after"}));
  EXPECT_NE(none.trace.find("{\"t\": 1.248, \"line\": 2"), std::string::npos) << none.trace;
  ShowRun once = RunShow(CrLf({"SHAKE", "' after"}));
  EXPECT_NE(once.trace.find("{\"t\": 109.851, \"line\": 2"), std::string::npos) << once.trace;
  // While shaken, the display starts one row further into video memory.
  ShowRun pic = RunShow(CrLf({"AT 2,1", "COLOR 7,0", "PRINT \"second row\"", "SHAKE 0"}), {"--every-wait"});
  // Each cell is four hex digits, character then attribute, so 7307 is an "s" in attribute 7. The
  // text printed on row 2 opens the frame because the display start has moved down a row.
  std::string shifted = "{\"t\": 1.248, \"cells\": \"7307650763076f076e0764072007720";
  EXPECT_NE(pic.frames.find(shifted), std::string::npos) << pic.frames.substr(0, 200);
}

TEST(Show, ShakeOnMonochromeOnlyWaits) {
  ShowRun r = RunShow(CrLf({"AT 2,1", "COLOR 7,0", "PRINT \"x\"", "SHAKE 0", "' after"}), {"--mono", "--every-wait"});
  // The two ticks pass as in colour, but no frame may open with 7807, the "x" of row 2, which
  // would mean that the picture had moved.
  EXPECT_NE(r.trace.find("{\"t\": 109.851, \"line\": 5"), std::string::npos) << r.trace;
  EXPECT_EQ(r.frames.find("\"cells\": \"7807"), std::string::npos);
}

TEST(Show, TraceAndFramesFormat) {
  ShowRun r = RunShow(CrLf({"at 1,1", "print \"Caf\x82\"", "SLEEP 1"}), {"--every-wait"});
  // The trace shows the folded line, with text inside quotes left as typed. It is written as
  // UTF-8, so the code page 437 byte 0x82 becomes the two bytes C3 A9, and quotes are escaped.
  EXPECT_EQ(r.trace,
            "{\"t\": 1.248, \"line\": 1, \"text\": \"AT 1,1\"}\n"
            "{\"t\": 1.248, \"line\": 2, \"text\": \"PRINT \\\"Caf\xc3\xa9\\\"\"}\n"
            "{\"t\": 1.248, \"line\": 3, \"text\": \"SLEEP 1\"}\n");
  // The first wait (the start-up delay unit) records the initial screen, the
  // SLEEP the printed text; the end records nothing new.
  std::istringstream lines(r.frames);
  std::vector<std::string> frames;
  for (std::string l; std::getline(lines, l);) frames.push_back(l);
  ASSERT_EQ(frames.size(), 2u) << r.frames;
  EXPECT_EQ(frames[0].substr(0, 24), "{\"t\": 0.000, \"cells\": \"2");
  // Frames keep the raw screen bytes: 43, 61, 66 and 82 are the four characters, each followed by
  // attribute 00 because no COLOR came first.
  EXPECT_EQ(frames[1].substr(0, 39), "{\"t\": 1.248, \"cells\": \"4300610066008200");
  // 2000 cells of four hex digits make the 8000 characters added to the empty line's length.
  EXPECT_EQ(frames[1].size(), std::string("{\"t\": 1.248, \"cells\": \"\"}").size() + 8000);
}

TEST(Show, KeysTimedAndUntimed) {
  // An untimed key goes to the first wait for the viewer; a timed key enters
  // the buffer at its time and ESC ends the show at the next line.
  ShowRun r = RunShow(CrLf({"SLEEP 0", "SLEEP 10", "' after"}), {"--keys", "x,@3000:Esc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.trace.find("{\"t\": 1.248, \"line\": 2"), std::string::npos) << r.trace;
  EXPECT_EQ(r.trace.find("\"line\": 3"), std::string::npos) << r.trace;
  // The timed ESC arrives at 3000 ms while SLEEP 10 waits: the sleep ends there.
  ShowRun late = RunShow(CrLf({"SLEEP 10", "' after"}), {"--keys", "@3000:x"});
  EXPECT_NE(late.trace.find("{\"t\": 3000.000, \"line\": 2"), std::string::npos) << late.trace;
  // With no key at all the sleep runs its full length: 1.248 + 2000 = 2001.248 ms.
  ShowRun timeout = RunShow(CrLf({"SLEEP 2", "' after"}));
  EXPECT_NE(timeout.trace.find("{\"t\": 2001.248, \"line\": 2"), std::string::npos) << timeout.trace;
}

TEST(Show, StopAfterAndNoInputLeft) {
  // The limit of 500 ms falls long before the 100 seconds of the sleep are over. Status 4 also
  // covers the next case, a wait for a key when no input is left.
  ShowRun r = RunShow(CrLf({"SLEEP 100"}), {"--stop-after", "500"});
  EXPECT_EQ(r.status, 4);
  ShowRun idle = RunShow(CrLf({"SLEEP 0"}));
  EXPECT_EQ(idle.status, 4);
  // A show that loops without waiting cannot hang a headless run: the GOTO
  // target does not exist, so the script restarts for ever.
  TempDir dir;
  std::string script = CrLf({"' spin", "GOTO :SPIN"});
  std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  testing::WriteBytes(dir.path / "SPIN.EXE", std::string(carrier.begin(), carrier.end()));
  PlayOptions o;
  o.carrier = (dir.path / "SPIN.EXE").string();
  o.headless = true;
  // The limit is set directly in PlayOptions, which is why this show is packed here and played
  // through PlayShow. The number returns in the message checked below.
  o.maxLinesWithoutTime = 5000;
  std::ostringstream out, err;
  EXPECT_EQ(PlayShow(o, out, err), 4);
  EXPECT_NE(err.str().find("5000 lines without letting time pass"), std::string::npos) << err.str();
}

TEST(Show, RunCommandPolicy) {
  struct Case {
    std::vector<std::string> args;
    bool runs;
  };
  // Running commands is off by default, and --safe wins over --allow-run when both are given.
  const Case cases[] = {{{}, false}, {{"--allow-run"}, true}, {{"--allow-run", "--safe"}, false}};
  for (const Case& c : cases) {
    // A new folder for each case keeps a file made by an earlier one from being counted.
    TempDir dir;
    // The line is folded outside quotes, as every line is.
    RunShowIn(dir, CrLf({"RUN \"touch\" made.txt"}), c.args);
    // The unquoted made.txt is folded to MADE.TXT, while the quoted "touch" keeps its case.
    // Finding the file here also shows that the command ran in the carrier's folder.
    EXPECT_EQ(std::filesystem::exists(dir.path / "MADE.TXT"), c.runs) << c.args.size();
  }
}

TEST(CommandLine, StatusTwo) {
  std::ostringstream out, err;
  EXPECT_EQ(RunTextshow({"--headless", "/nonexistent/SHOW.EXE"}, out, err, false), 2);
  EXPECT_NE(err.str().find("cannot open"), std::string::npos);
  // Emptying the stream makes the next search see only the message of the next run.
  err.str("");
  EXPECT_EQ(RunTextshow({"/nonexistent/SHOW.EXE"}, out, err, false), 2);
  EXPECT_NE(err.str().find("a show needs a terminal, --window or --headless"), std::string::npos);
  EXPECT_EQ(RunTextshow({"--headless", "x", "--keys", "Bogus"}, out, err, false), 2);
  EXPECT_EQ(RunTextshow({"--frobnicate"}, out, err, false), 2);
  EXPECT_EQ(RunTextshow({"--version"}, out, err, false), 0);
}

TEST(CommandLine, PackAndExtractRoundTrip) {
  TempDir dir;
  // The bytes 0x01, 0x1A (the DOS end-of-file mark) and 0xFF check that packing and extracting
  // treat the script as raw bytes and do not stop early.
  std::string script = "PRINT \"x\"\r\nbinary \x01\x1a\xff tail";
  testing::WriteBytes(dir.path / "s.txt", script);
  std::ostringstream out, err;
  ASSERT_EQ(RunTextshow({"pack", (dir.path / "s.txt").string(), "-o", (dir.path / "S.EXE").string()}, out, err, false),
            0);
  EXPECT_EQ(err.str(), "");
  ASSERT_EQ(RunTextshow({"extract", (dir.path / "S.EXE").string()}, out, err, false), 0);
  EXPECT_EQ(out.str(), script);
  // Lines that end in LF alone are still packed with status 0, but a warning is written. Separate
  // streams keep the earlier output out of this check.
  testing::WriteBytes(dir.path / "lf.txt", "CLS\nSTOP\n");
  std::ostringstream out2, err2;
  ASSERT_EQ(RunTextshow({"pack", (dir.path / "lf.txt").string(), "-o", (dir.path / "L.EXE").string()}, out2, err2,
                        false),
            0);
  EXPECT_NE(err2.str().find("warning"), std::string::npos);
}

}  // namespace
}  // namespace textshow

namespace textshow {
namespace {

// A screen file: the 7-byte memory-image header and 2000 cells of one
// character in one attribute.
std::string ScreenFile(char ch, uint8_t attribute) {
  // The bytes are listed one by one because a string literal would end at the first zero. The last
  // two are the data length, low byte first: 0x0FA0 = 4000, two bytes for each of the 2000 cells.
  std::string f = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  for (int i = 0; i < 2000; ++i) {
    f += ch;
    f += static_cast<char>(attribute);
  }
  return f + '\x1A';
}

TEST(Show, DosNamesDrivesAndSafe) {
  struct Case {
    const char* name;
    const char* line;
    std::vector<std::string> args;
    int status;
  };
  // Status 0 here means that the screen loads; the run itself then ends with 4. BLUESCREEN.SCR is
  // cut to BLUESCRE.SCR, which does not exist, so that load fails.
  const Case cases[] = {
      {"relative, any case", "LOAD screens\\blue.scr 1", {}, 0},
      {"root of the drive", "LOAD \\SCREENS\\BLUE.SCR 1", {}, 0},
      {"long name cut to 8.3", "LOAD SCREENS\\BLUESCREEN.SCR 1", {}, 1},
      {"mapped drive", "LOAD D:\\BLUE.SCR 1", {"--drive", "D=@/screens"}, 0},
      {"unmapped drive is the carrier's folder", "LOAD D:\\SCREENS\\BLUE.SCR 1", {}, 0},
      {"outside the folder", "LOAD ..\\OUTSIDE.SCR 1", {}, 0},
      {"outside the folder with --safe", "LOAD ..\\OUTSIDE.SCR 1", {"--safe"}, 1},
  };
  for (const Case& c : cases) {
    TempDir top;
    // The show sits one level down so that ..\OUTSIDE.SCR names a real file above its folder. The
    // two screens use different letters to tell them apart.
    std::filesystem::create_directories(top.path / "show" / "screens");
    testing::WriteBytes(top.path / "show" / "screens" / "BLUE.SCR", ScreenFile('b', 0x1F));
    testing::WriteBytes(top.path / "OUTSIDE.SCR", ScreenFile('o', 0x4E));
    std::vector<std::string> args;
    for (std::string a : c.args) {
      // The "@" stands for the show's folder, whose path is known only once it has been made:
      // D=@/screens becomes D=, that path, then /screens.
      if (a.rfind("D=@", 0) == 0) a = "D=" + (top.path / "show").string() + a.substr(3);
      args.push_back(a);
    }
    std::string text = testing::CrLf({c.line, "SLEEP 0"});
    std::vector<uint8_t> bytes(text.begin(), text.end());
    std::vector<uint8_t> carrier = PackCarrier(bytes);
    auto exe = top.path / "show" / "SHOW.EXE";
    testing::WriteBytes(exe, std::string(carrier.begin(), carrier.end()));
    std::ostringstream out, err;
    std::vector<std::string> all = {"--headless", exe.string(), "--dump-text", "-"};
    all.insert(all.end(), args.begin(), args.end());
    int status = RunTextshow(all, out, err, false);
    if (c.status == 0) {
      EXPECT_EQ(status, 4) << c.name << ": " << err.str();  // loaded, then waits at SLEEP 0
      EXPECT_TRUE(out.str().rfind("bbbb", 0) == 0 || out.str().rfind("oooo", 0) == 0) << c.name;
    } else {
      EXPECT_EQ(status, c.status) << c.name << ": " << err.str();
      EXPECT_NE(err.str().find("not found.  Try again."), std::string::npos) << c.name;
    }
  }
}

TEST(Show, CarrierShorterThanAHeader) {
  TempDir dir;
  // Three bytes hold the MZ signature but not the page counts in bytes 2 to 5, so the start of the
  // script cannot be worked out and the run ends with status 3.
  testing::WriteBytes(dir.path / "TINY.EXE", "MZ\x01");
  std::ostringstream out, err;
  EXPECT_EQ(RunTextshow({"--headless", (dir.path / "TINY.EXE").string()}, out, err, false), 3);
  EXPECT_EQ(err.str(), "Input past end of file\n");
}

}  // namespace
}  // namespace textshow
