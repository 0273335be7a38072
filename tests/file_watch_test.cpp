// The watch of a show's files (--watch): with inotify and with polling,
// each way a file can change counts, other files of the folder do not.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "frontends/file_watch.h"
#include "frontends/monotonic.h"
#include "test_support.h"

namespace textshow {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteBytes;

// A far later time on each call, so that every poll is due.
int64_t Later() {
  static int64_t now = MonotonicNs() + (int64_t{1} << 40);
  now += 10 * kFileWatchPollNs;
  return now;
}

TEST(FileWatch, EachKindOfChangeCountsAndOtherFilesDoNot) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> change;
    bool counts;
  };
  const Case cases[] = {
      {"written in place", [](const fs::path& d) { WriteBytes(d / "SHOW.TXT", "CLS\r\nSTOP\r\n"); }, true},
      {"saved by rename",
       [](const fs::path& d) {
         WriteBytes(d / ".SHOW.TXT.swp", "STOP\r\n");
         fs::rename(d / ".SHOW.TXT.swp", d / "SHOW.TXT");
       },
       true},
      {"removed", [](const fs::path& d) { fs::remove(d / "SHOW.TXT"); }, true},
      {"a missing file created", [](const fs::path& d) { WriteBytes(d / "LATER.SCR", "x"); }, true},
      {"a symlink's target written", [](const fs::path& d) { WriteBytes(d / "real" / "TARGET.SCR", "longer"); },
       true},
      {"another file of the folder", [](const fs::path& d) { WriteBytes(d / "OTHER.TXT", "x"); }, false},
      {"another file renamed", [](const fs::path& d) { fs::rename(d / "NOTES.TXT", d / "NOTES.BAK"); }, false},
  };
  for (bool polling : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (polling ? ", polling" : ", inotify"));
      TempDir dir;
      WriteBytes(dir.path / "SHOW.TXT", "STOP\r\n");
      WriteBytes(dir.path / "NOTES.TXT", "notes");
      fs::create_directories(dir.path / "real");
      WriteBytes(dir.path / "real" / "TARGET.SCR", "x");
      fs::create_symlink(dir.path / "real" / "TARGET.SCR", dir.path / "LINK.SCR");
      FileWatch w;
      FileWatchOpen(w, polling);
      EXPECT_EQ(FileWatchDescriptor(w) >= 0, !polling);
      FileWatchNote(w, (dir.path / "SHOW.TXT").string());
      FileWatchNote(w, (dir.path / "LATER.SCR").string());
      FileWatchNote(w, (dir.path / "LINK.SCR").string());
      EXPECT_FALSE(FileWatchChanged(w, Later()));  // starts watching what was noted
      EXPECT_EQ(FileWatchNextLookNs(w) == INT64_MAX, !polling);
      c.change(dir.path);
      EXPECT_EQ(FileWatchChanged(w, Later()), c.counts);
      EXPECT_FALSE(FileWatchChanged(w, Later()));  // a change counts once
      FileWatchClose(w);
      EXPECT_FALSE(FileWatchChanged(w, Later()));
    }
  }
}

// A save's events are used up by the settling, and what the files look
// like afterwards is what the next look compares with.
TEST(FileWatch, SettlingUsesUpTheSave) {
  for (bool polling : {false, true}) {
    SCOPED_TRACE(polling ? "polling" : "inotify");
    TempDir dir;
    WriteBytes(dir.path / "SHOW.TXT", "STOP\r\n");
    FileWatch w;
    FileWatchOpen(w, polling);
    FileWatchAdd(w, (dir.path / "SHOW.TXT").string());
    for (int i = 0; i < 3; ++i) WriteBytes(dir.path / "SHOW.TXT", std::string(static_cast<size_t>(i + 10), 'x'));
    FileWatchSettle(w, 20000000, 1000000000);
    EXPECT_FALSE(FileWatchChanged(w, Later()));
    WriteBytes(dir.path / "SHOW.TXT", "CLS\r\n");
    EXPECT_TRUE(FileWatchChanged(w, Later()));
    FileWatchClose(w);
  }
}

}  // namespace
}  // namespace textshow
