// The label index against the search it replaces: for scripts with
// repeated, lower-case, first, last and missing labels, Ctrl-Z ends and
// lone CRs, a jump through the index leaves exactly what reading the
// script from its first line would (the result, the page tracker, the line
// in currentLine, its number, and the lines read after the jump); Home
// goes to the same first page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/errors.h"
#include "engine/flow.h"
#include "engine/show.h"

namespace textshow {
namespace {

// What a jump leaves behind.
struct JumpResult {
  bool found = false;
  std::string previousLabel, currentLabel, currentLine;
  int lineNumber = 0;
  std::vector<std::string> after;  // every line read after the jump
};

std::unique_ptr<Show> OpenShow(const std::string& script) {
  auto show = std::make_unique<Show>();
  std::string error;
  EXPECT_TRUE(OpenScriptBytes(show->source, std::vector<uint8_t>(script.begin(), script.end()), true, error));
  // A page tracker and line that the jump may or may not change.
  show->pages.previousLabel = ":OLDPREV";
  show->pages.currentLabel = ":OLDCUR";
  if (!AtScriptEnd(show->source)) TakeScriptLine(*show, ReadScriptLine(show->source));
  return show;
}

JumpResult Leftovers(Show& show, bool found) {
  JumpResult r;
  r.found = found;
  r.previousLabel = show.pages.previousLabel;
  r.currentLabel = show.pages.currentLabel;
  r.currentLine = show.currentLine;
  r.lineNumber = show.lineNumber;
  while (!AtScriptEnd(show.source)) r.after.push_back(ReadScriptLine(show.source));
  return r;
}

// The search as reading the script line by line does it.
JumpResult ScanJump(const std::string& script, const std::string& target) {
  std::unique_ptr<Show> show = OpenShow(script);
  RewindScript(show->source);
  bool found = false;
  while (!AtScriptEnd(show->source)) {
    TakeScriptLine(*show, ReadScriptLine(show->source));
    const std::string& line = show->currentLine;
    if (!line.empty() && line[0] == ':') {
      show->pages.previousLabel = show->pages.currentLabel;
      show->pages.currentLabel = line;
    }
    if (line == target) {
      found = true;
      break;
    }
  }
  return Leftovers(*show, found);
}

JumpResult IndexJump(const std::string& script, const std::string& target) {
  std::unique_ptr<Show> show = OpenShow(script);
  bool found = JumpToLabel(*show, target);
  return Leftovers(*show, found);
}

const std::vector<std::string> kScripts = {
    "GOTO :B\r\n:A\r\nX\r\n:B\r\nY\r\n:A\r\nZ\r\n",
    ":A\r\nfirst\r\n:B\r\n:B\r\nsecond\r\n",
    ":a\r\n:A\r\nGOTO :A \r\n:A \r\nend",
    "one\r\ntwo\r\n:LAST",
    "no labels\r\nat all\r\n",
    "",
    "x\r\n:A\r\n\x1a:B\r\n",
    "x\r:A\r:B\rlone CRs\r",
    ":A\r\n:B\r\n:C\r\n:D\r\n:B\r\n",
    "\x1a",
};
const std::vector<std::string> kTargets = {":A", ":B", ":a", ":A ", ":LAST", ":C", ":D", ":NONE", ":"};

TEST(LabelIndex, JumpsLeaveWhatTheScanLeaves) {
  for (size_t s = 0; s < kScripts.size(); ++s) {
    for (const std::string& target : kTargets) {
      JumpResult want = ScanJump(kScripts[s], target);
      JumpResult got = IndexJump(kScripts[s], target);
      std::string name = "script " + std::to_string(s) + ", target '" + target + "'";
      EXPECT_EQ(got.found, want.found) << name;
      EXPECT_EQ(got.previousLabel, want.previousLabel) << name;
      EXPECT_EQ(got.currentLabel, want.currentLabel) << name;
      EXPECT_EQ(got.currentLine, want.currentLine) << name;
      EXPECT_EQ(got.lineNumber, want.lineNumber) << name;
      EXPECT_EQ(got.after, want.after) << name;
      std::unique_ptr<Show> show = OpenShow(kScripts[s]);
      EXPECT_EQ(ScriptHasLabel(show->source, target), want.found) << name;
    }
  }
}

// Paging back as reading the script from its first line does it: the
// current label becomes each label passed, the search ends at a label
// equal to the current one or at a line equal to the previous label saved
// before it began.
JumpResult ScanPreviousPage(const std::string& script, const std::string& previous, const std::string& current) {
  std::unique_ptr<Show> show = OpenShow(script);
  show->pages.previousLabel = previous;
  show->pages.currentLabel = current;
  const std::string saved = previous;
  RewindScript(show->source);
  bool found = false;
  while (!AtScriptEnd(show->source)) {
    TakeScriptLine(*show, ReadScriptLine(show->source));
    const std::string& line = show->currentLine;
    if (!line.empty() && line[0] == ':') {
      if (line == show->pages.currentLabel) {
        show->pages.previousLabel = show->pages.currentLabel;
        found = true;
        break;
      }
      show->pages.previousLabel = show->pages.currentLabel;
      show->pages.currentLabel = line;
    }
    if (line == saved) {
      found = true;
      break;
    }
  }
  if (!found) RewindScript(show->source);
  return Leftovers(*show, found);
}

JumpResult IndexPreviousPage(const std::string& script, const std::string& previous, const std::string& current) {
  std::unique_ptr<Show> show = OpenShow(script);
  show->pages.previousLabel = previous;
  show->pages.currentLabel = current;
  NavigatePage(*show, std::string("\0I", 2), 0);  // PgUp: scan code 73
  return Leftovers(*show, false);
}

TEST(LabelIndex, PagingBackLeavesWhatTheScanLeaves) {
  std::vector<std::string> scripts = kScripts;
  scripts.insert(scripts.end(), {
                                    "\r\n:A\r\nWAIT\r\n",
                                    "x\r\n\r\n:A\r\n:B\r\n\r\n",
                                    ":A\r\nWAIT\r\n\r\n:B\r\nWAIT\r\n",
                                    ":A\r\n:A\r\n",
                                    ":B\r\n:A\r\n:A\r\n:B\r\n",
                                    ":A\r\n:B\r\n:C\r\n:C\r\n:A\r\n",
                                    "x\r\n:A\r\n\r\n\x1a\r\n",
                                    "\r\n",
                                });
  // (previous, current) as the tracker holds them when the key comes.
  const std::vector<std::pair<std::string, std::string>> trackers = {
      {"", ""},     {"", ":A"},    {":A", ":B"},     {":B", ":B"},  {":B", ":C"},
      {":C", ":D"}, {":A", ":A"},  {":NONE", ":A"},  {":A", ":NONE"}, {":OLDPREV", ":OLDCUR"},
  };
  for (size_t s = 0; s < scripts.size(); ++s) {
    for (const auto& [previous, current] : trackers) {
      JumpResult want = ScanPreviousPage(scripts[s], previous, current);
      JumpResult got = IndexPreviousPage(scripts[s], previous, current);
      std::string name = "script " + std::to_string(s) + ", previous '" + previous + "', current '" + current + "'";
      EXPECT_EQ(got.previousLabel, want.previousLabel) << name;
      EXPECT_EQ(got.currentLabel, want.currentLabel) << name;
      EXPECT_EQ(got.currentLine, want.currentLine) << name;
      EXPECT_EQ(got.lineNumber, want.lineNumber) << name;
      EXPECT_EQ(got.after, want.after) << name;
    }
  }
}

// Paging back reads no script line: its cost does not grow with the
// script's size.
TEST(LabelIndex, PagingBackReadsNoLine) {
  std::string script = ":A\r\nWAIT\r\n";
  for (int i = 0; i < 2000; ++i) script += "REM a line between the pages\r\n";
  script += ":B\r\nWAIT\r\n";
  std::unique_ptr<Show> show = OpenShow(script);
  ScriptLabels(show->source);
  show->pages.previousLabel = ":A";
  show->pages.currentLabel = ":B";
  uint64_t read = show->source.linesRead;
  NavigatePage(*show, std::string("\0I", 2), 0);
  EXPECT_EQ(show->source.linesRead, read);
  EXPECT_EQ(show->pages.currentLabel, ":A");
  EXPECT_EQ(show->currentLine, ":A");
  EXPECT_EQ(ReadScriptLine(show->source), "WAIT");
}

// The index is built once and leaves the read position alone: reading
// goes on where it was, and the line counts do not include its pass.
TEST(LabelIndex, BuildingItMovesNothing) {
  std::unique_ptr<Show> show = OpenShow("one\r\n:A\r\ntwo\r\nthree\r\n");
  uint64_t read = show->source.linesRead;
  ScriptLabels(show->source);
  EXPECT_EQ(show->source.linesRead, read);
  EXPECT_EQ(show->source.lineNumber, 1);
  EXPECT_EQ(ReadScriptLine(show->source), ":A");
  EXPECT_EQ(show->source.lineNumber, 2);
}

// Home pages to the first label line of the script, as reading from the
// top finds it; a script without one is passed to its end and read again
// from the top.
TEST(LabelIndex, HomeFindsTheFirstPage) {
  struct Case {
    const char* name;
    std::string script;
    const char* current;
    const char* line;  // currentLine after Home
    int lineNumber;
    const char* next;  // the line read next
  };
  const Case cases[] = {
      {"labels", "x\r\n:ONE\r\nWAIT\r\n:TWO\r\n:ONE\r\n", ":ONE", "WAIT", 3, ":TWO"},
      {"no label", "x\r\ny\r\nz\r\n", ":OLDCUR", "z", 3, "x"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Show> show = OpenShow(c.script);
    NavigatePage(*show, std::string("\0G", 2), 0);  // Home: scan code 71
    EXPECT_EQ(show->pages.currentLabel, c.current) << c.name;
    EXPECT_EQ(show->currentLine, c.line) << c.name;
    EXPECT_EQ(show->lineNumber, c.lineNumber) << c.name;
    EXPECT_EQ(ReadScriptLine(show->source), c.next) << c.name;
  }
}

}  // namespace
}  // namespace textshow
