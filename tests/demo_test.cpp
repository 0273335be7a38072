// The built-in demo played headless from start to end: a list of keys
// walks the menu through every section and back, and the run's trace holds
// every command word and every transition effect.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/cli.h"
#include "demo_support.h"
#include "engine/dispatcher.h"
#include "engine/numbers.h"
#include "show_runner.h"

namespace textshow {
namespace {

// The pages the walk passes, in order.
const std::vector<std::string> kPages = {
    ":TITLE",   ":MENU",     ":EFFECTS", ":WIPES",   ":BLINDS", ":SLIDES",   ":DOORS",   ":RANDOM",
    ":FXDELAY", ":MENU",     ":DRAWING", ":DRAWING2", ":MENU",  ":TEXT",     ":MENU",    ":BANNERS",
    ":BANNERS2", ":MENU",    ":SPEAKER", ":SPEAKER2", ":MENU",  ":BLASTER",  ":MENU",    ":LIBRARY",
    ":LIBRARY2", ":MENU",    ":FLOW",    ":FLOW2",    ":FLOW",  ":FLOW2",    ":FLOW3",   ":MENU",
    ":THEEND",
};

struct DemoRun {
  int status = -1;
  std::string err;
  std::vector<testing::TraceLine> trace;
  std::string screenText;
};

DemoRun RunTheWalk() {
  testing::TempDir dir;
  std::string trace = (dir.path / "trace.jsonl").string();
  std::string dump = (dir.path / "screen.txt").string();
  std::ostringstream out, err;
  DemoRun run;
  run.status = RunTextshow({"demo", "--headless", "--seed", "1", "--keys", kDemoWalk, "--trace", trace, "--dump-text", dump},
                           out, err, false);
  run.err = err.str();
  run.trace = testing::ParseTrace(testing::ReadText(trace));
  run.screenText = testing::ReadText(dump);
  return run;
}

class DemoWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new DemoRun(RunTheWalk()); }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static DemoRun* run_;
};
DemoRun* DemoWalk::run_ = nullptr;

TEST_F(DemoWalk, EndsWithStatusZero) {
  EXPECT_EQ(run_->status, 0) << run_->err;
  EXPECT_EQ(run_->err, "");
  ASSERT_FALSE(run_->trace.empty());
  EXPECT_EQ(run_->trace.back().text, "STOP");
}

TEST_F(DemoWalk, TheTraceHoldsEveryCommandWord) {
  std::set<int> seen;
  for (const testing::TraceLine& l : run_->trace) {
    int command = MatchCommand(l.text);
    if (command >= 0) seen.insert(command);
  }
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(seen.count(i)) << CommandAt(i).word << " never ran";
}

TEST_F(DemoWalk, TheTraceHoldsEveryEffect) {
  std::set<int> effects;
  for (const testing::TraceLine& l : run_->trace) {
    int command = MatchCommand(l.text);
    if (command < 0) continue;
    std::string word = CommandAt(command).word;
    if (word == "LOAD" || word == "SHOW") {
      // The effect follows the first blank of the text after the word.
      std::string rest = l.text.size() > 5 ? l.text.substr(5) : "";
      size_t blank = rest.find(' ');
      if (blank != std::string::npos) effects.insert(ReadNumber(rest.substr(blank + 1)));
    } else if (word == "CLR") {
      effects.insert(ReadNumber(l.text.size() > 4 ? l.text.substr(4) : ""));
    }
  }
  for (int n = 1; n <= 37; ++n) EXPECT_TRUE(effects.count(n)) << "effect " << n << " never ran";
}

TEST_F(DemoWalk, TheKeysWalkTheMenuThroughEverySection) {
  std::vector<std::string> page = testing::PageOfEachLine(testing::DemoScriptLines());
  std::vector<std::string> walked;
  for (const testing::TraceLine& l : run_->trace) {
    ASSERT_GT(l.line, 0);
    ASSERT_LT(static_cast<size_t>(l.line), page.size());
    const std::string& p = page[static_cast<size_t>(l.line)];
    if (!p.empty() && (walked.empty() || walked.back() != p)) walked.push_back(p);
  }
  EXPECT_EQ(walked, kPages);
}

TEST_F(DemoWalk, EndsOnTheLastPageWithinAboutThreeMinutes) {
  EXPECT_NE(run_->screenText.find("Thank you for watching."), std::string::npos) << run_->screenText;
  // The banner "The End" stands in rows 3 to 10 in full blocks.
  std::istringstream rows(run_->screenText);
  std::string row;
  int blocks = 0;
  for (int r = 1; std::getline(rows, row); ++r)
    if (r >= 3 && r <= 10)
      for (size_t at = row.find("█"); at != std::string::npos; at = row.find("█", at + 1)) ++blocks;
  EXPECT_GT(blocks, 40) << run_->screenText;
  // Virtual time: the viewer's waits take none, so this is what runs by itself.
  ASSERT_FALSE(run_->trace.empty());
  EXPECT_LE(run_->trace.back().t, 190000.0);
}

}  // namespace
}  // namespace textshow
