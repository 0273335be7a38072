// The lint: every rule found on a script made for it (and not on its
// corrected form), the reader's rules it shares with the player, and the
// command line's output and exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "app/cli.h"
#include "authoring/carrier.h"
#include "cli_runner.h"
#include "authoring/lint.h"
#include "authoring/voc_writer.h"
#include "screen_fixtures.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// A folder with the files the cases name: a screen, a short screen, a
// library with the entry LOGO, a text file, a VOC file, a music file.
struct ShowFolder {
  // Every file of the fixture lives under this one folder, and the tests use its path for the
  // lint's carrier folder, for the scripts they write and for the paths they expect in reports.
  TempDir dir;
  // Each test builds its own ShowFolder and then runs all its rows against it. The names, cases
  // and kinds of these files are what the rule table relies on, so a change here can turn a row's
  // fault into a different one.
  ShowFolder() {
    WriteBytes(dir.path / "TITLE.SCR", testing::ScreenFileBytes(testing::PatternPage(2000)));
    // 100 cells make a file that exists and has the right extension but is too short for a screen.
    // The table expects "file-kind" for it, not "file-missing".
    WriteBytes(dir.path / "SHORT.SCR", testing::ScreenFileBytes(std::vector<Cell>(100, MakeCell('x', 7))));
    // The name on disk is in lower case on purpose: LOAD LOWER.SCR has to be reported as
    // "file-name", a file that is there under another spelling.
    WriteBytes(dir.path / "lower.scr", testing::ScreenFileBytes(testing::PatternPage(4000)));
    WriteBytes(dir.path / "NOTES.TXT", "not a screen at all\r\n");
    // The cell count must agree with the rectangle given for LOGO below: rows 2 to 4 are 3 rows
    // and columns 2 to 11 are 10 columns, so 30 cells.
    std::vector<Cell> cells(3 * 10, MakeCell('#', 0x1E));
    WriteBytes(dir.path / "ART.LBR",
               testing::LibraryFileBytes(testing::LibraryWords({{"LOGO", 2, 2, 4, 11, cells}})));
    // The data is 64 unsigned 8-bit samples at 128, the midpoint, which is silence. Only the kind
    // of file matters here: SBPLAY CHIME.VOC must be accepted where SBPLAY TUNE.MUS gives
    // "file-kind".
    std::vector<uint8_t> voc = VocFileBytes(VocTimeConstant(11025), VocPacking::Pcm8, std::vector<uint8_t>(64, 128));
    WriteBytes(dir.path / "CHIME.VOC", std::string(voc.begin(), voc.end()));
    WriteBytes(dir.path / "TUNE.MUS", "T120 L8 CDE\r\n");
    // DEEP.SCR exists only below SUB, so LOAD DEEP.SCR has to be missing while LOAD SUB\DEEP.SCR
    // is found. That shows that a bare name is not searched for in subfolders.
    std::filesystem::create_directories(dir.path / "SUB");
    WriteBytes(dir.path / "SUB" / "DEEP.SCR", testing::ScreenFileBytes(testing::PatternPage(6000)));
  }
};

