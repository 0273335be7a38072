// The terminal frontend: the show in the terminal that runs textshow, on
// the real clock. It takes the terminal (alternate screen, hidden cursor,
// raw keyboard, mouse reports) when the show first draws or waits, and
// gives it back on every way out: the end of the run, RUN commands,
// Ctrl+Z, and the signals that end the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/audio_device.h"
#include "frontends/file_watch.h"
#include "frontends/frame.h"
#include "frontends/terminal_colors.h"
#include "frontends/terminal_input.h"
#include "frontends/terminal_render.h"

namespace textshow {

struct TerminalOptions {
  std::optional<ColorTier> colors;  // --colors; nothing: as the environment says
  bool mouse = true;                // ask the terminal for mouse reports
  bool audio = true;                // play the show's sound on the sound device
  bool status = true;               // a status line below the page where there is room (--no-status: none)
};

struct TerminalState {
  bool open = false;      // TerminalOpen succeeded
  bool taken = false;     // alternate screen, raw keyboard: the show is on screen
  bool released = false;  // given back to the normal screen after a question, keyboard still raw
  bool suspended = false; // a command runs
  ColorTier tier = ColorTier::Ansi16;
  bool status = true;
  int64_t statusSecond = -1;  // the show time the status line shows, in whole seconds
  bool mouse = true;
  int inFd = -1;          // where keys come from (standard input or /dev/tty); -1: none
  bool ownsInFd = false;
  int outFd = 1;
  int64_t originNs = 0;   // CLOCK_MONOTONIC at the start
  int width = kFrameColumns;
  int height = kFrameRows;
  TermRenderState render;
  Frame last;             // the frame presented last
  bool haveLast = false;
  bool lastBlinks = false;
  bool drawnBlinkVisible = true;  // the blink phase the terminal shows
  InputDecoder decoder;
  bool inputClosed = false;  // the terminal hung up (reported once, as Close)
  uint8_t mouseButtons = 0;  // the buttons the terminal last reported held
  AudioDevice audio;         // the show's sound, while a person watches
};

// Prepares the frontend: chooses the colour tier, finds the keyboard, sets
// up the signal handling. Nothing on the screen changes yet. False with a
// reason when the terminal cannot be used.
bool TerminalOpen(TerminalState& t, const TerminalOptions& options, std::string& error);

// Gives the terminal back as it was found (idempotent) and removes the
// signal handling.
void TerminalClose(TerminalState& t);

int64_t TerminalNow(TerminalState& t);

// Shows the frame: only what changed since the last one is written, in one
// write.
void TerminalPresent(TerminalState& t, const Frame& frame);

// Blocks (in poll, no CPU spent) until input arrives or the deadline
// passes, redrawing blinking cells at each phase change and the whole
// screen after a resize or a resume. With a watch, a change to a watched
// file ends the wait as FilesChanged.
WaitOutcome TerminalWait(TerminalState& t, int64_t deadlineNs, FileWatch* watch = nullptr);

// The input that is already there.
WaitOutcome TerminalPoll(TerminalState& t);

// Gives the terminal back while a command runs (SIGINT and SIGQUIT then go
// to the command alone), and takes it again afterwards with a full repaint.
void TerminalSuspend(TerminalState& t);
void TerminalResume(TerminalState& t);

// Asks the viewer on the normal screen whether the command may run: r runs
// it, a runs it now and later without asking, s or ESC skips it; other keys
// (Enter and Space among them, which page the show) do not answer, and
// keys typed before the question are dropped. After Run or Always the
// screen stays given back for the command that follows; after Skip the
// show is back at once.
RunAnswer TerminalAskRun(TerminalState& t, std::string_view command);

}  // namespace textshow
