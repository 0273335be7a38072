// The show language reference built into the program: a page for every
// command word in the order the player tries them, pages that keep to the
// layout help and the manual read, examples that run the command they
// describe, and textshow help finding pages by topic.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/cli.h"
#include "app/markdown_blocks.h"
#include "app/reference.h"
#include "app/reference_roff.h"
#include "app/reference_text.h"
#include "engine/dispatcher.h"

namespace textshow {
namespace {

// Keeps heading texts in page order and drops everything else, so comparing the result with a
// fixed list catches a missing, extra or reordered section at once.
std::vector<std::string> Headings(std::string_view markdown) {
  std::vector<std::string> h;
  for (const MarkdownBlock& b : MarkdownBlocks(markdown))
    if (b.kind == BlockKind::Heading) h.push_back(b.text);
  return h;
}

TEST(Reference, EveryCommandWordHasOnePageInTheOrderOfTheTests) {
  std::vector<ReferencePage> pages = ReferencePages();
  std::vector<std::string> commands;
  for (const ReferencePage& p : pages)
    if (p.kind == ReferenceKind::Command) commands.push_back(p.topic);
  // The loop below indexes commands up to 39, so a wrong count has to end the test here rather
  // than read past the vector.
  ASSERT_EQ(commands.size(), 40u);
  // CommandAt takes the same index that MatchCommand returns, which ties the page order to the
  // order in which a line is tried against the commands.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(commands[static_cast<size_t>(i)], CommandAt(i).word) << "test " << i;
}

TEST(Reference, CommandPagesHaveEverySectionAndAnExampleThatRunsTheCommand) {
  const std::vector<std::string> kSections = {"Syntax", "How the line is read", "What it does", "Example",
                                              "How it can end"};
  for (const ReferencePage& p : ReferencePages()) {
    if (p.kind != ReferenceKind::Command) continue;
    std::vector<std::string> h = Headings(p.markdown);
    // INPUT and DOLOOP read several lines.
    if (h.size() > 1 && h[1] == "How the lines are read") h[1] = "How the line is read";
    EXPECT_EQ(h, kSections) << p.topic;
    EXPECT_FALSE(p.summary.empty()) << p.topic;
    // The example is the block after the Example heading; one of its lines
    // must be dispatched to this page's command.
    std::vector<MarkdownBlock> blocks = MarkdownBlocks(p.markdown);
    bool runs = false;
    // Written as i + 1 < size so that blocks[i + 1] exists, and so that an empty page does not
    // wrap an unsigned size - 1.
    for (size_t i = 0; i + 1 < blocks.size(); ++i) {
      if (blocks[i].kind != BlockKind::Heading || blocks[i].text != "Example") continue;
      // A failed ASSERT leaves the whole test, so the pages after this one go unchecked in that
      // run.
      ASSERT_EQ(blocks[i + 1].kind, BlockKind::Code) << p.topic;
      std::istringstream lines(blocks[i + 1].text);
      for (std::string line; std::getline(lines, line);) {
        int test = MatchCommand(line);
        // A negative result means no command matched and must not reach CommandAt. One matching
        // line is enough: an example may use other commands to set the scene.
        runs = runs || (test >= 0 && p.topic == CommandAt(test).word);
      }
    }
    // This also fails for a page with no Example heading, because runs then keeps its initial
    // false.
    EXPECT_TRUE(runs) << p.topic << ": no line of the example runs the command";
  }
}

TEST(Reference, OtherPagesAreThereWithSummaries) {
  std::set<std::string> topics;
  for (const ReferencePage& p : ReferencePages()) {
    if (p.kind == ReferenceKind::Command) continue;
    topics.insert(p.topic);
    EXPECT_FALSE(p.summary.empty()) << p.topic;
  }
  // Comparing whole sets means a new page that is not a command must be added here too. Order and
  // repeated topics do not matter to a set.
  EXPECT_EQ(topics, (std::set<std::string>{"language", "effects", "screen-file", "library", "music-file", "voc"}));
}

TEST(Reference, TheEffectsPageNamesEachEffectOnce) {
  std::vector<ReferencePage> pages = ReferencePages();
  const ReferencePage* effects = FindReferencePage(pages, "effects");
  ASSERT_NE(effects, nullptr);
  std::vector<int> numbers;
  // atoi reads the leading digits and stops, so "37 Corner" gives 37. An item without a leading
  // number gives 0 and breaks the comparison.
  for (const MarkdownBlock& b : MarkdownBlocks(effects->markdown))
    if (b.kind == BlockKind::Item) numbers.push_back(std::atoi(b.text.c_str()));
  // The list is 1 to 37 in order, so a gap, a repeat or a swap on the page fails.
  std::vector<int> expected;
  for (int i = 1; i <= 37; ++i) expected.push_back(i);
  EXPECT_EQ(numbers, expected);
}

TEST(Reference, HelpFindsPagesByTopic) {
  struct Case {
    std::vector<std::string> topic;
    int status;
    std::string inOut;  // a line the output must hold (status 0) or the error (status 2)
  };
  const Case cases[] = {
      {{"LOAD"}, 0, "LOAD FILE EFFECT"},
      {{"load"}, 0, "LOAD FILE EFFECT"},
      {{"shadow", "on"}, 0, "SHADOW ON"},
      {{"SHADOW-OFF"}, 0, "SHADOW OFF"},
      {{"effects"}, 0, "37 Corner"},
      {{"voc"}, 0, "Creative Voice File"},
      {{"screen"}, 0, "4000"},  // the one topic that begins so
      {{"shadow"}, 2, "did you mean SHADOW ON, SHADOW OFF?"},
      {{"nope"}, 2, "no help topic \"nope\""},
      {{}, 0, "  STYPE"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"help"};
    // Each word of the topic becomes its own argument, as a shell would pass it: {"shadow", "on"}
    // runs as help shadow on.
    args.insert(args.end(), c.topic.begin(), c.topic.end());
    std::ostringstream out, err;
    int status = RunTextshow(args, out, err, false);
    // The row for plain help has no topic words, so topic[0] may be read only after the empty
    // check.
    std::string name = c.topic.empty() ? "(none)" : c.topic[0];
    EXPECT_EQ(status, c.status) << name << ": " << err.str();
    // str() returns a temporary; binding it to a const reference keeps it alive to the end of the
    // loop body.
    const std::string& text = c.status == 0 ? out.str() : err.str();
    EXPECT_NE(text.find(c.inOut), std::string::npos) << name << ": " << text;
  }
}

TEST(Reference, HelpListsEveryCommandInOrder) {
  std::ostringstream out, err;
  ASSERT_EQ(RunTextshow({"help"}, out, err, false), 0);
  size_t at = 0;
  for (int i = 0; i < 40; ++i) {
    // The line break and two blanks tie the match to the start of a list line, and the blank after
    // the word stops a longer word with the same beginning from matching. Searching from the
    // previous hit makes a command listed too early come back as npos.
    size_t found = out.str().find("\n  " + std::string(CommandAt(i).word) + " ", at);
    ASSERT_NE(found, std::string::npos) << CommandAt(i).word;
    at = found;
  }
}

TEST(Reference, RenderingKeepsWhatPagesMean) {
  struct Case {
    const char* name;
    std::string markdown;
    std::string text;  // what the terminal text must hold
    std::string roff;  // what the roff must hold
  };
  // In the table case the first column is as wide as "ccc", so "a" gets two blanks of padding plus
  // a gap of two, four in all before "bb". In the roff column a leading dot needs \& before it,
  // since roff would otherwise take the line as a request.
  const Case cases[] = {
      {"two blanks inside a message stay", "# T\n\nSays \"File X not found.  Try again.\" once.\n",
       "\"File X not found.  Try again.\"", "not found.  Try again."},
      {"code keeps its lines", "# T\n\nS.\n\n```\nAT 1,1\nPRINT \"A\"\n```\n", "    AT 1,1\n    PRINT \"A\"\n",
       ".nf\nAT 1,1\nPRINT \"A\"\n.fi"},
      {"dashes and a leading dot", "# T\n\n.SCR files and --mono.\n", ".SCR files and --mono.", "\\&.SCR files and \\-\\-mono."},
      {"inline code is bold in roff", "# T\n\nUse `LOAD` here.\n", "Use LOAD here.", "Use \\fB\\%LOAD\\fR here."},
      {"tables line up", "# T\n\nS.\n\n| a | bb |\n|---|---|\n| ccc | d |\n", "    a    bb\n    ccc  d\n",
       "a    bb\nccc  d\n"},
      {"list items", "# T\n\nS.\n\n- one\n  more\n- two\n", "  - one more\n  - two\n", ".IP \\(bu 2\none more\n"},
  };
  for (const Case& c : cases) {
    std::string text = ReferenceText(c.markdown);
    // None of the expected fragments holds a heading, so the macro passed here has no part in what
    // the table checks.
    std::string roff = ReferenceRoff(c.markdown, ".SS");
    EXPECT_NE(text.find(c.text), std::string::npos) << c.name << ":\n" << text;
    EXPECT_NE(roff.find(c.roff), std::string::npos) << c.name << ":\n" << roff;
  }
}

}  // namespace
}  // namespace textshow
