// The command line around the terminal frontend: the terminal is the
// default on a terminal, --colors is checked, and a carrier that cannot be
// opened is reported before the terminal changes.
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli.h"

namespace textshow {
namespace {

TEST(TerminalCommandLine, ChecksBeforeTakingTheTerminal) {
  struct Case {
    std::vector<std::string> args;
    bool stdoutIsTerminal;
    std::string message;
  };
  const Case cases[] = {
      // With a terminal the terminal frontend is chosen; the carrier is
      // checked first, so nothing on the screen changes.
      {{"/nonexistent/SHOW.EXE"}, true, "cannot open /nonexistent/SHOW.EXE"},
      {{"--colors", "256", "/nonexistent/SHOW.EXE"}, true, "cannot open"},
      {{"--colors", "88", "/nonexistent/SHOW.EXE"}, true, "--colors"},
      {{"/nonexistent/SHOW.EXE"}, false, "a show needs a terminal, --window or --headless"},
      {{"--colors", "truecolor", "/nonexistent/SHOW.EXE"}, false, "a show needs a terminal, --window or --headless"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(c.args, out, err, c.stdoutIsTerminal), 2) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace textshow