// The script's lines joined with CR LF, as a carrier holds them.
std::vector<uint8_t> Script(const std::vector<std::string>& lines) {
  // The last line gets its CR LF too, and each element becomes one line of the script, so a
  // finding on line n belongs to element n - 1 of the list.
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Hands the bytes straight to LintScript, past the decoding that the command does for a bare
// script. That is why a lone LF or the bytes C3 A9 are reported through this helper, while the
// lint command accepts both in a source file.
std::vector<LintDiagnostic> Lint(const std::vector<uint8_t>& script, const ShowFolder& folder) {
  LintInput in;
  in.script = script;
  // File names in the script are looked up from this folder. ShowFolder itself writes no SHOW.EXE;
  // the script comes from the bytes above, not from the path set below.
  in.files.carrierDir = folder.dir.path.string();
  in.files.carrierPath = (folder.dir.path / "SHOW.EXE").string();
  return LintScript(in);
}

// Used for failure messages only. An empty list gives a visible "(nothing)", so that a failed
// check does not end in a blank that looks like lost output.
std::string Describe(const std::vector<LintDiagnostic>& found) {
  std::string s;
  for (const LintDiagnostic& d : found)
    s += "  " + std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.rule + ": " + d.message + "\n";
  return s.empty() ? "  (nothing)\n" : s;
}

// The rule and the line must match in the same finding. Column, severity and message are not
// compared, and further findings do not matter, so a faulty script may break other rules as well.
bool Has(const std::vector<LintDiagnostic>& found, const std::string& rule, int line) {
  return std::any_of(found.begin(), found.end(),
                     [&](const LintDiagnostic& d) { return d.rule == rule && d.line == line; });
}

// A row pairs a fault with its nearest correct form, so that together they mark a rule's edge. For
// "loop-too-long" the fault has 20 lines between DOLOOP and LOOP and the fixed form 19; for
// "long-line" the lines are 2 + 32767 = 32769 and 2 + 32765 = 32767 characters long.
struct RuleCase {
  const char* rule;
  int line;                          // where the finding belongs
  std::vector<std::string> script;   // the fault
  // This form must be free of the row's own rule on every line; findings of other rules are let
  // through.
  std::vector<std::string> fixed;    // the same show written as meant
};

// One row (at least) for every rule.
const std::vector<RuleCase> kRuleCases = {
    {"unknown-command", 1, {"COLOUR 15,1", "STOP"}, {"COLOR 15,1", "STOP"}},
    {"unknown-command", 2, {"AT 3,4", "PRNT \"x\"", "STOP"}, {"AT 3,4", "PRINT \"x\"", "STOP"}},
    {"indented-command", 1, {"  CLS", "STOP"}, {"CLS", "STOP"}},
    {"unfolded-command", 5, {":MENU", "INPUT", "IF 1 GOTO :MENU", "IF 2 GOTO :MENU", "goto :MENU", "STOP"},
     {":MENU", "INPUT", "IF 1 GOTO :MENU", "IF 2 GOTO :MENU", "GOTO :MENU", "STOP"}},
    {"unfolded-command", 4, {":MENU", "INPUT", "IF 1 GOTO :MENU", "if 2 GOTO :MENU", "GOTO :MENU"},
     {":MENU", "INPUT", "IF 1 GOTO :MENU", "IF 2 GOTO :MENU", "GOTO :MENU"}},
    {"longer-word", 1, {"ATTACH 5,5", "STOP"}, {"AT 5,5", "STOP"}},
    {"longer-word", 1, {"COLORS 15,1", "STOP"}, {"COLOR 15,1", "STOP"}},
    {"illegal-cut", 1, {"AT 5 5", "STOP"}, {"AT 5,5", "STOP"}},
    {"illegal-cut", 2, {"AT 1,1", "PRINT", "STOP"}, {"AT 1,1", "PRINT \"a\"", "STOP"}},
    {"illegal-cut", 1, {"CRWLAT 24,1,80", "STOP"}, {"CRWLAT 24,1,80,5", "STOP"}},
    {"illegal-cut", 1, {"XPLAY TUNE.MUS 1", "STOP"}, {"XPLAY TUNE.MUS,1", "STOP"}},
    {"load-without-effect", 1, {"LOAD TITLE.SCR", "STOP"}, {"LOAD TITLE.SCR 1", "STOP"}},
    {"missing-quote", 2, {"AT 1,1", "PRINT \"Hello", "STOP"}, {"AT 1,1", "PRINT \"Hello\"", "STOP"}},
    {"missing-quote", 2, {"AT 1,1", "TYPE Hello\"", "STOP"}, {"AT 1,1", "TYPE \"Hello\"", "STOP"}},
    {"colour-range", 1, {"COLOR 32,1", "STOP"}, {"COLOR 31,1", "STOP"}},
    {"colour-range", 1, {"COLOR 15,16", "STOP"}, {"COLOR 15,1", "STOP"}},
    {"position-range", 1, {"AT 26,1", "STOP"}, {"AT 25,1", "STOP"}},
    {"position-range", 1, {"AT 100,1", "STOP"}, {"AT 10,1", "STOP"}},  // the row is "00"
    {"effect-range", 1, {"LOAD TITLE.SCR 38", "STOP"}, {"LOAD TITLE.SCR 37", "STOP"}},
    {"effect-range", 1, {"CLR 0", "STOP"}, {"CLR 1", "STOP"}},
    {"fxdelay-range", 1, {"FXDELAY -3", "STOP"}, {"FXDELAY 3", "STOP"}},
    {"sound-range", 1, {"SOUND 6", "STOP"}, {"SOUND 5", "STOP"}},
    {"rectangle", 1, {"BOX 5,10,3,20,1,31", "STOP"}, {"BOX 3,10,5,20,1,31", "STOP"}},
    {"rectangle", 1, {"PAINT 1,1,26,80", "STOP"}, {"PAINT 1,1,25,80", "STOP"}},
    {"crawl-window", 1, {"CRWLAT 24,70,10,5", "STOP"}, {"CRWLAT 24,10,70,5", "STOP"}},
    {"label-not-found", 1, {"GOTO :END ", ":END", "STOP"}, {"GOTO :END", ":END", "STOP"}},
    {"label-not-found", 1, {"GOTO :end", ":end", "STOP"}, {"GOTO :end", ":END", "STOP"}},
    {"label-not-found", 3, {":MENU", "INPUT", "IF 1 GOTO :Sales", ":SALES", "STOP"},
     {":MENU", "INPUT", "IF 1 GOTO :SALES", ":SALES", "STOP"}},
    {"jump-without-colon", 2, {":A", "GOTO A", "STOP"}, {":A", "GOTO :A", "STOP"}},
    {"jump-without-colon", 1, {"GOTO", "STOP"}, {"GOTO :START", ":START", "STOP"}},
    {"jump-without-colon", 3, {":M", "INPUT", "IF 1 GOTO SALES", "GOTO :M", ":SALES", "STOP"},
     {":M", "INPUT", "IF 1 GOTO :SALES", "GOTO :M", ":SALES", "STOP"}},
    {"duplicate-label", 3, {":A", "CLS", ":A", "STOP"}, {":A", "CLS", ":B", "STOP"}},
    {"unreachable", 2, {"STOP", "CLS", ":NEXT", "STOP"}, {"STOP", ":NEXT", "CLS", "STOP"}},
    {"unreachable", 3, {":A", "GOTO :A", "CLS"}, {":A", "CLS", "GOTO :A"}},
    {"file-missing", 1, {"LOAD MISSING.SCR 1", "STOP"}, {"LOAD TITLE.SCR 1", "STOP"}},
    {"file-missing", 1, {"LOAD DEEP.SCR 1", "STOP"}, {"LOAD SUB\\DEEP.SCR 1", "STOP"}},
    {"file-missing", 1, {"OPEN NOLIB", "STOP"}, {"OPEN ART", "STOP"}},
    {"file-missing", 1, {"SBPLAY GONE.VOC", "STOP"}, {"SBPLAY CHIME.VOC", "STOP"}},
    {"file-missing", 1, {"XPLAY GONE.MUS,1", "STOP"}, {"XPLAY TUNE.MUS,1", "STOP"}},
    {"file-name", 1, {"LOAD LOWER.SCR 1", "STOP"}, {"LOAD TITLE.SCR 1", "STOP"}},  // lines are folded
    {"file-name", 1, {"LOAD TITLE.SCREEN 1", "STOP"}, {"LOAD TITLE.SCR 1", "STOP"}},
    {"file-kind", 1, {"LOAD NOTES.TXT 1", "STOP"}, {"LOAD TITLE.SCR 1", "STOP"}},
    {"file-kind", 1, {"LOAD SHORT.SCR 1", "STOP"}, {"LOAD TITLE.SCR 1", "STOP"}},
    {"file-kind", 1, {"OPEN TITLE.SCR", "STOP"}, {"OPEN ART.LBR", "STOP"}},
    {"file-kind", 1, {"SBPLAY TUNE.MUS", "STOP"}, {"SBPLAY CHIME.VOC", "STOP"}},
    {"library-entry", 2, {"OPEN ART", "SHOW LOGOS 1", "STOP"}, {"OPEN ART", "SHOW logo 1", "STOP"}},
    {"show-before-open", 1, {"SHOW LOGO 1", "OPEN ART", "STOP"}, {"OPEN ART", "SHOW LOGO 1", "STOP"}},
    {"loop-too-long", 1,
     {"DOLOOP", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS",
      "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "LOOP 2", "STOP"},
     {"DOLOOP", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS",
      "CLS", "CLS", "CLS", "CLS", "CLS", "LOOP 2", "STOP"}},
    {"loop-unclosed", 1, {"DOLOOP", "CLS", "loop 3", "STOP"}, {"DOLOOP", "CLS", "LOOP 3", "STOP"}},
    {"menu-at-end", 3, {":M", "INPUT", "IF 1 GOTO :M"}, {":M", "INPUT", "IF 1 GOTO :M", "GOTO :M"}},
    {"stray-if", 2, {"CLS", "IF 1 GOTO :A", ":A", "STOP"}, {"INPUT", "IF 1 GOTO :A", ":A", "STOP"}},
    {"stray-loop", 2, {"CLS", "LOOP 3", "STOP"}, {"DOLOOP", "CLS", "LOOP 3", "STOP"}},
    {"run-line", 1, {"RUN VIEWER.EXE", "STOP"}, {"STOP"}},
    {"long-line", 1, {"' " + std::string(32767, 'x'), "STOP"}, {"' " + std::string(32765, 'x'), "STOP"}},
    {"not-cp437", 3, {"AT 1,1", "COLOR 15,1", "PRINT \"caf\xc3\xa9\"", "STOP"},
     {"AT 1,1", "COLOR 15,1", "PRINT \"caf\x82\"", "STOP"}},
};

TEST(Lint, EveryRuleFindsItsFaultAndNotTheFix) {
  ShowFolder folder;
  for (const RuleCase& c : kRuleCases) {
    std::vector<LintDiagnostic> bad = Lint(Script(c.script), folder);
    // Only the first 40 characters of the script's first line are printed, because the "long-line"
    // row would otherwise put more than 32000 characters into the message. Each row therefore
    // needs at least one line.
    EXPECT_TRUE(Has(bad, c.rule, c.line)) << c.rule << " at line " << c.line << " of \"" << c.script[0].substr(0, 40)
                                          << "...\"; found:\n"
                                          << Describe(bad);
    std::vector<LintDiagnostic> good = Lint(Script(c.fixed), folder);
    // The line is left out of this comparison: the same rule found anywhere in the fixed form is a
    // failure, even if the finding has moved.
    bool same = std::any_of(good.begin(), good.end(), [&](const LintDiagnostic& d) { return d.rule == c.rule; });
    EXPECT_FALSE(same) << c.rule << ": the fixed form of \"" << c.script[0].substr(0, 40) << "...\" still reports:\n"
                       << Describe(good);
  }
}

// Every rule the lint knows is shown by a row of the table above.
TEST(Lint, EveryRuleHasACase) {
  // Collects the names that have a row, then compares them with LintRules(). A rule added to the
  // lint without a row fails here until it gets one, or until it is added by hand below with a
  // case elsewhere.
  std::set<std::string> covered;
  for (const RuleCase& c : kRuleCases) covered.insert(c.rule);
  // These three cannot be shown by the table, because Script() ends every line with CR LF and
  // passes the bytes on undecoded.
  covered.insert("bare-lf");  // byte-level rules: cases below
  covered.insert("ctrl-z");
  covered.insert("encoding");  // the command line's case below
  for (const LintRule& r : LintRules()) EXPECT_TRUE(covered.count(r.name)) << r.name << " has no case";
}

TEST(Lint, ByteLevelRules) {
  ShowFolder folder;
  struct Case {
    const char* name;
    // The whole script as it stands, line ends included, since Script() would add its own. It is a
    // std::string so that it can hold a NUL, given an explicit length. The literal after \x1a is
    // split because the C of CLS is a hex digit and would be read as part of the escape.
    std::string bytes;
    const char* rule;  // nullptr: nothing at all is reported
    int line;
  };
  const Case cases[] = {
      {"SHOW with two blanks names no entry", "OPEN ART\r\nSHOW  LOGO 3\r\nSTOP\r\n", "library-entry", 2},
      {"LF alone runs lines together", "CLS\nCLS\r\nSTOP\r\n", "bare-lf", 1},
      {"CR LF is clean", "CLS\r\nCLS\r\nSTOP\r\n", nullptr, 0},
      {"text after a Ctrl-Z", "STOP\r\n\x1a" "CLS\r\n", "ctrl-z", 2},
      {"a lone end-of-file mark is the convention", "STOP\r\n\x1a", nullptr, 0},
      {"NUL byte", std::string("CLS\r\n' a\0b\r\nSTOP\r\n", 17), "not-cp437", 2},
  };
  for (const Case& c : cases) {
    std::vector<LintDiagnostic> found = Lint(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), folder);
    // A row with a rule allows other findings beside it, but a row without one demands an empty
    // list, so its script must give no reason for a finding of any rule.
    if (c.rule)
      EXPECT_TRUE(Has(found, c.rule, c.line)) << c.name << "; found:\n" << Describe(found);
    else
      EXPECT_TRUE(found.empty()) << c.name << "; found:\n" << Describe(found);
  }
}

// A line that matches no command is given the command within one edit
// (words of up to three letters) or two of its first word, the first in
// the order of the tests when several are as near; an edit is a letter
// put in, left out or changed, or two neighbours swapped.
TEST(Lint, UnknownCommandSuggestsTheNearestWord) {
  ShowFolder folder;
  struct Case {
    // Must be a word that matches no command, not even as the beginning of a longer word: ATTACH,
    // for instance, is read as AT and falls under "longer-word" instead.
    const char* word;
    const char* suggestion;  // nullptr: nothing is reported
  };
  const Case cases[] = {
      {"PIRNT", "PRINT"},     // two letters swapped
      {"SHAEK", "SHAKE"},     // swapped at the end
      {"DELY", "DELAY"},      // a letter left out
      {"GOOTO", "GOTO"},      // a letter put in
      {"COLOUR", "COLOR"},
      {"BRODRE", "BORDER"},   // two swaps
      {"FXDLEAY", "FXDELAY"},
      {"MOSUE", "MOUSE"},
      {"STPYE", "STYPE"},
      {"TPYE", "TYPE"},
      {"CLX", "CLS"},         // CLS and CLR are as near: CLS is tested first
      {"PRNT", "BPRNT"},      // BPRNT and PRINT are as near: BPRNT is tested first
      {"XYZZY", nullptr},
      {"PRAWNS", nullptr},    // three edits from CRAWL
      {"QX", nullptr},        // two letters: one edit at most
      {"ZZ", nullptr},
  };
  for (const Case& c : cases) {
    // The " 1" ends the word with a blank, so that the word alone is compared with the commands,
    // and STOP gives the script a proper end.
    std::vector<LintDiagnostic> found = Lint(Script({std::string(c.word) + " 1", "STOP"}), folder);
    auto it = std::find_if(found.begin(), found.end(), [](const LintDiagnostic& d) { return d.rule == "unknown-command"; });
    // Only "unknown-command" has to be absent here. A finding of another rule on the same line
    // would not fail the row.
    if (!c.suggestion) {
      EXPECT_TRUE(it == found.end()) << c.word << "; found:\n" << Describe(found);
      continue;
    }
    // This has to be an ASSERT: the next check reads through the iterator, which must not be done
    // at end(). A failure here leaves the test, so the words after it are not tried.
    ASSERT_TRUE(it != found.end()) << c.word << "; found:\n" << Describe(found);
    // The words before the suggestion and the question mark after it pin down the whole name.
    // Without them, a row expecting TYPE would also pass on a message that suggests STYPE.
    EXPECT_NE(it->message.find(std::string("did you mean ") + c.suggestion + "?"), std::string::npos)
        << c.word << ": " << it->message;
  }
}

// What the player does with quirks of the language is reported, not
// changed: a lower-case label, SHOW names trimmed and folded, a row read
// from the two characters before the comma.
TEST(Lint, ReadsLinesAsThePlayerDoes) {
  ShowFolder folder;
  struct Case {
    const char* name;
    std::vector<std::string> script;
  };
  // Each script here must give no finding of any rule, which is stricter than the fixed forms of
  // the table. Some rows are the counterpart of a fault there: "if 1 GOTO :M" passes directly
  // after INPUT, while the table expects "unfolded-command" for a lower-case if on the second
  // choice.
  const Case clean[] = {
      {"AT without a blank", {"AT12,40", "STOP"}},
      {"MOUSE Off folds to MOUSE OFF", {"MOUSE Off", "STOP"}},
      {"quoted text keeps its case", {"AT 1,1", "PRINT \"goto :nowhere\"", "STOP"}},
      {"comments and blank lines", {"' PRNT is a typo in a comment", "", "STOP"}},
      {"the first line after INPUT is always a choice", {":M", "INPUT", "if 1 GOTO :M", "GOTO :M"}},
      {"SHOW's name is folded", {"OPEN art", "SHOW logo 3", "STOP"}},
      {"SHOW without an effect reuses the last", {"OPEN ART", "SHOW LOGO 2", "SHOW", "STOP"}},
      {"a 19-line loop body", {"DOLOOP", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS",
                               "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "CLS", "LOOP 2", "STOP"}},
      {"a GOTO's default after a menu is reachable", {":M", "INPUT", "IF 1 GOTO :M", "GOTO :M", ":N", "STOP"}},
  };
  for (const Case& c : clean) {
    std::vector<LintDiagnostic> found = Lint(Script(c.script), folder);
    EXPECT_TRUE(found.empty()) << c.name << "; found:\n" << Describe(found);
  }
}

using testing::CliRun;
using testing::RunCli;

TEST(LintCommand, ReportsInTheCompilerStyleAndExitsByTheWorst) {
  ShowFolder folder;
  struct Case {
    const char* name;
    std::string script;
    // 0 when the script has at most warnings or notes, 1 when it has an error. A command line or
    // file that cannot be used gives 2, as a later test checks.
    int status;
    std::string line;  // expected at the start of the output ("" for none)
  };
  // The script lies in the fixture's folder and is written anew for each row. The same string is
  // passed to the command and expected at the start of its report.
  std::string path = (folder.dir.path / "SHOW.TXT").string();
  const Case cases[] = {
      {"clean", "CLS\r\nSTOP\r\n", 0, ""},
      {"a warning only", "COLOUR 1\r\nSTOP\r\n", 0, path + ":1:1: warning: "},
      {"an error", "GOTO :NOWHERE\r\n", 1, path + ":1:6: error: "},
      {"a note only", "RUN X\r\n", 0, path + ":1:1: note: "},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.script);
    // Each report starts with path, line, column and severity. For GOTO :NOWHERE the column is 6,
    // because GOTO and the blank take up 1 to 5 and the finding points at the label rather than at
    // the command.
    CliRun r = RunCli({"lint", path});
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out << r.err;
    if (c.line.empty())
      EXPECT_EQ(r.out, "") << c.name;
    else
      EXPECT_EQ(r.out.substr(0, c.line.size()), c.line) << c.name;
  }
}

TEST(LintCommand, JsonReport) {
  ShowFolder folder;
  std::string path = (folder.dir.path / "SHOW.TXT").string();
  WriteBytes(path, "GOTO :NOWHERE\r\nATTACH 1,1\r\n");
  CliRun r = RunCli({"lint", "--format", "json", path});
  EXPECT_EQ(r.status, 1);
  // The text is matched literally, so the order of the keys and the blanks after the colons and
  // commas are part of what this test holds fixed.
  EXPECT_NE(r.out.find("\"line\": 1, \"column\": 6, \"severity\": \"error\", \"rule\": \"label-not-found\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"rule\": \"longer-word\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.front(), '[');
  WriteBytes(path, "STOP\r\n");
  // With no findings the JSON form still prints an empty array, so a program reading it gets valid
  // JSON. The plain form prints nothing in that case.
  EXPECT_EQ(RunCli({"lint", "--format", "json", path}).out, "[]\n");
}

TEST(LintCommand, BadCommandLinesAndFiles) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"no file", {"lint"}},
      {"a missing file", {"lint", (dir.path / "NONE.TXT").string()}},
      {"a folder", {"lint", dir.path.string()}},
      {"an unknown format", {"lint", "--format", "xml", "X.TXT"}},
      {"an unknown option", {"lint", "--frobnicate", "X.TXT"}},
  };
  for (const Case& c : cases) {
    CliRun r = RunCli(c.args);
    // 2 is kept apart from 1, so that a caller can tell a script with errors from a run that never
    // got to check one. The reason goes to the error stream with the program's name in front.
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find("textshow: "), std::string::npos) << c.name;
  }
  EXPECT_EQ(RunCli({"lint", "--help"}).status, 0);
}

