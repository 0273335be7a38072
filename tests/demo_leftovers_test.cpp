// The demo's private folder goes on every way out: a signal that ends a
// headless run (no frontend handles signals there) removes it too, and it
// is writable by its owner, so that one left behind can be deleted.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "test_support.h"
#include "xvfb_support.h"

namespace textshow {
namespace {

size_t Entries(const std::filesystem::path& dir) {
  std::error_code ec;
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir, ec), {}));
}

TEST(DemoLeftovers, SignalsRemoveTheFolder) {
  struct Case {
    const char* name;
    int signal;
  };
  const Case cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};
  for (const Case& c : cases) {
    testing::TempDir tmp;
    // On the real clock the tour waits at its title for a key due in ten
    // minutes.
    pid_t pid = testing::StartProcess({TEXTSHOW_BINARY, "demo", "--headless", "--realtime", "--keys", "@600000:Esc"},
                                      {"TMPDIR=" + tmp.path.string()});
    ASSERT_GT(pid, 0) << c.name;
    std::filesystem::path folder;
    bool made = testing::PollFor(std::chrono::seconds(10), [&] {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(tmp.path, ec)) folder = e.path();
      return !folder.empty() && Entries(folder) > 1;
    });
    ASSERT_TRUE(made) << c.name << ": no demo folder";
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name << ": the owner can delete a leftover";
    kill(pid, c.signal);
    std::optional<int> status = testing::WaitProcess(pid, std::chrono::seconds(10));
    if (!status) testing::StopProcess(pid);
    EXPECT_EQ(status, std::optional<int>(128 + c.signal)) << c.name << ": ended as the signal";
    EXPECT_EQ(Entries(tmp.path), 0u) << c.name << ": " << folder << " stayed behind";
  }
}

}  // namespace
}  // namespace textshow
