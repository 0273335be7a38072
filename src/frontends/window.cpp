// The SDL2 window: layout, drawing, pacing and input.
#include "frontends/window.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "base/cp437.h"
#include "frontends/end_signal.h"
#include "frontends/monotonic.h"
#include "frontends/sdl_library.h"
#include "frontends/window_size.h"

namespace textshow {

namespace {

constexpr int64_t kNsPerMs = 1000000;
// Waits shorter than this are slept out on the clock rather than in SDL's
// event wait, whose timeout counts whole milliseconds.
constexpr int64_t kFineSleepNs = 2 * kNsPerMs;
// The longest SDL wait between two looks for a signal that ends the run.
constexpr int kSignalLookMs = 100;

// How far an aspect of scaleX : scaleY is from 4:3, as |ln(ratio)|: the
// picture is 792 x 440 pixels of aspect 20:27, so equal factors show it
// 1.35 times too wide.
double AspectError(int scaleX, int scaleY) {
  return std::fabs(std::log(1.35 * scaleX / scaleY));
}

struct KeyCode {
  SDL_Keycode key;
  uint8_t ascii;
  uint8_t scan;
};

// Keys that give no text, as the BIOS reports them (extended keys with
// ascii 0).
constexpr KeyCode kKeys[] = {
    {SDLK_ESCAPE, kCharEsc, kScanEsc},
    {SDLK_RETURN, kCharEnter, kScanEnter},
    {SDLK_KP_ENTER, kCharEnter, kScanEnter},
    {SDLK_BACKSPACE, kCharBackspace, kScanBackspace},
    {SDLK_TAB, kCharTab, kScanTab},
    {SDLK_HOME, 0, kScanHome},
    {SDLK_UP, 0, kScanUp},
    {SDLK_PAGEUP, 0, kScanPgUp},
    {SDLK_LEFT, 0, kScanLeft},
    {SDLK_RIGHT, 0, kScanRight},
    {SDLK_END, 0, kScanEnd},
    {SDLK_DOWN, 0, kScanDown},
    {SDLK_PAGEDOWN, 0, kScanPgDn},
    {SDLK_INSERT, 0, kScanIns},
    {SDLK_DELETE, 0, kScanDel},
    {SDLK_F1, 0, kScanF1},
    {SDLK_F2, 0, kScanF2},
    {SDLK_F3, 0, kScanF3},
    {SDLK_F4, 0, kScanF4},
    {SDLK_F5, 0, kScanF5},
    {SDLK_F6, 0, kScanF6},
    {SDLK_F7, 0, kScanF7},
    {SDLK_F8, 0, kScanF8},
    {SDLK_F9, 0, kScanF9},
    {SDLK_F10, 0, kScanF10},
};

// The keypad without Num Lock: the cursor block's keys.
constexpr KeyCode kKeypad[] = {
    {SDLK_KP_7, 0, kScanHome}, {SDLK_KP_8, 0, kScanUp},    {SDLK_KP_9, 0, kScanPgUp},
    {SDLK_KP_4, 0, kScanLeft}, {SDLK_KP_6, 0, kScanRight}, {SDLK_KP_1, 0, kScanEnd},
    {SDLK_KP_2, 0, kScanDown}, {SDLK_KP_3, 0, kScanPgDn},  {SDLK_KP_0, 0, kScanIns},
    {SDLK_KP_PERIOD, 0, kScanDel},
};

void OutputSize(WindowState& w, int& width, int& height) {
  sdl_lib::SDL_GetWindowSizeInPixels(w.window, &width, &height);
  if (width <= 0 || height <= 0) sdl_lib::SDL_GetWindowSize(w.window, &width, &height);
}

// Hands w.frame to the painter, and keeps one pointer on the screen: the
// system's is hidden while the show's text pointer is drawn.
void ShowFrame(WindowState& w) {
  if (w.painter) PainterShow(*w.painter, w.frame);
  bool wantSystemCursor = !w.frame.mouseVisible;
  if (wantSystemCursor != w.systemCursorShown) {
    sdl_lib::SDL_ShowCursor(wantSystemCursor ? SDL_ENABLE : SDL_DISABLE);
    w.systemCursorShown = wantSystemCursor;
  }
}

// Asks the painter to draw the whole window again.
void Redraw(WindowState& w) {
  if (w.painter) PainterRedraw(*w.painter);
}

void ReportMouse(WindowState& w, int windowX, int windowY, std::vector<InputEvent>& out) {
  int winW = 0, winH = 0, outW = 0, outH = 0;
  sdl_lib::SDL_GetWindowSize(w.window, &winW, &winH);
  OutputSize(w, outW, outH);
  int px = winW > 0 ? static_cast<int>(static_cast<int64_t>(windowX) * outW / winW) : windowX;
  int py = winH > 0 ? static_cast<int>(static_cast<int64_t>(windowY) * outH / winH) : windowY;
  int x = 0, y = 0;
  OutputPixelToMouse(LayoutPicture(outW, outH, w.integerScale), px, py, x, y);
  if (x == w.mouseX && y == w.mouseY) return;
  w.mouseX = x;
  w.mouseY = y;
  InputEvent e;
  e.kind = InputKind::MouseMove;
  e.x = x;
  e.y = y;
  out.push_back(e);
  // The driver moves its pointer at once, whatever the program is doing;
  // the next frame from the machine carries the same position.
  if (w.frame.mouseVisible) {
    w.frame.mouseX = std::clamp(x, 0, (kFrameColumns - 1) * 8);
    w.frame.mouseY = std::clamp(y, 0, (kFrameRows - 1) * 8);
    ShowFrame(w);
  }
}

uint8_t ButtonBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

// Decodes UTF-8 text input into code points; a malformed byte is skipped.
void AppendTextKeys(const char* text, std::vector<InputEvent>& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    char32_t cp = 0;
    int extra = 0;
    if (*p < 0x80) {
      cp = *p;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = *p & 0x1F;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      cp = *p & 0x0F;
      extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      cp = *p & 0x07;
      extra = 3;
    } else {
      ++p;
      continue;
    }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      if ((*p & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (*p & 0x3F);
      ++p;
    }
    if (!ok) continue;
    if (auto k = PcKeyForText(cp)) out.push_back(*k);
  }
}

// Where SDL's idea of the window's size is not the size the window has on
// the screen (a full screen that nobody carried out, left again), SDL is
// told the real size, so that the picture is laid out and drawn for it.
void FollowServerSize(WindowState& w) {
  int width = 0, height = 0, sdlWidth = 0, sdlHeight = 0;
  if (!ServerWindowSize(w.window, width, height)) return;
  sdl_lib::SDL_GetWindowSize(w.window, &sdlWidth, &sdlHeight);
  if ((width != sdlWidth || height != sdlHeight) && !(sdl_lib::SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN))
    sdl_lib::SDL_SetWindowSize(w.window, width, height);
}

// Alt+Enter: SDL's full screen where a window manager carries it out, or
// else the window moved and sized over the whole display (on a bare X
// server SDL would only take the display's size as the window's, and the
// picture would be laid out for a screen the window does not fill); and
// back to the window's place and size before.
void ToggleFullScreen(WindowState& w) {
  if (!w.fullscreen) {
    sdl_lib::SDL_GetWindowPosition(w.window, &w.windowedX, &w.windowedY);
    sdl_lib::SDL_GetWindowSize(w.window, &w.windowedWidth, &w.windowedHeight);
    SDL_Rect display{};
    w.fullscreenByHand = !FullScreenManaged(w.window) &&
                         sdl_lib::SDL_GetDisplayBounds(std::max(0, sdl_lib::SDL_GetWindowDisplayIndex(w.window)), &display) == 0;
    if (w.fullscreenByHand) {
      sdl_lib::SDL_SetWindowPosition(w.window, display.x, display.y);
      sdl_lib::SDL_SetWindowSize(w.window, display.w, display.h);
    } else {
      sdl_lib::SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    w.fullscreen = true;
  } else {
    if (w.fullscreenByHand) {
      sdl_lib::SDL_SetWindowPosition(w.window, w.windowedX, w.windowedY);
      sdl_lib::SDL_SetWindowSize(w.window, w.windowedWidth, w.windowedHeight);
    } else {
      sdl_lib::SDL_SetWindowFullscreen(w.window, 0);  // the window manager gives the place and size back
    }
    w.fullscreen = false;
    w.fullscreenByHand = false;
  }
  FollowServerSize(w);
  Redraw(w);
}

void HandleEvent(WindowState& w, const SDL_Event& e, std::vector<InputEvent>& out) {
  switch (e.type) {
    case SDL_QUIT: {
      // The last window closed, or SDL turned SIGINT/SIGTERM into a quit.
      InputEvent close;
      close.kind = InputKind::Close;
      out.push_back(close);
      return;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          FollowServerSize(w);
          Redraw(w);
          return;
        default:
          return;
      }
    case SDL_KEYDOWN: {
      SDL_Keycode key = e.key.keysym.sym;
      uint16_t mod = e.key.keysym.mod;
      if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
        if (!e.key.repeat) ToggleFullScreen(w);
        return;
      }
      if (auto k = PcKeyForSdlKey(key, mod)) out.push_back(*k);
      return;
    }
    case SDL_TEXTINPUT:
      // Alt with a key is no character on the PC (AltGr, the right Alt,
      // is how many keyboards type characters).
      if (sdl_lib::SDL_GetModState() & KMOD_LALT) return;
      AppendTextKeys(e.text.text, out);
      return;
    case SDL_MOUSEMOTION:
      ReportMouse(w, e.motion.x, e.motion.y, out);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      ReportMouse(w, e.button.x, e.button.y, out);
      uint8_t bit = ButtonBit(e.button.button);
      if (bit == 0) return;
      if (e.type == SDL_MOUSEBUTTONUP) {
        w.buttons &= static_cast<uint8_t>(~bit);
        return;
      }
      w.buttons |= bit;
      out.push_back(PcMouseClick(bit));
      return;
    }
    default:
      return;
  }
}

// Handles the events that have arrived, and shows a picture the painter
// left for this thread.
void PumpEvents(WindowState& w, std::vector<InputEvent>& out) {
  SDL_Event e;
  while (sdl_lib::SDL_PollEvent(&e)) HandleEvent(w, e, out);
  if (w.painter) PainterHandOver(*w.painter);
}

// The RUN question's box: 76 columns wide from column 3, the text inside
// it 72 columns wide, at most 14 lines of the command.
constexpr int kQuestionLeft = 2;  // 0-based column of the frame
constexpr int kQuestionWidth = 76;
constexpr int kQuestionTextWidth = kQuestionWidth - 4;
constexpr int kQuestionCommandLines = 14;
constexpr uint8_t kQuestionAttr = 0x1F;         // bright white on blue
constexpr uint8_t kQuestionCommandAttr = 0x1E;  // yellow on blue
// On a monochrome display: normal text, the command bright.
constexpr uint8_t kQuestionMonoAttr = 0x07;
constexpr uint8_t kQuestionMonoCommandAttr = 0x0F;

void PutText(Frame& f, int row, int column, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = column + static_cast<int>(i);
    if (row < 0 || row >= kFrameRows || c < 0 || c >= kFrameColumns) continue;
    f.cells[static_cast<size_t>(row * kFrameColumns + c)] =
        static_cast<uint16_t>(static_cast<uint8_t>(text[i]) | attr << 8);
  }
}

