// RUN on Linux: the host command line made from a show's command (its
// first word found by the DOS name rules, the --run-with template with the
// command quoted as one word), and a stand-in program run that way.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "console/run_line.h"
#include "show_runner.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::TempDir;

// A stand-in program: a shell script that writes its arguments, one a
// line, into ran.txt beside it.
void WriteStandIn(const std::filesystem::path& p) {
  testing::WriteBytes(p, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/ran.txt\"\n");
  chmod(p.c_str(), 0755);
}

TEST(RunLine, HostCommandLines) {
  TempDir dir;
  WriteStandIn(dir.path / "viewer.exe");
  WriteStandIn(dir.path / "SETUP.BAT");
  std::filesystem::create_directories(dir.path / "TOOLS");
  WriteStandIn(dir.path / "TOOLS" / "Tool.com");
  FileSystemView view;
  view.carrierDir = dir.path.string();
  std::string d = dir.path.string();
  struct Case {
    const char* name;
    std::string runTemplate;
    std::string command;
    std::string line;
  };
  const Case cases[] = {
      {"a program of the folder, any case", "", " VIEWER.EXE PIC.GIF", " '" + d + "/viewer.exe' PIC.GIF"},
      {"no extension: .COM, .EXE, .BAT tried", "", " SETUP /Q", " '" + d + "/SETUP.BAT' /Q"},
      {"a folder and a drive", "", " C:\\TOOLS\\TOOL", " '" + d + "/TOOLS/Tool.com'"},
      {"no such file: the command as it stands", "", " ECHO HI > X", " ECHO HI > X"},
      {"a template gets the command as one word", "dosbox -c {} -exit", " GAME.EXE; rm -rf ~",
       "dosbox -c ' GAME.EXE; rm -rf ~' -exit"},
      {"quotes inside are kept in the one word", "run {}", " SAY 'HI'", "run ' SAY '\\''HI'\\'''"},
      {"a template without {} gets it at the end", "dosemu -E", " VIEWER.EXE",
       "dosemu -E ' '\\''" + d + "/viewer.exe'\\'''"},
      {"every {} is replaced", "echo {} {}", " X", "echo ' X' ' X'"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostCommandLine(view, c.runTemplate, c.command), c.line) << c.name;
}

TEST(RunLine, AShowRunsTheStandInOfItsFolder) {
  TempDir dir;
  WriteStandIn(dir.path / "viewer.exe");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string script;
    std::string ran;
  };
  const Case cases[] = {
      {"the first word found by the DOS rules", {"--allow-run"}, "RUN VIEWER.EXE PIC.GIF\r\n", "PIC.GIF\n"},
      {"--run-with hands the command over as one word",
       {"--allow-run", "--run-with", "printf '%s\\n' {} > ran.txt"}, "RUN HELLO; echo X > ran.txt\r\n",
       " HELLO; ECHO X > RAN.TXT\n"},  // the line is folded; its redirection never runs
      {"--safe runs nothing", {"--safe"}, "RUN VIEWER.EXE PIC.GIF\r\n", ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path / "ran.txt");
    testing::ShowRun run = testing::RunShowIn(dir, c.script, c.args);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(testing::ReadText(dir.path / "ran.txt"), c.ran) << c.name;
  }
}

}  // namespace
}  // namespace textshow