// A carrier is read behind its image; a bare script as play reads it (UTF-8,
// LF line ends where it has no CR).
TEST(LintCommand, CarriersAndSources) {
  ShowFolder folder;
  std::string script = "LOAD TITLE.SCR 1\r\nGOTO :NOWHERE\r\n";
  std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  std::string exe = (folder.dir.path / "SHOW.EXE").string();
  WriteBytes(exe, std::string(carrier.begin(), carrier.end()));
  CliRun r = RunCli({"lint", exe});
  EXPECT_EQ(r.status, 1);
  // The 5 is the length of ":2:6:". As this is the very start of the output, it also shows that
  // nothing was printed ahead of it for LOAD TITLE.SCR 1, which is found beside the carrier.
  EXPECT_EQ(r.out.substr(0, exe.size() + 5), exe + ":2:6:") << r.out;
  std::string source = (folder.dir.path / "SOURCE.TXT").string();
  // A full block and an accented e in UTF-8, with LF line ends. Both characters exist in code page
  // 437, so the report must be empty, although the same bytes C3 A9 given directly to LintScript
  // are "not-cp437".
  WriteBytes(source, "COLOR 15,1\nAT 2,2\nPRINT \"\xe2\x96\x88 caf\xc3\xa9\"\nSTOP\n");
  r = RunCli({"lint", source});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  WriteBytes(source, "COLOR 15,1\nAT 2,2\nPRINT \"\xe2\x82\xac\"\nSTOP\n");  // the euro sign has no glyph
  r = RunCli({"lint", source});
  EXPECT_EQ(r.status, 1);
  // Column 8 is the euro sign itself: PRINT takes 1 to 5, the blank 6 and the quote 7.
  EXPECT_NE(r.out.find(":3:8: error: U+20AC is no code page 437 glyph"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("[bare-lf]"), std::string::npos) << r.out;
}

// Files are found through --drive as play finds them: a mapped drive's
// folder, and for a missing file the hint looks on the mapped drives too.
TEST(LintCommand, DrivesMapAsInPlay) {
  ShowFolder folder;
  // A folder of its own, so that PIC.SCR can be reached only through a mapping and never by way of
  // the carrier's folder.
  TempDir art;
  WriteBytes(art.path / "PIC.SCR", testing::ScreenFileBytes(testing::PatternPage(2000)));
  std::string path = (folder.dir.path / "SHOW.TXT").string();
  // Maps D: to the folder with PIC.SCR. The last row uses the same mapping to show the other side:
  // once D: is mapped, it no longer stands for the carrier's folder, so D:\TITLE.SCR is not found
  // although TITLE.SCR lies beside the script.
  std::string mapD = "D=" + art.path.string();
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> options;
    int status;
    // For a missing file this includes the end of the message, where the hint names the place that
    // does hold the file: a mapped drive with its folder, or the carrier's folder.
    std::string found;  // in the output ("" for no output)
  };
  const Case cases[] = {
      {"a mapped drive", "LOAD D:\\PIC.SCR 1\r\nSTOP\r\n", {"--drive", mapD}, 0, ""},
      {"a mapped drive, lower case", "LOAD d:\\PIC.SCR 1\r\nSTOP\r\n", {"--drive", "d=" + art.path.string()}, 0, ""},
      {"no mapping: the drive is the carrier's folder", "LOAD D:\\PIC.SCR 1\r\nSTOP\r\n", {}, 1,
       "D:\\PIC.SCR, which is not found (File not found) [file-missing]"},
      {"another drive mapped", "LOAD D:\\PIC.SCR 1\r\nSTOP\r\n", {"--drive", "E=" + art.path.string()}, 1,
       "PIC.SCR in E: (" + art.path.string() + ") would match [file-missing]"},
      {"the carrier's own files on the mapped drive", "LOAD D:\\TITLE.SCR 1\r\nSTOP\r\n", {"--drive", mapD}, 1,
       "TITLE.SCR in the carrier's folder would match [file-missing]"},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.script);
    std::vector<std::string> args = {"lint"};
    // The options go between the command's name and the script's path. A row without options runs
    // plain "lint" with the path.
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(path);
    CliRun r = RunCli(args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out << r.err;
    if (c.found.empty())
      EXPECT_EQ(r.out, "") << c.name;
    else
      EXPECT_NE(r.out.find(c.found), std::string::npos) << c.name << ": " << r.out;
  }
  // "D" has no equals sign and no folder, so it is refused as a bad command line with status 2,
  // whatever the script left by the last row contains.
  CliRun bad = RunCli({"lint", "--drive", "D", path});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--drive wants LETTER=DIR"), std::string::npos) << bad.err;
}

