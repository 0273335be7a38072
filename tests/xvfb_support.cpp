// Child processes, Xvfb and a small X client for the window tests.
#include "xvfb_support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

// Runs programs with posix_spawnp and collects them with non-blocking waitpid calls inside
// PollFor, so a hung child costs a bounded wait. An Xvfb server is one such child: it reports its
// display number through a pipe, and that number becomes the name XConnect opens. The window
// functions then work over that connection and need it to be open. Shutdown goes the other way,
// client first and then server. The X error handler is shared by the whole process, so failed
// requests show up as return values.
extern char** environ;

namespace textshow::testing {

namespace {

// The header holds the connection as void* and so needs no Xlib include; the cast back is made
// here.
Display* Dpy(XClient& c) { return static_cast<Display*>(c.display); }

// A failed X request (a window that went away between two calls) must not
// end the test process, as Xlib's default handler would.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Follows the shell's convention: a child killed by SIGKILL (9) gives 128 + 9 = 137. A status that
// is neither an exit nor a signal gives -1.
int ExitStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Needs at least the program name in argv. Returns the child's pid, which the caller must reap, or
// -1 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            posix_spawn_file_actions_t* actions) {
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // Compares only the part before '=', so an extra DISPLAY=:5 drops an inherited DISPLAY=:0
    // instead of leaving two entries for the same name.
    for (const std::string& x : extraEnv)
      if (x.substr(0, x.find('=')) == name) replaced = true;
    if (!replaced) envStrings.push_back(entry);
  }
  for (const std::string& x : extraEnv) envStrings.push_back(x);
  // These arrays only point into argv and envStrings, so they are filled once envStrings has
  // stopped growing. Both end in a null pointer, which is how the exec family finds the end.
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : envStrings) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), env.data()) != 0) return -1;
  return pid;
}

}  // namespace

bool ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry, as in "/usr/bin::/bin", would otherwise turn into a candidate in the root
    // directory.
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

pid_t StartProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                   const std::string& outputFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const char* out = outputFile.empty() ? "/dev/null" : outputFile.c_str();
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open of descriptor 1. Copying it, rather than opening the file twice, gives
  // both streams one file offset, so they don't overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = Spawn(argv, extraEnv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A result means the child has been reaped and its pid may be reused, so don't wait for it or
// signal it again. A waitpid failure other than an interruption also gives 0.
std::optional<int> WaitEndingSignal(pid_t pid, std::chrono::milliseconds limit) {
  std::optional<int> result;
  PollFor(limit, [&] {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) {
      result = r == pid && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      return true;
    }
    return false;
  });
  return result;
}

// PollFor tries at least once, so a zero limit is a plain check. An interrupted waitpid is
// retried; any other failure, such as a pid that is not a child of this process, gives -1. A
// result means the pid is used up.
std::optional<int> WaitProcess(pid_t pid, std::chrono::milliseconds limit) {
  std::optional<int> result;
  PollFor(limit, [&] {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      result = ExitStatus(status);
      return true;
    }
    if (r < 0 && errno != EINTR) {
      result = -1;
      return true;
    }
    return false;
  });
  return result;
}

void StopProcess(pid_t pid) {
  // kill() takes 0 and -1 as a process group and as every process it may signal, so the "not
  // started" value must never reach it.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (WaitProcess(pid, std::chrono::seconds(5))) return;
  kill(pid, SIGKILL);
  WaitProcess(pid, std::chrono::seconds(5));
}

int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
               std::chrono::milliseconds limit) {
  pid_t pid = StartProcess(argv, extraEnv);
  if (pid < 0) return -1;
  auto status = WaitProcess(pid, limit);
  // No status means the child still runs; it is stopped and reaped here so that it does not
  // outlive the call.
  if (!status) {
    StopProcess(pid);
    return -1;
  }
  return *status;
}

VirtualDisplay::~VirtualDisplay() { StopVirtualDisplay(*this); }

void StopVirtualDisplay(VirtualDisplay& display) {
  StopProcess(display.pid);
  // Makes a second stop harmless, such as the destructor's after an explicit call.
  display.pid = -1;
  display.name.clear();
}

bool StartVirtualDisplay(VirtualDisplay& display, int width, int height, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "no pipe";
    return false;
  }
  // Xvfb picks a free display number and writes it to descriptor 3.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in order. The read end is closed before descriptor 3 is set up, because the
  // read end may itself be number 3 and closing it later would close the copy.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  display.pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"}, {}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end open, read() would never see end of file if Xvfb exited early, and
  // the loop would run to its full limit.
  close(fds[1]);
  if (display.pid < 0) {
    close(fds[0]);
    error = "Xvfb would not start";
    return false;
  }
  std::string number;
  bool done = PollFor(std::chrono::seconds(20), [&] {
    pollfd p{fds[0], POLLIN, 0};
    // A zero timeout keeps read() from blocking. Each call takes one character, so "99\n" needs
    // three calls, about 40 ms apart in all.
    if (poll(&p, 1, 0) <= 0) return false;
    char c = 0;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) return true;  // Xvfb went away
    if (c == '\n') return true;
    number += c;
    return false;
  });
  close(fds[0]);
  // On this path display.pid stays set, so StopVirtualDisplay or the destructor still ends the
  // server.
  if (!done || number.empty()) {
    error = "Xvfb did not report a display";
    return false;
  }
  display.name = ":" + number;
  return true;
}

