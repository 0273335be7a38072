// Files named as the show: carriers, bare scripts (found without --script
// too), folders and files that are no show; how a bare script's lines and
// characters are read (LF line ends, UTF-8, --encoding), pack --utf8 and
// the demo's script in UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli.h"
#include "app/demo.h"
#include "app/show_file.h"
#include "authoring/carrier.h"
#include "show_output.h"
#include "show_runner.h"

namespace textshow {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteBytes;

std::string Carrier(const std::string& script) {
  std::vector<uint8_t> c = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  return std::string(c.begin(), c.end());
}

// Bytes like a Linux program's: a header and code full of NUL bytes.
std::string ProgramBytes() {
  std::string s = "\x7f" "ELF\x02\x01\x01";
  for (int i = 0; i < 200; ++i) s += static_cast<char>(i % 7 == 0 ? 0 : i);
  return s;
}

TEST(ShowFile, Classifies) {
  struct Case {
    const char* name;
    std::string bytes;  // empty name for a folder
    bool folder;
    FileKind kind;
  };
  const Case cases[] = {
      {"carrier", Carrier("CLS\r\n"), false, FileKind::Carrier},
      {"script with CR LF", "AT 1,1\r\nPRINT \"x\"\r\n", false, FileKind::Text},
      {"script with LF", "AT 1,1\nPRINT \"x\"\n", false, FileKind::Text},
      {"script with glyph bytes", "AT 1,1\r\nPRINT \"\x10 \x11 \x1b\"\r\n", false, FileKind::Text},
      {"code page 437 letters", "PRINT \"caf\x82 \xc9\xcd\xbb\"\r\n", false, FileKind::Text},
      {"program", ProgramBytes(), false, FileKind::Binary},
      {"control bytes only", std::string(40, '\x01'), false, FileKind::Binary},
      {"empty", "", false, FileKind::Empty},
      {"folder", "", true, FileKind::Folder},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::path p = dir.path / "F";
    if (c.folder)
      std::filesystem::create_directory(p);
    else
      WriteBytes(p, c.bytes);
    std::string error;
    EXPECT_EQ(ClassifyFile(p.string(), error), c.kind) << c.name;
  }
  std::string error;
  EXPECT_EQ(ClassifyFile("/nonexistent/F", error), FileKind::Missing);
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// A file without a DOS program header: text plays as a bare script with a
// note; anything else, a folder or an empty file is refused before the
// show starts.
TEST(ShowFile, PlaysTextWithoutAHeaderAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::string bytes;
    bool folder;
    std::vector<std::string> extra;
    int status;
    std::string message;  // in standard error
    std::string screen;   // the first row begins with it (status 0 and 4)
  };
  const Case cases[] = {
      {"script", "AT 1,1\r\nPRINT \"plain\"\r\n", false, {}, 0, "has no DOS program header; playing it as a bare script",
       "plain"},
      {"script, --script", "AT 1,1\r\nPRINT \"plain\"\r\n", false, {"--script"}, 0, "", "plain"},
      {"program", ProgramBytes(), false, {}, 2,
       "is not a show: no DOS program header (a bare script needs --script)", ""},
      {"empty", "", false, {}, 2, "is not a show: it is empty", ""},
      {"empty, --script", "", false, {"--script"}, 0, "", ""},
      {"folder", "", true, {}, 2, "is a folder", ""},
      {"folder, --script", "", true, {"--script"}, 2, "is a folder", ""},
      {"carrier, --encoding", Carrier("CLS\r\n"), false, {"--encoding", "utf-8"}, 2, "--encoding is for bare scripts",
       ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::path p = dir.path / "SHOW";
    if (c.folder)
      std::filesystem::create_directory(p);
    else
      WriteBytes(p, c.bytes);
    std::vector<std::string> args = {"--headless", p.string(), "--dump-text", "-"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(args, out, err, false), c.status) << c.name << ": " << err.str();
    if (c.message.empty()) {
      EXPECT_EQ(err.str(), "") << c.name;
    } else {
      EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
      std::string text = err.str();
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.name << ": one line: " << text;
    }
    if (c.status == 2) {
      EXPECT_EQ(out.str(), "") << c.name << ": nothing played";
    }
    if (!c.screen.empty()) {
      EXPECT_EQ(out.str().rfind(c.screen, 0), 0u) << c.name << ": " << out.str();
    }
  }
}

// How a bare script's lines end and how its characters are read; a
// carrier's script stays as its bytes stand.
TEST(ShowFile, BareScriptLinesAndCharacters) {
  struct Case {
    const char* name;
    std::string script;
    bool carrier;
    std::vector<std::string> extra;
    int status;
    size_t lines;      // script lines the show ran (the trace)
    std::string row1;  // the first characters of row 1 (code page 437)
  };
  const std::string twoLines = "AT 1,1\nPRINT \"one\"\nAT 2,1\nPRINT \"two\"\n";
  const Case cases[] = {
      {"LF ends lines", twoLines, false, {}, 0, 4, "one"},
      {"CR LF ends lines", "AT 1,1\r\nPRINT \"one\"\r\nAT 2,1\r\nPRINT \"two\"\r\n", false, {}, 0, 4, "one"},
      // Kept: with CRs in the script a lone LF stays inside its line.
      {"lone LF among CR LF", "AT 1,1\r\nPRINT \"one\"\nAT 2,1\r\nPRINT \"two\"\r\n", false, {}, 0, 3, ""},
      // A carrier's script is never changed: its LF lines run together
      // into one AT line.
      {"carrier with LF", twoLines, true, {}, 0, 1, "   "},
      {"UTF-8", "AT 1,1\nPRINT \"caf\xc3\xa9 \xe2\x96\xba\"\n", false, {}, 0, 2, "caf\x82 \x10"},
      {"UTF-8 named", "AT 1,1\nPRINT \"caf\xc3\xa9\"\n", false, {"--encoding", "utf-8"}, 0, 2, "caf\x82"},
      {"UTF-8 read as code page 437", "AT 1,1\nPRINT \"caf\xc3\xa9\"\n", false, {"--encoding", "cp437"}, 0, 2,
       "caf\xc3\xa9"},
      {"code page 437 letters", "AT 1,1\r\nPRINT \"caf\x82\"\r\n", false, {}, 0, 2, "caf\x82"},
      {"not UTF-8 but named so", "AT 1,1\r\nPRINT \"caf\x82\"\r\n", false, {"--encoding", "utf-8"}, 2, 0, ""},
      {"no glyph for it", "AT 1,1\nPRINT \"\xe2\x82\xac\"\n", false, {}, 2, 0, ""},
      // Editors on other systems save UTF-8 with a byte order mark first.
      {"UTF-8 with a byte order mark", "\xef\xbb\xbf" "AT 1,1\nPRINT \"caf\xc3\xa9\"\n", false, {}, 0, 2, "caf\x82"},
      {"ASCII with a byte order mark", "\xef\xbb\xbf" "AT 1,1\r\nPRINT \"one\"\r\n", false, {}, 0, 2, "one"},
      {"byte order mark named UTF-8", "\xef\xbb\xbf" "AT 1,1\r\nPRINT \"one\"\r\n", false, {"--encoding", "utf-8"}, 0,
       2, "one"},
      {"byte order mark inside the text", "AT 1,1\nPRINT \"\xef\xbb\xbf\"\n", false, {}, 2, 0, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::path p = dir.path / (c.carrier ? "SHOW.EXE" : "SHOW.TXT");
    WriteBytes(p, c.carrier ? Carrier(c.script) : c.script);
    std::filesystem::path dump = dir.path / "screen.hex";
    std::filesystem::path trace = dir.path / "trace.jsonl";
    std::vector<std::string> args = {"--headless", p.string(), "--dump-screen", dump.string(),
                                     "--trace",    trace.string()};
    if (!c.carrier) args.push_back("--script");
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::ostringstream out, err;
    ASSERT_EQ(RunTextshow(args, out, err, false), c.status) << c.name << ": " << err.str();
    if (c.status != 0) {
      EXPECT_NE(err.str().find("SHOW.TXT"), std::string::npos) << c.name << ": " << err.str();
      continue;
    }
    EXPECT_EQ(testing::ParseTrace(ReadText(trace)).size(), c.lines) << c.name;
    testing::ShowRun run;
    std::istringstream hex(ReadText(dump));
    for (std::string line; std::getline(hex, line);) run.screenHex.push_back(line);
    ASSERT_EQ(run.screenHex.size(), 25u) << c.name;
    EXPECT_EQ(run.Text(1, 1, static_cast<int>(c.row1.size())), c.row1) << c.name;
  }
}

TEST(ShowFile, PackConvertsUtf8WhenAsked) {
  TempDir dir;
  WriteBytes(dir.path / "s.txt", "PRINT \"caf\xc3\xa9 \xe2\x96\xba\"\r\n");
  std::ostringstream out, err;
  ASSERT_EQ(RunTextshow({"pack", "--utf8", (dir.path / "s.txt").string(), "-o", (dir.path / "S.EXE").string()}, out,
                        err, false),
            0)
      << err.str();
  EXPECT_EQ(err.str(), "");
  ASSERT_EQ(RunTextshow({"extract", (dir.path / "S.EXE").string()}, out, err, false), 0);
  EXPECT_EQ(out.str(), "PRINT \"caf\x82 \x10\"\r\n");
  // Without --utf8 the bytes stay, with a warning.
  std::ostringstream out2, err2;
  ASSERT_EQ(RunTextshow({"pack", (dir.path / "s.txt").string(), "-o", (dir.path / "T.EXE").string()}, out2, err2,
                        false),
            0);
  EXPECT_NE(err2.str().find("--utf8"), std::string::npos) << err2.str();
  // A character without a glyph is refused, and no carrier is written.
  WriteBytes(dir.path / "e.txt", "PRINT \"\xe2\x82\xac\"\r\n");
  std::ostringstream out3, err3;
  EXPECT_EQ(RunTextshow({"pack", "--utf8", (dir.path / "e.txt").string(), "-o", (dir.path / "E.EXE").string()}, out3,
                        err3, false),
            2);
  EXPECT_NE(err3.str().find("line 1, column 8"), std::string::npos) << err3.str();
  EXPECT_FALSE(std::filesystem::exists(dir.path / "E.EXE"));
  // A byte order mark at the start is no part of the script.
  WriteBytes(dir.path / "b.txt", "\xef\xbb\xbfPRINT \"caf\xc3\xa9\"\r\n");
  std::ostringstream out4, err4;
  ASSERT_EQ(RunTextshow({"pack", "--utf8", (dir.path / "b.txt").string(), "-o", (dir.path / "B.EXE").string()}, out4,
                        err4, false),
            0)
      << err4.str();
  ASSERT_EQ(RunTextshow({"extract", (dir.path / "B.EXE").string()}, out4, err4, false), 0);
  EXPECT_EQ(out4.str(), "PRINT \"caf\x82\"\r\n");
}

// The extracted DEMO.UTF8.TXT reads back as exactly the script the
// carrier holds.
TEST(ShowFile, DemoScriptInUtf8ReadsBackAsTheScript) {
  TempDir dir;
  std::ostringstream out, err;
  ASSERT_EQ(RunTextshow({"demo", "--extract", dir.path.string()}, out, err, false), 0) << err.str();
  EXPECT_NE(out.str().find(kDemoScriptUtf8), std::string::npos);
  std::string utf8 = ReadText(dir.path / kDemoScriptUtf8);
  std::string cp437 = ReadText(dir.path / kDemoScript);
  ASSERT_FALSE(utf8.empty());
  EXPECT_EQ(utf8.find('\r'), std::string::npos) << "LF line ends for editors";
  std::vector<uint8_t> bytes(utf8.begin(), utf8.end());
  ASSERT_TRUE(IsUtf8BeyondAscii(bytes));
  std::string notes, error;
  ASSERT_TRUE(PrepareBareScript(bytes, ScriptEncoding::Auto, notes, error)) << error;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), cp437);
}

}  // namespace
}  // namespace textshow