// The demo, from its sources and as it is built, and the example.
TEST(LintCommand, TheDemoAndTheExampleAreClean) {
  TempDir dir;
  // An ASSERT, because DEMO.EXE in the list below comes from this extraction and could not be
  // linted without it.
  ASSERT_EQ(RunCli({"demo", "--extract", dir.path.string()}).status, 0);
  // TEXTSHOW_SOURCE_DIR has to be defined as a string literal, since it is joined to the rest of
  // the path by placing the two literals side by side.
  const std::string files[] = {(dir.path / "DEMO.EXE").string(), TEXTSHOW_SOURCE_DIR "/demo/DEMO.TXT",
                               TEXTSHOW_SOURCE_DIR "/examples/hello/HELLO.TXT"};
  for (const std::string& f : files) {
    CliRun r = RunCli({"lint", f});
    EXPECT_EQ(r.status, 0) << f << "\n" << r.out << r.err;
    // Status 0 alone would let warnings through, so the output is searched for them as well. Notes
    // are allowed, which is why it is not required to be empty.
    EXPECT_EQ(r.out.find(": warning: "), std::string::npos) << f << "\n" << r.out;
    EXPECT_EQ(r.out.find(": error: "), std::string::npos) << f << "\n" << r.out;
  }
}

}  // namespace
}  // namespace textshow
