// The command line of the window frontend: --window, --integer-scale, the
// options that belong to headless runs, and a display that cannot be
// reached.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "app/cli.h"
#include "frontends/window.h"
#include "show_runner.h"

namespace textshow {
namespace {

// Every case expects status 2, the same status an unreachable display gives, so the message is
// what shows that the option check refused the run. The carrier is a real packed show, which keeps
// a missing file from being the cause.
TEST(WindowOptions, RefusedCombinations) {
  testing::TempDir dir;
  std::vector<uint8_t> script = {'S', 'L', 'E', 'E', 'P', ' ', '0', '\r', '\n'};
  std::vector<uint8_t> carrier = PackCarrier(script);
  std::string exe = (dir.path / "SHOW.EXE").string();
  testing::WriteBytes(exe, std::string(carrier.begin(), carrier.end()));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The last four cases share one fragment of the message, each pairing --window with a different
  // headless option.
  const Case cases[] = {
      {{"--window", "--headless", exe}, "choose one of --headless and --window"},
      {{"--integer-scale", "--headless", exe}, "--integer-scale is an option of --window"},
      {{"--window", "--keys", "Enter", exe}, "are for headless runs"},
      {{"--window", "--stop-after", "100", exe}, "are for headless runs"},
      {{"--window", "--frames", (dir.path / "f.jsonl").string(), exe}, "are for headless runs"},
      {{"--window", "--realtime", exe}, "are for headless runs"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunTextshow(c.args, out, err, false), 2) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
}

TEST(WindowOptions, UnreachableDisplayIsStatusTwo) {
  testing::TempDir dir;
  std::vector<uint8_t> script = {'S', 'L', 'E', 'E', 'P', ' ', '0', '\r', '\n'};
  std::vector<uint8_t> carrier = PackCarrier(script);
  std::string exe = (dir.path / "SHOW.EXE").string();
  testing::WriteBytes(exe, std::string(carrier.begin(), carrier.end()));
  // The final 1 replaces a value already set. Naming x11 keeps SDL from opening the window through
  // another driver, such as Wayland on a desktop.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("DISPLAY", ":65000", 1);  // no server there
  std::ostringstream out, err;
  EXPECT_EQ(RunTextshow({"--window", exe}, out, err, false), 2);
  EXPECT_NE(err.str().find("textshow: cannot open a window: "), std::string::npos) << err.str();
}

// No display at all: refused at once, never played unseen on a driver
// without a screen.
TEST(WindowOptions, NoDisplayIsRefusedAtOnce) {
  testing::TempDir dir;
  std::vector<uint8_t> script = {'S', 'L', 'E', 'E', 'P', ' ', '0', '\r', '\n'};
  std::vector<uint8_t> carrier = PackCarrier(script);
  std::string exe = (dir.path / "SHOW.EXE").string();
  testing::WriteBytes(exe, std::string(carrier.begin(), carrier.end()));
  // The test above sets the first two in this same process, and a desktop session may set the
  // others, so each has to be cleared here.
  const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* n : names) {
    const char* v = std::getenv(n);
    // The value is copied before unsetenv, since getenv points into the environment itself.
    // nullopt marks a variable that was not set, as opposed to one set to an empty string.
    saved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
    unsetenv(n);
  }
  std::ostringstream out, err;
  // The status is kept and checked only after the loop below has put the environment back for
  // later tests.
  int status = RunTextshow({"--window", exe}, out, err, false);
  for (const auto& [n, v] : saved) {
    if (v)
      setenv(n.c_str(), v->c_str(), 1);
    else
      unsetenv(n.c_str());
  }
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.str().find("textshow: cannot open a window: no display"), std::string::npos) << err.str();
  // SDL's offscreen and dummy drivers show nothing to a viewer, while KMSDRM draws on a screen
  // without a display server and so must not count as screenless.
  for (const char* driver : {"offscreen", "dummy"}) EXPECT_TRUE(IsScreenlessVideoDriver(driver)) << driver;
  for (const char* driver : {"x11", "wayland", "KMSDRM"}) EXPECT_FALSE(IsScreenlessVideoDriver(driver)) << driver;
}

}  // namespace
}  // namespace textshow
