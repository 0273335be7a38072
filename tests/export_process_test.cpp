// The export as a real process: the progress line on a terminal (and none
// on a pipe or with --quiet), and a signal in the middle of an export,
// which leaves no file behind but the old OUT and ends the program as that
// signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "export_support.h"
#include "test_support.h"
#include "xvfb_support.h"

namespace textshow {
namespace {

using namespace std::chrono_literals;

// A show that changes its picture every 50 ms for as long as it is let run.
std::string PackTicking(const testing::TempDir& dir) {
  return testing::PackShow(dir, {"COLOR 15,1", "CLS", ":TOP", "AT 2,2", "PRINT \"tick\"", "DELAY .05", "AT 2,2",
                                 "PRINT \"tock\"", "DELAY .05", "GOTO :TOP"});
}

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ExportProcess, ProgressLineOnATerminalOnly) {
  ASSERT_TRUE(testing::ProgramOnPath("script"));
  testing::TempDir dir;
  std::string carrier = PackTicking(dir);
  std::string gif = (dir.path / "out.gif").string();
  // Half an hour of show: long enough for the line (shown every 200 ms) to come.
  std::string command = std::string(TEXTSHOW_BINARY) + " export " + testing::Quoted(carrier) + " -o " +
                        testing::Quoted(gif) + " --stop-after 1800000";
  // The commands as small scripts, so that no quoting nests.
  std::string loud = (dir.path / "loud.sh").string(), quiet = (dir.path / "quiet.sh").string();
  testing::WriteBytes(loud, command + "\n");
  testing::WriteBytes(quiet, command + " --quiet\n");
  struct Case {
    const char* name;
    std::string shell;  // run by sh
    bool terminal;      // standard error is a terminal
    bool quiet;
  } cases[] = {
      {"terminal", "script -qec 'sh " + loud + "' /dev/null", true, false},
      {"terminal, --quiet", "script -qec 'sh " + quiet + "' /dev/null", true, true},
      {"pipe", "sh " + loud + " 2>&1 | cat", false, false},
  };
  for (const Case& c : cases) {
    bool ok = false;
    std::string out = testing::RunTool(c.shell, &ok);
    ASSERT_TRUE(ok) << c.name << ": " << out;
    size_t progress = out.find("\r\x1b[Kexport: ");
    size_t summary = out.find("textshow: wrote ");
    if (c.quiet) {
      EXPECT_EQ(out, "") << c.name;
      continue;
    }
    ASSERT_NE(summary, std::string::npos) << c.name << ": " << out;
    if (!c.terminal) {
      EXPECT_EQ(out.find("export: "), std::string::npos) << c.name << ": " << out;
      EXPECT_EQ(out.find('\x1b'), std::string::npos) << c.name << ": " << out;
      continue;
    }
    ASSERT_NE(progress, std::string::npos) << c.name << ": " << out;
    // Show time, pictures, size and speed; a bar, as --stop-after gives the
    // whole; the line is cleared before the summary.
    std::string line = out.substr(progress, out.find('\r', progress + 1) - progress);
    EXPECT_NE(line.find(" s of show, "), std::string::npos) << line;
    EXPECT_NE(line.find(" pictures, "), std::string::npos) << line;
    EXPECT_NE(line.find(" x real time"), std::string::npos) << line;
    size_t bar = line.find("  [");
    ASSERT_NE(bar, std::string::npos) << line;
    ASSERT_GE(line.size(), bar + 3 + 21) << line;
    EXPECT_EQ(line[bar + 3 + 20], ']') << line;
    EXPECT_EQ(line.find_first_not_of("#.", bar + 3), bar + 3 + 20) << line;
    size_t cleared = out.rfind("\r\x1b[K", summary);
    ASSERT_NE(cleared, std::string::npos) << c.name;
    EXPECT_EQ(out.find("export: ", cleared), std::string::npos) << c.name << ": the line is not cleared last";
  }
}

TEST(ExportProcess, ASignalLeavesOnlyTheOldFile) {
  struct Case {
    const char* name;
    const char* file;
    int signal;
  } cases[] = {
      {"GIF, SIGINT", "out.gif", SIGINT},
      {"MP4, SIGINT", "out.mp4", SIGINT},
      {"asciicast, SIGTERM", "out.cast", SIGTERM},
      {"WAV, SIGHUP", "out.wav", SIGHUP},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    std::string carrier = PackTicking(dir);
    std::filesystem::path out = dir.path / c.file;
    testing::WriteBytes(out, "old");
    // Ten hours of show: the signal comes long before the end.
    pid_t pid = testing::StartProcess({TEXTSHOW_BINARY, "export", carrier, "-o", out.string(), "--stop-after",
                                       "36000000", "--quiet"},
                                      {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(pid, 0) << c.name;
    // The temporary file beside OUT has begun to fill.
    bool writing = testing::PollFor(30s, [&] {
      for (const std::string& name : FilesIn(dir.path))
        if (name.rfind("." + std::string(c.file) + ".", 0) == 0 && std::filesystem::file_size(dir.path / name) > 0)
          return true;
      return false;
    });
    if (!writing) testing::StopProcess(pid);
    ASSERT_TRUE(writing) << c.name << ": no temporary file came";
    kill(pid, c.signal);
    std::optional<int> ended = testing::WaitEndingSignal(pid, 30s);
    if (!ended) testing::StopProcess(pid);
    ASSERT_TRUE(ended.has_value()) << c.name << ": the export did not end";
    EXPECT_EQ(*ended, c.signal) << c.name;
    EXPECT_EQ(testing::ReadText(out), "old") << c.name;
    std::vector<std::string> want = {"SHOW.EXE", c.file};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(FilesIn(dir.path), want) << c.name << ": the temporary file is left";
  }
}

}  // namespace
}  // namespace textshow
