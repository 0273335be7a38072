// The terminal frontend: taking and giving back the terminal, the signal
// handling that gives it back on every way out, the waits in poll(), and
// the viewer's answer for RUN.
#include "frontends/terminal.h"

#include "frontends/monotonic.h"
#include "frontends/raster.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/cp437.h"
#include "frontends/end_signal.h"
#include "frontends/pc_keys.h"
#include "frontends/signal_cleanup.h"

namespace textshow {

namespace {

// What a signal handler needs to give the terminal back. There is one
// terminal per process; everything here is set up in TerminalOpen, before
// the handlers are installed, and is only read by them (but for the flags).
enum : int {
  kHeldNothing = 0,   // the terminal is as we found it
  kHeldScreen = 1,    // alternate screen, modes and raw keyboard: restore all
  kHeldKeyboard = 2,  // only the keyboard is raw (the RUN question)
};

struct SignalShared {
  volatile sig_atomic_t held = kHeldNothing;
  volatile sig_atomic_t styledCursor = 0;    // the cursor shape was set
  volatile sig_atomic_t commandRunning = 0;  // SIGINT and SIGQUIT belong to the command
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t stoppedHolding = kHeldNothing;
  int outFd = -1;
  int termFd = -1;  // where the keyboard modes are set; -1: nowhere
  termios saved{};
  int wakeRead = -1;
  int wakeWrite = -1;
  char restore[160] = {};
  size_t restoreLength = 0;
  char restoreStyled[160] = {};
  size_t restoreStyledLength = 0;
};

SignalShared g;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr size_t kHandledCount = std::size(kFatalSignals) + std::size(kOtherSignals);

struct SavedHandlers {
  bool installed = false;
  int signals[kHandledCount] = {};
  struct sigaction previous[kHandledCount] = {};
};
SavedHandlers gHandlers;

bool gAtExitRegistered = false;

// write() until done; used from signal handlers too (async-signal-safe).
void WriteFully(int fd, const char* p, size_t n) {
  while (n > 0 && fd >= 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{fd, POLLOUT, 0};
        poll(&pfd, 1, 100);
        continue;
      }
      return;  // the terminal is gone
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void WriteFully(int fd, const std::string& s) { WriteFully(fd, s.data(), s.size()); }

// Gives everything back; safe in a signal handler.
void ReleaseFromAnywhere() {
  int held = g.held;
  g.held = kHeldNothing;
  if (held == kHeldScreen) {
    if (g.styledCursor)
      WriteFully(g.outFd, g.restoreStyled, g.restoreStyledLength);
    else
      WriteFully(g.outFd, g.restore, g.restoreLength);
  }
  if (held != kHeldNothing && g.termFd >= 0) tcsetattr(g.termFd, TCSAFLUSH, &g.saved);
}

void Wake() {
  if (g.wakeWrite < 0) return;
  char c = 1;
  ssize_t ignored = write(g.wakeWrite, &c, 1);
  (void)ignored;
}

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// The signals that end the program: the terminal is given back, then the
// signal does what it would have done (end the program, dump core), so
// that the shell sees the true cause.
void OnFatalSignal(int sig) {
  int savedErrno = errno;
  if ((sig == SIGINT || sig == SIGQUIT) && g.commandRunning) {
    errno = savedErrno;
    return;  // as system() does: Ctrl+C is for the command
  }
  if (IsEndSignal(sig) && NoteEndSignal(sig)) {
    // The run ends at its next wait, its files complete; a second signal
    // ends it here.
    Wake();
    errno = savedErrno;
    return;
  }
  ReleaseFromAnywhere();
  CleanUpForFatalSignal();
  SetHandler(sig, SIG_DFL);
  raise(sig);  // blocked until this handler returns, then acted on
  errno = savedErrno;
}

// Ctrl+Z: the terminal is given back, the program stops; SIGCONT takes it
// again.
void OnStop(int) {
  int savedErrno = errno;
  int held = g.held;
  g.stoppedHolding = held;
  ReleaseFromAnywhere();
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued here.
  SetHandler(SIGTSTP, OnStop);
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  if (g.stoppedHolding != kHeldNothing) {
    // The main loop sets the terminal up again (see TakeBackAfterContinue);
    // a fatal signal before then must still give it back.
    g.held = g.stoppedHolding;
    g.stoppedHolding = kHeldNothing;
  }
  g.continued = 1;
  Wake();
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  g.resized = 1;
  Wake();
  errno = savedErrno;
}

void AtExit() { ReleaseFromAnywhere(); }

void InstallHandlers() {
  if (gHandlers.installed) return;
  size_t i = 0;
  auto install = [&](int sig, void (*handler)(int)) {
    struct sigaction sa{};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    gHandlers.signals[i] = sig;
    sigaction(sig, nullptr, &gHandlers.previous[i]);
    // A program started with these ignored (nohup, a background job of a
    // shell without job control) keeps ignoring them.
    bool ignored = gHandlers.previous[i].sa_handler == SIG_IGN &&
                   (sig == SIGINT || sig == SIGQUIT || sig == SIGHUP || sig == SIGTERM);
    if (!ignored) sigaction(sig, &sa, nullptr);
    ++i;
  };
  for (int sig : kFatalSignals) install(sig, OnFatalSignal);
  install(SIGTSTP, OnStop);
  install(SIGCONT, OnContinue);
  install(SIGWINCH, OnResize);
  gHandlers.installed = true;
}

void RemoveHandlers() {
  if (!gHandlers.installed) return;
  for (size_t i = 0; i < kHandledCount; ++i) sigaction(gHandlers.signals[i], &gHandlers.previous[i], nullptr);
  gHandlers.installed = false;
}

void CopySequence(char* dst, size_t capacity, size_t& length, const std::string& s) {
  length = std::min(s.size(), capacity);
  std::memcpy(dst, s.data(), length);
}

termios RawModes(const termios& saved) {
  termios raw = saved;
  // Keys one by one, no echo, no translation; the signal keys (Ctrl+C,
  // Ctrl+Z, Ctrl+\) still act. No output processing either, so that the
  // renderer can move the cursor with plain line feeds and carriage returns.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Whether what is written to fd reaches the terminal as it is (the output
// may go to another terminal than the keyboard's, whose modes are its own).
bool OutputUntranslated(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) == 0 && (modes.c_oflag & OPOST) == 0;
}

void SetRawKeyboard() {
  if (g.termFd < 0) return;
  termios raw = RawModes(g.saved);
  tcsetattr(g.termFd, TCSANOW, &raw);
}

void QuerySize(TerminalState& t) {
  winsize ws{};
  if (ioctl(t.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    t.width = std::min<int>(ws.ws_col, 1000);
    t.height = std::min<int>(ws.ws_row, 1000);
  }
}

// Renders the last frame (in the blink phase of now) and writes the bytes
// in one go.
void Draw(TerminalState& t) {
  if (!t.haveLast) return;
  t.drawnBlinkVisible = BlinkPhaseAt(TerminalNow(t)).textOn;
  TermScreen screen = ComposeScreen(t.last, t.width, t.height, t.drawnBlinkVisible);
  if (t.status) {
    int64_t now = TerminalNow(t);
    t.statusSecond = now / 1000000000;
    PutStatusLine(screen, StatusLineText(t.last, now));
  }
  std::string bytes = RenderScreen(t.render, screen, t.tier);
  g.styledCursor = t.render.cursorStyled ? 1 : 0;
  WriteFully(t.outFd, bytes);
}

// Takes the terminal (again): raw keyboard, alternate screen, modes; the
// picture is repainted whole.
void Take(TerminalState& t) {
  if (t.taken || t.suspended || !t.open) return;
  g.held = kHeldScreen;  // from here on, a signal gives everything back
  SetRawKeyboard();
  WriteFully(t.outFd, TakeTerminalSequence(t.mouse));
  t.taken = true;
  t.released = false;
  ForgetTerminal(t.render);
  t.render.plainControls = OutputUntranslated(t.outFd);
  QuerySize(t);
  Draw(t);
}

// Gives the screen back: everything restored when the keyboard goes back
// too, else all but the raw keyboard.
void GiveBack(TerminalState& t, bool keyboardToo) {
  if (t.taken) {
    std::string s = RestoreTerminalSequence(t.render.cursorStyled);
    if (keyboardToo) {
      g.held = kHeldNothing;
      WriteFully(t.outFd, s);
      if (g.termFd >= 0) tcsetattr(g.termFd, TCSAFLUSH, &g.saved);
    } else {
      g.held = kHeldKeyboard;
      WriteFully(t.outFd, s);
    }
    t.taken = false;
  } else if (keyboardToo && g.held == kHeldKeyboard) {
    g.held = kHeldNothing;
    if (g.termFd >= 0) tcsetattr(g.termFd, TCSAFLUSH, &g.saved);
  }
  if (keyboardToo) t.released = false;
}

void DrainWakePipe() {
  char buf[64];
  while (g.wakeRead >= 0 && read(g.wakeRead, buf, sizeof buf) > 0) {
  }
}

// What the signal handlers left to do in the main loop: a resize repaints,
// a resume after Ctrl+Z takes the terminal again.
void HandleSignalFlags(TerminalState& t) {
  DrainWakePipe();
  if (g.continued) {
    g.continued = 0;
    if (t.taken) {
      t.taken = false;
      Take(t);
    } else if (t.released) {
      SetRawKeyboard();
    }
  }
  if (g.resized) {
    g.resized = 0;
    if (t.taken) {
      QuerySize(t);
      ForgetTerminal(t.render);
      Draw(t);
    }
  }
}

// Reads what the terminal sent, without waiting, and decodes it into
// events: keys, the pointer's position in mouse units (8 per cell, from
// the top-left cell of the page), the buttons held.
void ReadInput(TerminalState& t, std::vector<InputEvent>& events) {
  std::vector<TermEvent> decoded;
  if (t.inFd >= 0 && !t.inputClosed) {
    while (true) {
      pollfd pfd{t.inFd, POLLIN, 0};
      int n = poll(&pfd, 1, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      if (pfd.revents & POLLIN) {
        char buf[4096];
        ssize_t got = read(t.inFd, buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got > 0) {
          DecodeInput(t.decoder, std::string_view(buf, static_cast<size_t>(got)), TerminalNow(t), decoded);
          continue;
        }
      }
      // Readable with nothing to read, or hung up: the terminal is gone.
      t.inputClosed = true;
      InputEvent close;
      close.kind = InputKind::Close;
      events.push_back(close);
      break;
    }
  }
  FlushPendingInput(t.decoder, TerminalNow(t), decoded);
  ScreenPlacement place = PlaceScreen(t.width, t.height);
  for (const TermEvent& d : decoded) {
    InputEvent e;
    switch (d.kind) {
      case TermEventKind::Key:
        if (d.signal != 0) {
          // Ctrl+C, Ctrl+Z or Ctrl+\ reported as a key: what the terminal
          // driver would have done with it.
          raise(d.signal);
          break;
        }
        events.push_back(PcKeyEvent(d.ascii, d.scan));
        break;
      case TermEventKind::Mouse: {
        MouseUnits at = TerminalCellToMouse(place, d.column, d.row);
        e.kind = InputKind::MouseMove;
        e.x = at.x;
        e.y = at.y;
        events.push_back(e);
        uint8_t pressed = PressedButtons(t.mouseButtons, d.buttons);
        t.mouseButtons = d.buttons;
        if (pressed != 0) events.push_back(PcMouseClick(pressed));
        break;
      }
    }
  }
}

// Blocks until the terminal, a signal or the watch (watchFd, -1 for none)
// has something, or until wakeNs.
void Sleep(TerminalState& t, int64_t wakeNs, int watchFd) {
  pollfd fds[3];
  nfds_t count = 0;
  if (t.inFd >= 0 && !t.inputClosed) fds[count++] = pollfd{t.inFd, POLLIN, 0};
  if (g.wakeRead >= 0) fds[count++] = pollfd{g.wakeRead, POLLIN, 0};
  if (watchFd >= 0) fds[count++] = pollfd{watchFd, POLLIN, 0};
  timespec timeout{};
  timespec* tp = nullptr;
  if (wakeNs != kNoDeadline) {
    int64_t ns = std::max<int64_t>(0, wakeNs - TerminalNow(t));
    timeout.tv_sec = ns / 1000000000;
    timeout.tv_nsec = ns % 1000000000;
    tp = &timeout;
  }
  ppoll(fds, count, tp, nullptr);
}

}  // namespace

bool TerminalOpen(TerminalState& t, const TerminalOptions& options, std::string& error) {
  if (t.open) return true;
  t = TerminalState{};
  t.tier = options.colors ? *options.colors : DetectColorTier(CurrentColorEnvironment());
  t.mouse = options.mouse;
  t.status = options.status;
  t.outFd = STDOUT_FILENO;
  if (isatty(STDIN_FILENO)) {
    t.inFd = STDIN_FILENO;
  } else {
    t.inFd = open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    t.ownsInFd = t.inFd >= 0;
  }
  g = SignalShared{};
  g.outFd = t.outFd;
  if (t.inFd >= 0 && tcgetattr(t.inFd, &g.saved) == 0) g.termFd = t.inFd;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot set up the terminal: ") + std::strerror(errno);
    if (t.ownsInFd) close(t.inFd);
    t.inFd = -1;
    return false;
  }
  g.wakeRead = fds[0];
  g.wakeWrite = fds[1];
  CopySequence(g.restore, sizeof g.restore, g.restoreLength, RestoreTerminalSequence(false));
  CopySequence(g.restoreStyled, sizeof g.restoreStyled, g.restoreStyledLength, RestoreTerminalSequence(true));
  InstallHandlers();
  if (!gAtExitRegistered) {
    std::atexit(AtExit);
    gAtExitRegistered = true;
  }
  t.originNs = MonotonicNs();
  QuerySize(t);
  if (options.audio) AudioDeviceOpenQuietly(t.audio);  // no sound device is not an error
  t.open = true;
  return true;
}

void TerminalClose(TerminalState& t) {
  if (!t.open) return;
  AudioDeviceClose(t.audio);
  GiveBack(t, true);
  RemoveHandlers();
  g.commandRunning = 0;
  if (g.wakeRead >= 0) close(g.wakeRead);
  if (g.wakeWrite >= 0) close(g.wakeWrite);
  g.wakeRead = g.wakeWrite = -1;
  if (t.ownsInFd && t.inFd >= 0) close(t.inFd);
  t.inFd = -1;
  t.ownsInFd = false;
  t.open = false;
}

int64_t TerminalNow(TerminalState& t) { return MonotonicNs() - t.originNs; }

void TerminalPresent(TerminalState& t, const Frame& frame) {
  if (!t.open) return;
  t.last = frame;
  t.haveLast = true;
  t.lastBlinks = FrameTextBlinks(frame);
  if (!t.taken) {
    Take(t);  // draws the frame
    return;
  }
  HandleSignalFlags(t);
  Draw(t);
}

WaitOutcome TerminalWait(TerminalState& t, int64_t deadlineNs, FileWatch* watch) {
  WaitOutcome out;
  if (!t.open) return out;
  Take(t);
  while (true) {
    HandleSignalFlags(t);
    if (EndSignalPending()) return out;
    ReadInput(t, out.events);
    if (!out.events.empty()) return out;
    if (watch && FileWatchChanged(*watch, MonotonicNs())) {
      out.end = WaitEnd::FilesChanged;
      return out;
    }
    if (t.inputClosed && deadlineNs == kNoDeadline) {
      // The terminal is gone (and SIGHUP ignored): no key will come, so
      // every wait for one is closed, as ESC.
      InputEvent close;
      close.kind = InputKind::Close;
      out.events.push_back(close);
      return out;
    }
    int64_t now = TerminalNow(t);
    if (now >= deadlineNs) return out;
    bool statusDue = t.status && StatusLineShown(t.width, t.height) && now / 1000000000 != t.statusSecond;
    if (t.taken && ((t.lastBlinks && BlinkPhaseAt(now).textOn != t.drawnBlinkVisible) || statusDue)) Draw(t);
    int64_t wake = deadlineNs;
    if (t.taken && t.status && StatusLineShown(t.width, t.height))
      wake = std::min(wake, (now / 1000000000 + 1) * 1000000000);
    if (t.taken && t.lastBlinks) wake = std::min(wake, NextTextBlinkChangeNs(now));
    int64_t pending = PendingDeadline(t.decoder);
    if (pending != kNoPending) wake = std::min(wake, pending);
    int watchFd = -1;
    if (watch) {
      watchFd = FileWatchDescriptor(*watch);
      int64_t look = FileWatchNextLookNs(*watch);
      if (look != INT64_MAX) wake = std::min(wake, look - t.originNs);
    }
    Sleep(t, wake, watchFd);
  }
}

WaitOutcome TerminalPoll(TerminalState& t) {
  WaitOutcome out;
  if (!t.open || !t.taken) return out;
  HandleSignalFlags(t);
  ReadInput(t, out.events);
  return out;
}

void TerminalSuspend(TerminalState& t) {
  if (!t.open || t.suspended) return;
  GiveBack(t, true);
  g.commandRunning = 1;
  t.suspended = true;
}

void TerminalResume(TerminalState& t) {
  if (!t.open || !t.suspended) return;
  g.commandRunning = 0;
  t.suspended = false;
  // Whatever the command left unread is not the show's.
  t.decoder = InputDecoder{};
  Take(t);
}

namespace {

// Gives the screen back for the RUN question and keeps the keyboard raw, so
// that one key answers; what was typed before the question is dropped.
void ReleaseForQuestion(TerminalState& t) {
  if (t.taken) {
    GiveBack(t, false);
  } else if (g.held == kHeldNothing) {
    SetRawKeyboard();
    g.held = kHeldKeyboard;
  }
  t.released = true;
  if (g.termFd >= 0) tcflush(g.termFd, TCIFLUSH);
  t.decoder = InputDecoder{};
}

// Writes the question, the command shown as the PC would print it: every
// byte a glyph, none a control byte for the terminal.
void PutRunQuestion(TerminalState& t, std::string_view command) {
  std::string shown;
  for (char c : command) AppendUtf8(shown, Cp437ToUnicode(static_cast<uint8_t>(c)));
  WriteFully(t.outFd, "\r\ntextshow: the show asks to run this command:\r\n\r\n    " + shown +
                          "\r\n\r\nRun it? r = run, s = skip, a = always run it in this show: ");
}

// Waits for a key that answers (RunAnswerForKey). A closed terminal or a
// signal that ends the run answers Skip.
RunAnswer ReadRunAnswer(TerminalState& t) {
  while (true) {
    HandleSignalFlags(t);
    if (EndSignalPending()) return RunAnswer::Skip;  // the run ends
    std::vector<InputEvent> events;
    ReadInput(t, events);
    for (const InputEvent& e : events) {
      if (e.kind == InputKind::Close) return RunAnswer::Skip;
      if (std::optional<RunAnswer> a = RunAnswerForKey(e)) return *a;
    }
    Sleep(t, PendingDeadline(t.decoder) == kNoPending ? kNoDeadline : PendingDeadline(t.decoder), -1);
  }
}

// The answer as the question's line shows it.
const char* RunAnswerWord(RunAnswer answer) {
  switch (answer) {
    case RunAnswer::Run:
      return "run\r\n";
    case RunAnswer::Always:
      return "always\r\n";
    case RunAnswer::Skip:
      break;
  }
  return "skip\r\n";
}

}  // namespace

RunAnswer TerminalAskRun(TerminalState& t, std::string_view command) {
  if (!t.open || t.inFd < 0 || t.inputClosed) return RunAnswer::Skip;
  bool wasTaken = t.taken;
  ReleaseForQuestion(t);
  PutRunQuestion(t, command);
  RunAnswer answer = ReadRunAnswer(t);
  WriteFully(t.outFd, RunAnswerWord(answer));
  t.decoder = InputDecoder{};
  // A command that runs finds the terminal given back; after a skip the
  // show takes it again (or gives the keyboard back too, if it had not drawn
  // yet).
  if (answer == RunAnswer::Skip) {
    if (wasTaken || t.haveLast) {
      Take(t);
    } else {
      GiveBack(t, true);
    }
  }
  return answer;
}

}  // namespace textshow