// A close that came while the RUN question was open, reported whenever the
// show looks for input and at every wait for the viewer (never at a timed
// wait, which would then end at once and spin).
bool ReportPendingClose(WindowState& w, std::vector<InputEvent>& out) {
  if (!w.closePending) return false;
  InputEvent close;
  close.kind = InputKind::Close;
  out.push_back(close);
  return true;
}

void ShowPage(WindowState& w, const Frame& f) {
  w.frame = f;
  ShowFrame(w);
}

}  // namespace

void IntegerScales(int areaWidth, int areaHeight, int& scaleX, int& scaleY) {
  int maxX = std::max(1, areaWidth / kPictureWidth);
  int maxY = std::max(1, areaHeight / kPictureHeight);
  const double squareError = AspectError(1, 1) + 1e-9;
  double bestSize = -1, bestError = 0;
  scaleX = scaleY = 1;
  for (int x = 1; x <= maxX; ++x) {
    for (int y = 1; y <= maxY; ++y) {
      double error = AspectError(x, y);
      if (error > squareError) continue;
      // The scale of the largest 4:3 rectangle inside the picture.
      double size = std::min(static_cast<double>(x), y / 1.35);
      if (size > bestSize + 1e-9 || (std::fabs(size - bestSize) <= 1e-9 && error < bestError - 1e-9)) {
        bestSize = size;
        bestError = error;
        scaleX = x;
        scaleY = y;
      }
    }
  }
}