XClient::~XClient() { XDisconnect(*this); }

void XDisconnect(XClient& client) {
  if (client.display) XCloseDisplay(static_cast<Display*>(client.display));
  client.display = nullptr;
}

bool OpenXvfbSession(XvfbSession& session, int width, int height, std::string& error) {
  // The client goes first: losing the server under an open connection is an Xlib I/O error, which
  // IgnoreXError does not handle and which by default ends the process.
  XDisconnect(session.x);
  StopVirtualDisplay(session.display);
  if (!StartVirtualDisplay(session.display, width, height, error)) return false;
  if (XConnect(session.x, session.display.name)) return true;
  error = "cannot connect to the virtual display " + session.display.name;
  return false;
}

// Overwrites the stored handle, so a client that is already connected needs XDisconnect first.
bool XConnect(XClient& client, const std::string& displayName) {
  XSetErrorHandler(IgnoreXError);
  client.display = XOpenDisplay(displayName.c_str());
  return client.display != nullptr;
}

namespace {

// The first shown window with that title among the children of `parent`
// and, a level down, of theirs (a window manager puts each window into a
// frame of its own).
unsigned long FindShownTitle(Display* d, Window parent, const std::string& title, int depth) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes a{};
    // A window that is hidden or has just vanished is skipped along with everything below it.
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) {
      const std::string shown = name;
      // The rfind at position 0 is a prefix test: "Notes" matches "Notes" and "Notes - 2", but not
      // "Notes2".
      if (shown == title || shown.rfind(title + " - ", 0) == 0) found = children[i];
      XFree(name);
    }
    if (!found && depth > 0) found = FindShownTitle(d, children[i], title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

unsigned long FindWindowByTitle(XClient& client, const std::string& title) {
  Display* d = Dpy(client);
  // Depth 1 covers the root's children and their children, and nothing deeper.
  return FindShownTitle(d, DefaultRootWindow(d), title, 1);
}

bool GetWindowGeometry(XClient& client, unsigned long window, WindowGeometry& g) {
  Display* d = Dpy(client);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, window, &a) || a.map_state != IsViewable) return false;
  Window child = 0;
  int x = 0, y = 0;
  // The attributes give a position relative to the parent, which may be a frame, so the window's
  // origin is translated to root coordinates.
  if (!XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return false;
  g = {x, y, a.width, a.height};
  return true;
}

bool WindowManagerRuns(XClient& client) {
  Display* d = Dpy(client);
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property still returns Success, with type None, so the type and count are checked as
  // well.
  bool runs = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                 &after, &data) == Success &&
              data && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return runs;
}

bool Screenshot(XClient& client, unsigned long window, RgbImage& image) {
  Display* d = Dpy(client);
  WindowGeometry g;
  if (!GetWindowGeometry(client, window, g)) return false;
  // The rectangle must lie wholly on the screen; for a window partly outside it the request fails
  // and the result is false.
  XImage* shot = XGetImage(d, DefaultRootWindow(d), g.x, g.y, static_cast<unsigned>(g.width),
                           static_cast<unsigned>(g.height), AllPlanes, ZPixmap);
  if (!shot) return false;
  // Counts the zero bits below a channel's mask: 0xff0000 gives 16, so pixel 0x336699 yields red
  // 0x33. The channels are taken to be 8 bits wide, as on the 24-bit screen started above.
  auto shiftOf = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++s;
    }
    return s;
  };
  int rs = shiftOf(shot->red_mask), gs = shiftOf(shot->green_mask), bs = shiftOf(shot->blue_mask);
  image.width = g.width;
  image.height = g.height;
  image.rgb.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height) * 3);
  size_t i = 0;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      unsigned long p = XGetPixel(shot, x, y);
      image.rgb[i++] = static_cast<uint8_t>((p & shot->red_mask) >> rs);
      image.rgb[i++] = static_cast<uint8_t>((p & shot->green_mask) >> gs);
      image.rgb[i++] = static_cast<uint8_t>((p & shot->blue_mask) >> bs);
    }
  }
  XDestroyImage(shot);
  return true;
}

void SendCloseRequest(XClient& client, unsigned long window) {
  Display* d = Dpy(client);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &e);
  // XSendEvent only queues the request; without the flush it could sit in the buffer while the
  // caller waits for the window to close.
  XFlush(d);
}

}  // namespace textshow::testing
