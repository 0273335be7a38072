// Helpers for the tests that run the window on a virtual X display: child
// processes, an Xvfb server of its own for each test, and an X client
// that finds windows, takes screenshots and asks a window to close as a
// window manager does.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "frontends/raster.h"

namespace textshow::testing {

// Whether an executable of that name is on PATH.
bool ProgramOnPath(const std::string& name);

// Starts argv[0] (looked up on PATH) with the environment plus the given
// NAME=VALUE entries; its standard output and error go to outputFile (or
// to /dev/null when it is empty). Returns the process id, or -1.
pid_t StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                   const std::string& outputFile = "");

// Waits for the process to end, at most `limit`; its exit status (128 +
// signal when a signal ended it), or nothing when it still runs.
std::optional<int> WaitProcess(pid_t pid, std::chrono::milliseconds limit);

// Waits for the process to end, at most `limit`: the signal that ended it,
// 0 when it exited (with any status), nothing when it still runs.
std::optional<int> WaitEndingSignal(pid_t pid, std::chrono::milliseconds limit);

// Ends the process (SIGTERM, then SIGKILL) and reaps it.
void StopProcess(pid_t pid);

// Runs a program to its end (at most `limit`); its exit status, or -1.
int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// An Xvfb server on a display number it chose itself, stopped when the
// object goes.
struct VirtualDisplay {
  pid_t pid = -1;
  std::string name;  // ":N"
  VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay();
};

// Starts Xvfb with one screen of width x height at 24 bits; false with the
// reason when it does not come up within a few seconds.
bool StartVirtualDisplay(VirtualDisplay& display, int width, int height, std::string& error);

// Stops the server, as the object's end does; the object can then start
// another.
void StopVirtualDisplay(VirtualDisplay& display);

struct WindowGeometry {
  int x = 0;  // on the root window
  int y = 0;
  int width = 0;
  int height = 0;
};

// A connection to an X display.
struct XClient {
  void* display = nullptr;
  XClient() = default;
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient();
};

bool XConnect(XClient& client, const std::string& displayName);

// Closes the connection, as the object's end does.
void XDisconnect(XClient& client);

// What every window test stands on: a virtual display of its own and an X
// client connected to it.
struct XvfbSession {
  VirtualDisplay display;
  XClient x;
};

// Starts the session's server at width x height and connects to it; a
// session already open is closed first, so that a test can start afresh.
// False with the reason.
bool OpenXvfbSession(XvfbSession& session, int width, int height, std::string& error);

// The shown top-level window with that title, or with that title followed
// by a page's label (" - " and the label), inside a window manager's frame
// too; or 0.
unsigned long FindWindowByTitle(XClient& client, const std::string& title);

bool GetWindowGeometry(XClient& client, unsigned long window, WindowGeometry& geometry);

// What the screen shows where the window is: read from the root window,
// so it is the picture as displayed.
bool Screenshot(XClient& client, unsigned long window, RgbImage& image);

// Whether a window manager runs on the display (one that announces itself
// with _NET_SUPPORTING_WM_CHECK, as evilwm does).
bool WindowManagerRuns(XClient& client);

// Sends the window the WM_DELETE_WINDOW message that a window manager sends
// when the viewer closes it.
void SendCloseRequest(XClient& client, unsigned long window);

// Calls done() every 20 ms until it returns true or `limit` has passed;
// returns its last answer.
template <class Done>
bool PollFor(std::chrono::milliseconds limit, Done done) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (true) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    struct timespec ts{0, 20 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}

}  // namespace textshow::testing