PictureLayout LayoutPicture(int outputWidth, int outputHeight, bool integerScale) {
  PictureLayout l;
  outputWidth = std::max(outputWidth, 1);
  outputHeight = std::max(outputHeight, 1);
  if (integerScale) {
    IntegerScales(outputWidth, outputHeight, l.scaleX, l.scaleY);
    l.width = kPictureWidth * l.scaleX;
    l.height = kPictureHeight * l.scaleY;
  } else {
    l.scaleX = l.scaleY = 0;
    if (static_cast<int64_t>(outputWidth) * 3 <= static_cast<int64_t>(outputHeight) * 4) {
      l.width = outputWidth;
      l.height = std::max(1, static_cast<int>(std::lround(outputWidth * 3.0 / 4.0)));
    } else {
      l.height = outputHeight;
      l.width = std::max(1, static_cast<int>(std::lround(outputHeight * 4.0 / 3.0)));
    }
  }
  // A picture larger than the output (the smallest whole factors in a tiny
  // window) is centred too and cut at the edges.
  l.x = (outputWidth - l.width) / 2;
  l.y = (outputHeight - l.height) / 2;
  return l;
}

void InitialWindowSize(int desktopWidth, int desktopHeight, bool integerScale, int& width, int& height) {
  if (integerScale) {
    int sx = 1, sy = 1;
    IntegerScales(desktopWidth * 9 / 10, desktopHeight * 9 / 10, sx, sy);
    width = kPictureWidth * sx;
    height = kPictureHeight * sy;
    return;
  }
  int h = std::min({desktopHeight * 8 / 10, desktopWidth * 8 / 10 * 3 / 4, 1080});
  h = std::max(h, 300);
  height = h;
  width = h * 4 / 3;
}

