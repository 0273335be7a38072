// A show that runs lines without letting time pass: the headless run's
// message names the line where the loop goes back and, for a GOTO target
// that matches no label, says so.
#include <gtest/gtest.h>

#include "show_runner.h"

namespace textshow {
namespace {

TEST(BusyLoop, HeadlessMessageNamesTheLoop) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string says;     // in standard error
    bool noLabel;         // and says that no label line matches
  };
  const Case cases[] = {
      {"GOTO to no label", {"CLS", "AT 2,2", "PRINT \"x\"", "GOTO :NOWHERE"},
       "looping back at script line 4: GOTO :NOWHERE; no label line is :NOWHERE", true},
      {"loop without a wait", {"CLS", ":TOP", "AT 2,2", "PRINT \"x\"", "GOTO :TOP", "SLEEP 0"},
       "looping back at script line 5: GOTO :TOP", false},
      // Kept: the target is folded to capitals, the label line is not, so a
      // label in lower case is never found.
      {"label in lower case", {":top", "CLS", "goto :top"}, "looping back at script line 3: goto :top; no label line is :TOP",
       true},
  };
  for (const Case& c : cases) {
    testing::ShowRun run = testing::RunShow(testing::CrLf(c.lines));
    EXPECT_EQ(run.status, 4) << c.name;
    EXPECT_NE(run.err.find("without letting time pass"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find("no label line") != std::string::npos, c.noLabel) << c.name << ": " << run.err;
  }
}

}  // namespace
}  // namespace textshow
