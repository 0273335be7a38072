// The ordinary text console on the emulated screen.
#include "console/console.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include "console/clock.h"
#include "console/errors.h"
#include "console/input.h"
#include "console/speaker.h"
#include "console/run_line.h"

namespace textshow {

namespace {

Cell& ScreenCell(Machine& m, int row, int column) {
  return m.video[(row - 1) * kColumns + (column - 1)];
}

uint8_t CurrentAttribute(const Machine& m) {
  return ColorAttribute(m.console.foreground, m.console.background);
}

// Scrolls rows 1-25 up by one; the new bottom row is blank in the current
// colours.
void ScrollUp(Machine& m) {
  std::copy(m.video.begin() + kColumns, m.video.begin() + kScreenCells, m.video.begin());
  Cell blank = MakeCell(' ', CurrentAttribute(m));
  std::fill(m.video.begin() + kScreenCells - kColumns, m.video.begin() + kScreenCells, blank);
}

void NewLine(Machine& m) {
  m.console.wrapPending = false;
  m.console.column = 1;
  if (m.console.row >= kRows) {
    m.console.row = kRows;
    ScrollUp(m);
  } else {
    ++m.console.row;
  }
}

void PutCharacter(Machine& m, uint8_t c) {
  if (m.console.wrapPending) NewLine(m);
  ScreenCell(m, m.console.row, m.console.column) = MakeCell(c, CurrentAttribute(m));
  if (m.console.column >= kColumns)
    m.console.wrapPending = true;
  else
    ++m.console.column;
}

}  // namespace

uint8_t ColorAttribute(int foreground, int background) {
  return static_cast<uint8_t>(((foreground & 16) ? 0x80 : 0) | ((background & 7) << 4) | (foreground & 15));
}

void LocateCursor(Machine& m, int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) Fatal(kIllegalFunctionCall);
  m.console.row = row;
  m.console.column = column;
  m.console.wrapPending = false;
}

void SetCursorVisible(Machine& m, bool visible) { m.console.cursorVisible = visible; }

void SetColor(Machine& m, int foreground, int background, int border) {
  if (foreground < 0 || foreground > 31) Fatal(kIllegalFunctionCall);
  if (background != kKeepColor && (background < 0 || background > 15)) Fatal(kIllegalFunctionCall);
  if (border != kKeepColor && (border < 0 || border > 15)) Fatal(kIllegalFunctionCall);
  m.console.foreground = foreground;
  if (background != kKeepColor) m.console.background = background & 7;
  if (border != kKeepColor) m.console.border = border;
}

void PrintText(Machine& m, std::string_view text) {
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    switch (c) {
      case 7:
        Beep(m);
        break;
      case 9: {
        int next = ((m.console.column - 1) / 8 + 1) * 8 + 1;
        if (m.console.wrapPending || next > kColumns) {
          NewLine(m);
        } else {
          while (m.console.column < next) PutCharacter(m, ' ');
        }
        break;
      }
      case 10:
      case 13:
        NewLine(m);
        break;
      case 11:
        m.console.row = 1;
        m.console.column = 1;
        m.console.wrapPending = false;
        break;
      case 12:
        ClearScreen(m);
        break;
      case 28:
        if (m.console.column < kColumns) ++m.console.column;
        m.console.wrapPending = false;
        break;
      case 29:
        if (m.console.column > 1) --m.console.column;
        m.console.wrapPending = false;
        break;
      case 30:
        if (m.console.row > 1) --m.console.row;
        m.console.wrapPending = false;
        break;
      case 31:
        if (m.console.row < kRows) ++m.console.row;
        m.console.wrapPending = false;
        break;
      default:
        PutCharacter(m, c);
        break;
    }
  }
}

void PrintLine(Machine& m, std::string_view text) {
  PrintText(m, text);
  NewLine(m);
}

void ClearScreen(Machine& m) {
  std::fill(m.video.begin(), m.video.begin() + kScreenCells, MakeCell(' ', CurrentAttribute(m)));
  m.console.row = 1;
  m.console.column = 1;
  m.console.wrapPending = false;
}

void Beep(Machine& m) {
  PlayTone(m, 800, 18.2065 / 4);
  WaitTones(m);
}

void PlayTone(Machine& m, double frequency, double ticks) {
  if (!(frequency >= 37 && frequency <= 32767) || !(ticks >= 0 && ticks <= 65535)) Fatal(kIllegalFunctionCall);
  WaitForToneQueue(m);
  const int64_t queuedEnd = m.clock.tonesEndNs;
  int64_t start = ToneStartNs(m);
  const int64_t length = TicksToNs(ticks);
  SpeakerToneFor(m, start, length, frequency >= 20000 ? 0 : TimerCountFor(frequency));
  m.clock.tonesEndNs = start + length;
  // The show goes on where the tones before this one end, as when it
  // waited for their end before queuing it.
  WaitUntilTonesEnd(m, queuedEnd);
}

void WaitTones(Machine& m) { WaitUntil(m, m.clock.tonesEndNs); }

void RunCommand(Machine& m, std::string_view text) {
  std::string command(text);
  // What runs on this machine: the program of the carrier's folder that
  // the first word names, or the command handed to --run-with's template.
  std::string line = HostCommandLine(m.files, m.runWith, command);
  bool run = false;
  switch (m.runPolicy) {
    case RunPolicy::Skip:
      run = false;
      break;
    case RunPolicy::Allow:
      run = true;
      break;
    case RunPolicy::Ask:
      // The frontend asks the viewer each time a command comes, until the
      // viewer says "always" for it: that is remembered for the rest of the
      // show.
      run = std::find(m.runAlways.begin(), m.runAlways.end(), command) != m.runAlways.end();
      if (!run) {
        // The viewer is asked over the page the show has drawn so far.
        PresentFinal(m);
        switch (FrontendAskRun(*m.frontend, line)) {
          case RunAnswer::Always:
            m.runAlways.push_back(command);
            run = true;
            break;
          case RunAnswer::Run:
            run = true;
            break;
          case RunAnswer::Skip:
            break;
        }
      }
      break;
  }
  if (!run) return;
  FrontendSuspend(*m.frontend);
  pid_t pid = fork();
  if (pid == 0) {
    if (!m.files.carrierDir.empty() && chdir(m.files.carrierDir.c_str()) != 0) _exit(127);
    if (!FrontendIsInteractive(*m.frontend)) {
      // Nothing may mix into the program's own output (a dump written to
      // standard output, say).
      int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(2, 1);
        close(null);
      }
    }
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  FrontendResume(*m.frontend);
}

void SleepSeconds(Machine& m, int n) {
  int64_t deadline = n > 0 ? WaitStartNs(m) + static_cast<int64_t>(n) * 1000000000 : kNoDeadline;
  while (KeyboardEmpty(m)) {
    if (!WaitForInput(m, deadline, true)) return;
  }
}

void EndProgram(Machine& m, int status, std::string_view message) {
  throw ProgramEnd{status, std::string(message)};
}

}  // namespace textshow