void OutputPixelToMouse(const PictureLayout& layout, int px, int py, int& mouseX, int& mouseY) {
  int64_t lw = std::max(layout.width, 1), lh = std::max(layout.height, 1);
  // The pixel of the picture, then of the page inside its margin.
  int64_t x = (static_cast<int64_t>(px) - layout.x) * kPictureWidth;
  int64_t y = (static_cast<int64_t>(py) - layout.y) * kPictureHeight;
  x = (x >= 0 ? x / lw : -1) - kBorderWidth;
  y = (y >= 0 ? y / lh : -1) - kBorderHeight;
  int column = static_cast<int>(std::clamp<int64_t>(x, 0, kRasterWidth - 1) / kCellWidth);
  int row = static_cast<int>(std::clamp<int64_t>(y, 0, kRasterHeight - 1) / kCellHeight);
  mouseX = column * 8;
  mouseY = row * 8;
}

std::optional<InputEvent> PcKeyForSdlKey(int32_t keycode, uint16_t modifiers) {
  if (!(modifiers & KMOD_NUM)) {
    for (const KeyCode& k : kKeypad)
      if (k.key == keycode) return PcKeyEvent(k.ascii, k.scan);
  }
  if (keycode == SDLK_TAB && (modifiers & KMOD_SHIFT)) return PcKeyEvent(0, kScanTab);  // Shift+Tab
  for (const KeyCode& k : kKeys)
    if (k.key == keycode) return PcKeyEvent(k.ascii, k.scan);
  if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && keycode >= SDLK_a && keycode <= SDLK_z) {
    int letter = keycode - SDLK_a;
    return PcKeyEvent(static_cast<uint8_t>(letter + 1), LetterScanCode(letter));
  }
  return std::nullopt;
}

Frame RunQuestionFrame(const Frame& page, std::string_view command) {
  std::vector<std::string_view> lines;
  const size_t width = kQuestionTextWidth;
  const size_t fits = width * kQuestionCommandLines;
  std::string cut;
  size_t shown = command.size() <= fits ? command.size() : width * (kQuestionCommandLines - 1);
  for (size_t at = 0; at < shown; at += width) lines.push_back(command.substr(at, std::min(width, shown - at)));
  if (lines.empty()) lines.emplace_back();
  if (shown < command.size()) {
    cut = "... and " + std::to_string(command.size() - shown) + " more characters not shown";
    lines.emplace_back(cut);
  }
  const int commandLines = static_cast<int>(lines.size());
  // Frame, blank, title, blank, the command, blank, answers, blank, frame.
  const int height = commandLines + 8;
  const int top = (kFrameRows - height) / 2;
  const int right = kQuestionLeft + kQuestionWidth - 1;
  const uint8_t attr = page.mono ? kQuestionMonoAttr : kQuestionAttr;
  const uint8_t commandAttr = page.mono ? kQuestionMonoCommandAttr : kQuestionCommandAttr;
  Frame f = page;
  f.cursorVisible = false;
  for (int row = top; row < top + height; ++row) {
    bool edge = row == top || row == top + height - 1;
    for (int column = kQuestionLeft; column <= right; ++column) {
      uint8_t ch = ' ';
      if (edge && (column == kQuestionLeft || column == right))
        ch = row == top ? (column == kQuestionLeft ? 0xC9 : 0xBB) : (column == kQuestionLeft ? 0xC8 : 0xBC);
      else if (edge)
        ch = 0xCD;
      else if (column == kQuestionLeft || column == right)
        ch = 0xBA;
      f.cells[static_cast<size_t>(row * kFrameColumns + column)] = static_cast<uint16_t>(ch | attr << 8);
    }
  }
  const int textColumn = kQuestionLeft + 2;
  PutText(f, top + 2, textColumn, "The show asks to run this command:", attr);
  for (int i = 0; i < commandLines; ++i)
    PutText(f, top + 4 + i, textColumn, lines[static_cast<size_t>(i)],
            !cut.empty() && i == commandLines - 1 ? attr : commandAttr);
  PutText(f, top + 5 + commandLines, textColumn, "R run   A always for this show   S skip", attr);
  return f;
}

