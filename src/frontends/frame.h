// The plain records that pass between the emulated PC and a frontend:
// a Frame to present, the input events a frontend reports, and the
// outcome of a wait.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace textshow {

inline constexpr int kFrameColumns = 80;
inline constexpr int kFrameRows = 25;
inline constexpr int kFrameCells = kFrameColumns * kFrameRows;

// What the display shows at one moment: 80 x 25 cells (character in the
// low byte, attribute in the high byte) read from the CRT start address,
// and everything else a PC monitor would show besides the cells.
struct Frame {
  std::array<uint16_t, kFrameCells> cells{};
  int cursorRow = 1;     // 1-based
  int cursorColumn = 1;  // 1-based
  bool cursorVisible = false;
  uint8_t border = 0;    // overscan colour 0-15
  int mouseX = 0;        // mouse driver units, 8 per cell
  int mouseY = 0;
  bool mouseVisible = false;
  bool mono = false;
  // The label line of the page shown, for a status line or a window title
  // (code page 437, cut to 39 characters; empty before any label).
  std::array<char, 40> label{};
};

enum class InputKind : uint8_t {
  Key,          // a keystroke: ascii (0 for an extended key) and scan code
  MouseClick,   // buttons pressed until the next poll of the mouse, then released
  MouseButtons, // the buttons now held (a real mouse)
  MouseMove,    // the pointer moved to x, y (mouse driver units)
  Close,        // the viewer closed the window or sent a signal
};

struct InputEvent {
  InputKind kind = InputKind::Key;
  uint8_t ascii = 0;
  uint8_t scan = 0;
  uint8_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int x = 0;
  int y = 0;
};

inline constexpr int64_t kNoDeadline = INT64_MAX;

enum class WaitEnd : uint8_t {
  Reached,      // the deadline was reached or input arrived
  NoInputLeft,  // headless: the show waits for the viewer and no event is left
  StopReached,  // headless: --stop-after was reached
  FilesChanged, // --watch: a file of the show changed (the show starts again)
};

struct WaitOutcome {
  std::vector<InputEvent> events;
  WaitEnd end = WaitEnd::Reached;
};

// What the show waits for when it waits for the viewer, as its script
// says it: a frontend that plays the show by itself (export) needs to know
// which key goes on, and which page the viewer is looking at.
enum class ViewerWaitKind : uint8_t {
  Wait,   // WAIT: a key pages, ESC ends the show
  Pause,  // PAUSE: any key or button goes on
  Input,  // INPUT: a menu; only the show's own choices go on
  Sleep,  // SLEEP: any key ends it early
};

struct ViewerWait {
  ViewerWaitKind kind = ViewerWaitKind::Wait;
  std::string page;  // the label line of the page (code page 437), "" before the first
  int line = 0;      // the script line that waits
};

// The viewer's answer when a show asks to run a command.
enum class RunAnswer : uint8_t {
  Run,     // run it this time
  Skip,    // do not run it this time
  Always,  // run it, and run it again without asking for the rest of the show
};

}  // namespace textshow
