// The window frontend (--window): an SDL2 window that shows the page as a
// VGA monitor did (the rasterizer's picture with its overscan margin, at
// 4:3), on the real clock, with keys and the mouse mapped to what a PC
// reports. The layout and key mapping are plain functions so that they can
// be checked without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/audio_device.h"
#include "frontends/file_watch.h"
#include "frontends/frame.h"
#include "frontends/pc_keys.h"
#include "frontends/raster.h"
#include "frontends/window_painter.h"

struct SDL_Window;

namespace textshow {

// Where the picture (792 x 440 with its margin) lies in the window, in
// the window's output pixels, and the whole-number factors it is drawn at
// (0 when it is scaled smoothly).
struct PictureLayout {
  int x = 0;
  int y = 0;
  int width = kPictureWidth;
  int height = kPictureHeight;
  int scaleX = 0;
  int scaleY = 0;
};

// Whole-number factors for the picture in an area of the given size, in
// both directions at least 1. Exact 4:3 needs a vertical factor 1.35 times
// the horizontal one, which whole numbers reach only roughly (3 x 4 is
// within 1.3 %). Among the factors that fit, those whose aspect is no
// further from 4:3 than square pixels are (1 x 1) are eligible; of these
// the one holding the largest 4:3 rectangle wins, ties going to the one
// closer to 4:3.
void IntegerScales(int areaWidth, int areaHeight, int& scaleX, int& scaleY);

// The picture's place in an output of the given size: with integerScale
// at IntegerScales' factors, else the largest 4:3 rectangle; centred.
PictureLayout LayoutPicture(int outputWidth, int outputHeight, bool integerScale);

// The window's first size for a desktop of the given usable size: the
// picture at whole-number factors for 90 % of it with integerScale, else
// the largest 4:3 window within 80 % of it (at most 1440 x 1080).
void InitialWindowSize(int desktopWidth, int desktopHeight, bool integerScale, int& width, int& height);

// The mouse driver's position (8 units a cell, always a whole cell as the
// text-mode driver reports it) for an output pixel. Pixels outside the page
// give the nearest cell on its edge.
void OutputPixelToMouse(const PictureLayout& layout, int px, int py, int& mouseX, int& mouseY);

// The PC keystroke for a key that SDL reports as pressed (an SDL_Keycode
// and SDL_Keymod), for the keys that give no text: ESC, Enter, Backspace,
// Tab, the cursor block and the keypad without Num Lock, F1-F10, Ctrl with
// a letter. Printable characters come from text input instead.
std::optional<InputEvent> PcKeyForSdlKey(int32_t keycode, uint16_t modifiers);

// The question the window puts when a show asks to run a command: the page
// with a box over its middle that holds the command (every byte shown as
// its glyph of the PC's character set, none of them acting as a control
// character) and the answers. A command too long for the box is shown up
// to the box's last line, which then says how many characters were not
// shown. The rest of the page, the pointer and the border stay; the text
// cursor is hidden.
Frame RunQuestionFrame(const Frame& page, std::string_view command);

struct WindowOptions {
  bool integerScale = false;  // --integer-scale
  std::string title = "textshow";
};

struct WindowState {
  SDL_Window* window = nullptr;
  std::string title;                 // as opened; the page's label follows it
  std::array<char, 40> titleLabel{};
  bool integerScale = false;
  bool fullscreen = false;
  // Full screen made by moving and sizing the window over the display,
  // where no window manager carries out SDL's full screen.
  bool fullscreenByHand = false;
  int windowedX = 0, windowedY = 0;  // the window's place and size before full screen
  int windowedWidth = 0, windowedHeight = 0;
  int64_t originNs = 0;              // CLOCK_MONOTONIC when the window opened
  Frame frame;                       // what the window shows
  // Draws and shows the pictures on a thread of its own (shared by a copy
  // of the state, as the window is).
  std::shared_ptr<WindowPainter> painter;
  uint8_t buttons = 0;               // mouse buttons held, PC bits
  int mouseX = -1;                   // the last position reported, mouse units
  int mouseY = -1;
  bool systemCursorShown = true;
  // The viewer closed the window while a RUN question was open: the
  // question was answered "skip", and from then on every wait for the
  // viewer ends as closed, as ESC, so that the show ends as a close does.
  bool closePending = false;
  // The show's sound: opened beside the window; the emulated PC hands its
  // sample blocks over after short wait slices while it is open.
  AudioDevice audio;
};

// Opens the window (SDL's video subsystem and the painter's thread);
// false with the reason ("no display" where there is none: SDL's drivers
// without a screen are taken only when SDL_VIDEODRIVER names them).
bool WindowOpen(WindowState& w, const WindowOptions& options, std::string& error);

// Whether an SDL video driver shows nothing on any screen.
bool IsScreenlessVideoDriver(const char* driver);

// Closes the window: it leaves the screen at once. SDL itself is left to
// the end of the process. Safe to call when it never opened, and twice.
void WindowClose(WindowState& w);

// Nanoseconds since the window opened, on CLOCK_MONOTONIC.
int64_t WindowNow(WindowState& w);

// Shows the frame: hands it to the painter's thread and returns at once
// (the picture comes at the painter's next chance; a frame replaced before
// then is never drawn).
void WindowPresent(WindowState& w, const Frame& frame);

// Sleeps in the window's event wait until deadlineNs (kNoDeadline: until
// input) or until input arrives; pictures are drawn meanwhile on the
// painter's thread, so the wait ends on its deadline whatever they cost.
// Spends no CPU while nothing happens. With a watch, a change to a watched
// file ends the wait as FilesChanged (looked for each time the wait wakes,
// at least ten times a second).
WaitOutcome WindowWait(WindowState& w, int64_t deadlineNs, FileWatch* watch = nullptr);

// The input that has arrived, without waiting.
WaitOutcome WindowPoll(WindowState& w);

// Draws the shown frame again at the next chance (after a RUN command).
void WindowResume(WindowState& w);

// Asks the viewer whether the show's command may run: RunQuestionFrame over
// the page until a key answers (RunAnswerForKey). Keys and clicks that
// arrived before the question are dropped. Closing the window answers
// Skip and is then reported to the show as a close. The page comes back
// before the answer is returned. Skip when the window is not open.
RunAnswer WindowAskRun(WindowState& w, std::string_view command);

}  // namespace textshow