RunAnswer WindowAskRun(WindowState& w, std::string_view command) {
  if (!w.window || !w.painter) return RunAnswer::Skip;
  // What arrived before the question does not answer it; only a close
  // counts.
  std::vector<InputEvent> before;
  PumpEvents(w, before);
  for (const InputEvent& e : before)
    if (e.kind == InputKind::Close) w.closePending = true;
  if (w.closePending) return RunAnswer::Skip;
  const Frame page = w.frame;
  ShowPage(w, RunQuestionFrame(page, command));
  std::optional<RunAnswer> answer;
  while (!answer) {
    // The question's own wait: WindowWait would report a pending close.
    WaitOutcome out;
    while (out.events.empty() && !EndSignalPending()) {
      SDL_Event e;
      if (sdl_lib::SDL_WaitEventTimeout(&e, kSignalLookMs)) HandleEvent(w, e, out.events);
      if (w.painter) PainterHandOver(*w.painter);
    }
    if (EndSignalPending()) answer = RunAnswer::Skip;  // the run ends
    // The events that come with the answer go with it.
    for (const InputEvent& e : out.events) {
      if (e.kind == InputKind::Close) {
        w.closePending = true;
        answer = RunAnswer::Skip;
        break;
      }
      if (!answer) answer = RunAnswerForKey(e);
    }
  }
  // The page as it was, with the pointer where the viewer left it.
  Frame back = page;
  back.mouseX = w.frame.mouseX;
  back.mouseY = w.frame.mouseY;
  ShowPage(w, back);
  return *answer;
}

bool IsScreenlessVideoDriver(const char* driver) {
  if (!driver) return true;
  std::string d = driver;
  return d == "offscreen" || d == "dummy";
}

bool WindowOpen(WindowState& w, const WindowOptions& options, std::string& error) {
  w.integerScale = options.integerScale;
  if (!OpenSdlLibrary(error)) return false;
  sdl_lib::SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  sdl_lib::SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The program's own handlers end a run on a signal, as in the terminal
  // (SDL would turn SIGINT and SIGTERM into a close of the window).
  sdl_lib::SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL falls back to drivers that show nothing (offscreen, dummy) where
  // there is no display: a show would play unseen. They are used only
  // when SDL_VIDEODRIVER names them.
  const char* named = std::getenv("SDL_VIDEODRIVER");
  bool explicitDriver = named && *named;
  auto hasEnv = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!explicitDriver && !hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY") && !hasEnv("WAYLAND_SOCKET") &&
      !std::filesystem::exists("/dev/dri")) {
    error = "no display";
    return false;
  }
  if (sdl_lib::SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = sdl_lib::SDL_GetError();
    return false;
  }
  if (!explicitDriver && IsScreenlessVideoDriver(sdl_lib::SDL_GetCurrentVideoDriver())) {
    sdl_lib::SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display";
    return false;
  }
  SDL_Rect desktop{0, 0, 1024, 768};
  if (sdl_lib::SDL_GetDisplayUsableBounds(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) desktop = {0, 0, 1024, 768};
  int width = 0, height = 0;
  InitialWindowSize(desktop.w, desktop.h, w.integerScale, width, height);
  w.title = options.title;
  w.window = sdl_lib::SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!w.window) {
    error = sdl_lib::SDL_GetError();
    WindowClose(w);
    return false;
  }
  sdl_lib::SDL_SetWindowMinimumSize(w.window, kPictureWidth / 4, kPictureHeight / 4);
  w.painter = std::make_shared<WindowPainter>();
  WindowPainter& p = *w.painter;
  p.window = w.window;
  p.integerScale = w.integerScale;
  // Where the window surface is the system's own (X11's shared memory
  // images, the screenless drivers), the painter's thread shows its
  // pictures itself; elsewhere SDL makes the surface a texture of a
  // renderer, which belongs to this thread, and the pictures are handed
  // over to it.
  const std::string driver = sdl_lib::SDL_GetCurrentVideoDriver() ? sdl_lib::SDL_GetCurrentVideoDriver() : "";
  p.presentsItself = driver == "x11" || driver == "offscreen" || driver == "dummy";
  if (p.presentsItself) sdl_lib::SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  p.wakeEvent = sdl_lib::SDL_RegisterEvents(1);
  SDL_DisplayMode mode{};
  int display = sdl_lib::SDL_GetWindowDisplayIndex(w.window);
  if (sdl_lib::SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    p.refreshNs = 1000000000 / mode.refresh_rate;
  sdl_lib::SDL_StartTextInput();
  AudioDeviceOpenQuietly(w.audio);  // no sound device leaves the show silent
  w.originNs = MonotonicNs();
  p.originNs = w.originNs;
  w.frame = Frame{};
  sdl_lib::SDL_ShowWindow(w.window);
  PainterStart(p);
  ShowFrame(w);
  return true;
}

