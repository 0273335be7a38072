// What standard error adds to a show message (the script line, the folder
// a missing file was looked for in) and to the fatal error of a PRINT
// before any AT (a hint); the message itself stays as the show shows it.
#include <gtest/gtest.h>

#include <filesystem>

#include "show_runner.h"

namespace textshow {
namespace {

// A DOLOOP longer than its 19 body lines: the player's "Subscript out of
// range", after an AT.
std::vector<std::string> LongLoop() {
  std::vector<std::string> lines = {"CLS", "AT 1,1", "DOLOOP"};
  for (int i = 0; i < 20; ++i) lines.push_back("CLS");
  lines.push_back("LOOP 2");
  return lines;
}

TEST(ShowMessages, StandardErrorAddsWhereAndWhy) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int status;
    std::string message;               // standard error's first line, and the screen's first row for status 1
    std::vector<std::string> details;  // each in standard error after it; folder "@" is the show's folder
  };
  const Case cases[] = {
      {"missing screen", {"CLS", "LOAD NOPE.SCR 1"}, 1, "File NOPE.SCR not found.  Try again.",
       {"in script line 2: LOAD NOPE.SCR 1", "NOPE.SCR was looked for in @"}},
      {"missing screen in a subfolder", {"CLS", "LOAD ART\\NOPE.SCR 1"}, 1, "File ART\\NOPE.SCR not found.  Try again.",
       {"in script line 2: LOAD ART\\NOPE.SCR 1", "ART\\NOPE.SCR was looked for in @/art"}},
      {"missing folder", {"CLS", "LOAD GONE\\NOPE.SCR 1"}, 1, "File GONE\\NOPE.SCR not found.  Try again.",
       {"GONE\\NOPE.SCR: no such folder under @"}},
      {"missing library", {"CLS", "OPEN NOPE"}, 1, "File NOPE.LBR not found.  Try again.  Error-2",
       {"in script line 2: OPEN NOPE", "NOPE.LBR was looked for in @"}},
      // Kept: the first PRINT before any AT is the player's fatal error.
      {"PRINT before AT", {"CLS", "print \"x\""}, 3, "Illegal function call",
       {"in script line 2: print \"x\"", "PRINT needs a position: AT row,column first"}},
      {"PRINT after AT 0", {"CLS", "AT 0,5", "PRINT \"x\""}, 3, "Illegal function call",
       {"in script line 3", "PRINT needs a position"}},
      {"other fatal error", LongLoop(), 3, "Subscript out of range", {"in script line"}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::filesystem::create_directory(dir.path / "art");
    testing::ShowRun run = testing::RunShowIn(dir, testing::CrLf(c.lines));
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.rfind(c.message + "\n", 0), 0u) << c.name << ": " << run.err;
    if (c.status == 1) {
      EXPECT_EQ(run.Text(1, 1, static_cast<int>(c.message.size())), c.message) << c.name;
    }
    for (std::string d : c.details) {
      size_t at = d.find('@');
      if (at != std::string::npos) d.replace(at, 1, dir.path.string());
      EXPECT_NE(run.err.find(d), std::string::npos) << c.name << ": wants \"" << d << "\" in\n" << run.err;
    }
    if (c.message != "Illegal function call") {
      EXPECT_EQ(run.err.find("needs a position"), std::string::npos) << c.name << ": " << run.err;
    }
  }
}

}  // namespace
}  // namespace textshow
