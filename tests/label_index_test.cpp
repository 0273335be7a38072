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