void WindowClose(WindowState& w) {
  AudioDeviceClose(w.audio);
  if (w.painter) PainterStop(*w.painter);
  w.painter.reset();
  if (w.window) sdl_lib::SDL_DestroyWindow(w.window);
  w.window = nullptr;
  // SDL's video subsystem stays up until the process ends (the window is
  // gone, nothing else is held): quitting it unloads the system's
  // drivers, which leaves the allocations they never freed without an
  // owner for the leak checker of sanitizer builds.
}

int64_t WindowNow(WindowState& w) { return MonotonicNs() - w.originNs; }

void WindowPresent(WindowState& w, const Frame& frame) {
  if (frame.label != w.titleLabel && w.window) {
    w.titleLabel = frame.label;
    std::string title = w.title;
    if (frame.label[0] != 0) {
      title += " - ";
      for (char c : frame.label) {
        if (c == 0) break;
        AppendUtf8(title, Cp437ToUnicode(static_cast<uint8_t>(c)));
      }
    }
    sdl_lib::SDL_SetWindowTitle(w.window, title.c_str());
  }
  w.frame = frame;
  ShowFrame(w);
}

WaitOutcome WindowWait(WindowState& w, int64_t deadlineNs, FileWatch* watch) {
  WaitOutcome out;
  if (deadlineNs == kNoDeadline && ReportPendingClose(w, out.events)) return out;
  while (true) {
    PumpEvents(w, out.events);
    int64_t now = WindowNow(w);
    if (!out.events.empty() || now >= deadlineNs || EndSignalPending()) return out;
    if (watch && FileWatchChanged(*watch, MonotonicNs())) {
      out.end = WaitEnd::FilesChanged;
      return out;
    }
    if (deadlineNs == kNoDeadline) {
      // SDL's wait need not wake for a signal: a waiting show looks for
      // one a few times a second.
      SDL_Event e;
      if (sdl_lib::SDL_WaitEventTimeout(&e, kSignalLookMs)) HandleEvent(w, e, out.events);
      continue;
    }
    int64_t left = deadlineNs - now;
    if (left <= kFineSleepNs) {
      // The last moments on the clock: SDL's timeout counts milliseconds.
      SleepUntilMonotonic(w.originNs + deadlineNs);
      continue;
    }
    int64_t ms = std::min<int64_t>((left - kFineSleepNs / 2) / kNsPerMs, kSignalLookMs);
    SDL_Event e;
    if (sdl_lib::SDL_WaitEventTimeout(&e, static_cast<int>(std::max<int64_t>(ms, 1)))) HandleEvent(w, e, out.events);
  }
}

WaitOutcome WindowPoll(WindowState& w) {
  WaitOutcome out;
  ReportPendingClose(w, out.events);
  PumpEvents(w, out.events);
  return out;
}

void WindowResume(WindowState& w) { Redraw(w); }

}  // namespace textshow
#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: SDL's video start-up opens a D-Bus connection whose
// memory libdbus keeps to the end of the process; the leak checker is told
// that this is the library's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
