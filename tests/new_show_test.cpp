// textshow new: the starter show lints clean, plays, and its files are
// what its README's commands make from its sources.
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli.h"
#include "cli_runner.h"
#include "show_runner.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::TempDir;

using testing::CliRun;
using testing::RunCli;

TEST(NewShow, LintsCleanAndPlays) {
  TempDir dir;
  std::filesystem::path show = dir.path / "first";
  CliRun made = RunCli({"new", show.string()});
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* f : {"SHOW.EXE", "SHOW.TXT"}) {
    CliRun lint = RunCli({"lint", (show / f).string()});
    EXPECT_EQ(lint.status, 0) << f << ": " << lint.out << lint.err;
    EXPECT_EQ(lint.out, "") << f;
  }
  // Through the first page to the second, which waits for a key.
  std::ostringstream out, err;
  std::filesystem::path dump = dir.path / "screen.txt";
  int status = RunTextshow({"--headless", (show / "SHOW.EXE").string(), "--keys", "Enter", "--dump-text",
                            dump.string()},
                           out, err, false);
  EXPECT_EQ(status, 4) << err.str();  // the second WAIT finds no key left
  std::string screen = testing::ReadText(dump);
  for (const char* text : {"a library entry", "BOX draws a window", "TYPE types text"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << " in\n" << screen;
}

// The README's commands make the same files from the sources.
TEST(NewShow, TheSourcesMakeTheSameFiles) {
  TempDir dir;
  std::filesystem::path show = dir.path / "first";
  ASSERT_EQ(RunCli({"new", show.string()}).status, 0);
  auto p = [&](const char* name) { return (show / name).string(); };
  struct Case {
    const char* made;
    std::vector<std::string> command;
  };
  const Case cases[] = {
      {"TITLE.SCR", {"screen", "convert", p("screens/title.txt"), p("T.SCR")}},
      {"PAGE.SCR", {"screen", "convert", p("screens/page.txt"), p("T.SCR")}},
      {"SHOW.LBR", {"lib", "build", "LOGO=" + p("show.lbr/logo.txt"), "-o", p("T.LBR")}},
      {"SHOW.EXE", {"pack", p("SHOW.TXT"), "-o", p("T.EXE")}},
  };
  for (const Case& c : cases) {
    CliRun r = RunCli(c.command);
    ASSERT_EQ(r.status, 0) << c.made << ": " << r.err;
    std::string target = c.command.back();
    EXPECT_EQ(testing::ReadText(target), testing::ReadText(show / c.made)) << c.made;
  }
}

TEST(NewShow, NeverWritesIntoAFolderThatHoldsFilesOrOverAFile) {
  struct Case {
    const char* name;
    bool aFile;  // DIR names a file rather than a folder with a file in it
    const char* message;
  };
  const Case cases[] = {
      {"a folder with a file", false, "is not an empty folder"},
      {"a file", true, "is a file, not a folder"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::path kept = dir.path / "KEEP.TXT";
    testing::WriteBytes(kept, "mine");
    CliRun r = RunCli({"new", (c.aFile ? kept : dir.path).string()});
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(testing::ReadText(kept), "mine") << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "SHOW.TXT")) << c.name;
  }
}

}  // namespace
}  // namespace textshow
