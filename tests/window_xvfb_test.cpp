// The window frontend against a real X server (Xvfb, SDL's X11 driver):
// screenshots compared with the rasterizer's picture of the same page (and
// of the RUN question over it), and keys, mouse clicks and the window's
// close button sent in through the server.
// Skipped only when Xvfb is not installed (scripts/setup.sh installs it).
#include <SDL.h>
#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/raster.h"
#include "frontends/window.h"
#include "audio_support.h"
#include "show_runner.h"
#include "xvfb_support.h"

namespace textshow {
namespace {

using namespace std::chrono_literals;
using testing::CrLf;
using testing::PollFor;
using testing::RunShowIn;
using testing::ShowRun;
using testing::TempDir;

constexpr auto kPatience = 30s;  // for anything the server or the show has to do

// Every test here: skipped where Xvfb is missing, on a 2048 x 1536 virtual
// display of its own with an X client connected to it.
class WindowOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ProgramOnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(testing::ProgramOnPath("xdotool")) << "xdotool is missing: run scripts/setup.sh";
    ASSERT_NO_FATAL_FAILURE(Open(2048, 1536));
  }

  // A fresh server of width x height in place of the one there was.
  void Open(int width, int height) {
    std::string error;
    ASSERT_TRUE(testing::OpenXvfbSession(session, width, height, error)) << error;
  }

  // For the tests that open the window in this process: SDL's X11 driver
  // on this display.
  void UseInThisProcess() {
    setenv("DISPLAY", display.name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }

  testing::XvfbSession session;
  testing::VirtualDisplay& display = session.display;
  testing::XClient& x = session.x;
};

// The frame a headless run ended on, as the window would be given it (the
// show hides the cursor and the pointer).
Frame FrameFromDump(const ShowRun& run) {
  Frame f;
  for (int row = 1; row <= kFrameRows; ++row)
    for (int column = 1; column <= kFrameColumns; ++column)
      f.cells[static_cast<size_t>((row - 1) * kFrameColumns + column - 1)] =
          static_cast<uint16_t>(run.Char(row, column) | run.Attr(row, column) << 8);
  return f;
}

// Pixels of the screenshot that differ from the picture drawn at whole
// factors scaleX x scaleY; every pixel when the sizes do not agree.
int64_t Mismatches(const RgbImage& shot, const RgbImage& picture, int scaleX, int scaleY) {
  if (shot.width != picture.width * scaleX || shot.height != picture.height * scaleY)
    return static_cast<int64_t>(shot.width) * shot.height + 1;
  int64_t bad = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.Pixel(x, y) != picture.Pixel(x / scaleX, y / scaleY)) ++bad;
  return bad;
}

// The fewest mismatches against the frame's picture in any blink phase.
int64_t BestMismatches(const RgbImage& shot, const Frame& frame, int scaleX, int scaleY) {
  int64_t best = INT64_MAX;
  for (bool text : {true, false})
    for (bool cursor : {true, false})
      best = std::min(best, Mismatches(shot, RasterizePicture(frame, BlinkPhase{text, cursor}), scaleX, scaleY));
  return best;
}

std::vector<std::string> DisplayEnv(const testing::VirtualDisplay& d) {
  return {"DISPLAY=" + d.name, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
}

// Waits until the window shows the frame's picture (in some blink phase);
// the pixels that differ in the last screenshot.
int64_t AwaitPicture(testing::XClient& x, unsigned long window, const Frame& frame) {
  RgbImage shot;
  int64_t bad = -1;
  PollFor(kPatience, [&] {
    bad = testing::Screenshot(x, window, shot) ? BestMismatches(shot, frame, 2, 3) : -1;
    return bad == 0;
  });
  return bad;
}

TEST_F(WindowOnXvfb, ShowsThePagePixelExactAndTakesKeysAndTheCloseButton) {

  const std::string script = CrLf({
      "COLOR 14,1", "CLS", "BOX 3,5,12,40,1,30", "AT 5,8", "PRINT \"textshow window test\"",
      "COLOR 31,4", "AT 14,10", "PRINT \"blinking\"", "COLOR 0,3", "PAINT 16,1,16,80",
      "SLEEP 0",                                                        // line 11: the first page
      "COLOR 15,2", "CLS", "BORDER 2", "AT 10,30", "PRINT \"second page\"",
      "SLEEP 0",                                                        // line 17: the second page
      "AT 12,30", "PRINT \"not reached\"", "SLEEP 0",
  });
  TempDir dir;
  // The pages as the headless player leaves them at the two waits.
  ShowRun first = RunShowIn(dir, script);
  ASSERT_EQ(first.status, 4) << first.err;
  ShowRun second = RunShowIn(dir, script, {"--keys", "Right"});
  ASSERT_EQ(second.status, 4) << second.err;
  Frame page1 = FrameFromDump(first), page2 = FrameFromDump(second);
  ASSERT_NE(page1.cells, page2.cells);
  EXPECT_TRUE(FrameBlinks(page1)) << "the first page has blinking text";

  std::string output = (dir.path / "window-run.txt").string();
  std::string trace = (dir.path / "window-trace.jsonl").string();
  pid_t show = testing::StartProcess(
      {TEXTSHOW_BINARY, "--window", "--integer-scale", (dir.path / "SHOW.EXE").string(), "--trace", trace},
      DisplayEnv(display), output);
  ASSERT_GT(show, 0);
  struct Reaper {
    pid_t pid;
    ~Reaper() { testing::StopProcess(pid); }
  } reaper{show};

  unsigned long window = 0;
  ASSERT_TRUE(PollFor(kPatience, [&] {
    window = testing::FindWindowByTitle(x, "textshow - SHOW.EXE");
    return window != 0 || testing::WaitProcess(show, 0ms).has_value();
  }));
  ASSERT_NE(window, 0u) << testing::ReadText(output);
  testing::WindowGeometry g;
  ASSERT_TRUE(PollFor(kPatience, [&] { return testing::GetWindowGeometry(x, window, g); }));
  // On a 2048 x 1536 desktop --integer-scale opens the window at 2 x 3.
  ASSERT_EQ(g.width, 792 * 2);
  ASSERT_EQ(g.height, 440 * 3);

  // The blinking text shows in both of its phases while the show waits.
  RgbImage shot;
  for (bool textOn : {true, false}) {
    RgbImage picture = RasterizePicture(page1, BlinkPhase{textOn, true});
    int64_t bad = -1;
    PollFor(kPatience, [&] {
      bad = testing::Screenshot(x, window, shot) ? Mismatches(shot, picture, 2, 3) : -1;
      return bad == 0;
    });
    EXPECT_EQ(bad, 0) << "pixels of the first page that differ from the rasterizer's picture with blinking text "
                      << (textOn ? "on" : "off");
  }

  // A key ends the first SLEEP 0; the second page comes.
  std::string id = std::to_string(window);
  std::vector<std::string> env = DisplayEnv(display);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousemove", "--window", id, "100", "100"}, env), 0);
  ASSERT_EQ(testing::RunProcess({"xdotool", "windowfocus", id}, env), 0);
  ASSERT_EQ(testing::RunProcess({"xdotool", "key", "Right"}, env), 0);
  EXPECT_EQ(AwaitPicture(x, window, page2), 0) << "pixels of the second page that differ from the rasterizer's picture";

  // Closing the window ends the show as ESC does: status 0, no line after
  // the second wait.
  testing::SendCloseRequest(x, window);
  std::optional<int> status = testing::WaitProcess(show, kPatience);
  ASSERT_TRUE(status.has_value()) << "the show did not end when its window was closed";
  EXPECT_EQ(*status, 0) << testing::ReadText(output);
  std::string lines = testing::ReadText(trace);
  EXPECT_NE(lines.find("\"line\": 17,"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("not reached"), std::string::npos) << lines;
}

// A show playing in a window on the display, ended when the test ends.
struct WindowedShow {
  pid_t pid = -1;
  unsigned long window = 0;
  std::string output;  // the program's standard output and error
  std::string trace;
  std::string Id() const { return std::to_string(window); }
  WindowedShow() = default;
  WindowedShow(const WindowedShow&) = delete;
  WindowedShow& operator=(const WindowedShow&) = delete;
  ~WindowedShow() { testing::StopProcess(pid); }
};

// Plays dir/SHOW.EXE with --window --integer-scale (and the extra
// arguments) on the 2048 x 1536 display and waits for its window, which
// opens at 2 x 3 there.
void StartWindowedShow(testing::XClient& x, const testing::VirtualDisplay& display, const TempDir& dir,
                       WindowedShow& show, const std::vector<std::string>& extra = {}) {
  show.output = (dir.path / "window-run.txt").string();
  show.trace = (dir.path / "window-trace.jsonl").string();
  std::vector<std::string> argv = {TEXTSHOW_BINARY, "--window", "--integer-scale", (dir.path / "SHOW.EXE").string(),
                                   "--trace", show.trace};
  argv.insert(argv.end(), extra.begin(), extra.end());
  show.pid = testing::StartProcess(argv, DisplayEnv(display), show.output);
  ASSERT_GT(show.pid, 0);
  ASSERT_TRUE(PollFor(kPatience, [&] {
    show.window = testing::FindWindowByTitle(x, "textshow - SHOW.EXE");
    return show.window != 0 || testing::WaitProcess(show.pid, 0ms).has_value();
  }));
  ASSERT_NE(show.window, 0u) << testing::ReadText(show.output);
  testing::WindowGeometry g;
  ASSERT_TRUE(PollFor(kPatience, [&] { return testing::GetWindowGeometry(x, show.window, g); }));
  ASSERT_EQ(g.width, 792 * 2);
  ASSERT_EQ(g.height, 440 * 3);
}

// The frame of a page as WAIT shows it: the pointer at row 2, column 6.
Frame WithWaitPointer(Frame f) {
  f.mouseVisible = true;
  f.mouseX = 40;
  f.mouseY = 10;
  return f;
}

TEST_F(WindowOnXvfb, MouseButtonsPageTheShowWhileWaitShowsThePointer) {
  std::vector<std::string> env = DisplayEnv(display);
  // The server's pointer away from where the window opens: the first
  // picture has WAIT's pointer where WAIT puts it.
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousemove", "0", "0"}, env), 0);

  const std::string script = CrLf({
      ":ONE", "COLOR 15,1", "CLS", "AT 5,10", "PRINT \"page one\"", "WAIT",
      ":TWO", "COLOR 14,4", "CLS", "AT 8,20", "PRINT \"page two\"", "WAIT",
      ":THREE", "COLOR 0,7", "CLS", "AT 9,9", "PRINT \"page three\"", "WAIT",
  });
  TempDir dir;
  ShowRun one = RunShowIn(dir, script);
  ASSERT_EQ(one.status, 4) << one.err;
  ShowRun two = RunShowIn(dir, script, {"--keys", "MouseRight"});
  ASSERT_EQ(two.status, 4) << two.err;
  ShowRun back = RunShowIn(dir, script, {"--keys", "MouseRight,MouseLeft"});
  ASSERT_EQ(back.status, 4) << back.err;
  ASSERT_EQ(back.screenHex, one.screenHex) << "the left button pages back to the first page";
  const Frame page1 = WithWaitPointer(FrameFromDump(one)), page2 = WithWaitPointer(FrameFromDump(two));
  ASSERT_NE(page1.cells, page2.cells);

  WindowedShow show;
  ASSERT_NO_FATAL_FAILURE(StartWindowedShow(x, display, dir, show));
  Frame hidden = page1;
  hidden.mouseVisible = false;
  ASSERT_GT(Mismatches(RasterizePicture(hidden, {}), RasterizePicture(page1, {}), 1, 1), 0)
      << "the pointer changes the picture";
  EXPECT_EQ(AwaitPicture(x, show.window, page1), 0) << "the first page with WAIT's pointer";

  // The pointer into the window, over cell (column 61, row 21): it is drawn
  // there at once.
  testing::WindowGeometry g;
  ASSERT_TRUE(testing::GetWindowGeometry(x, show.window, g));
  int px = g.x + 2 * (36 + 60 * 9 + 4), py = g.y + 3 * (20 + 20 * 16 + 8);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousemove", std::to_string(px), std::to_string(py)}, env), 0);
  Frame moved = page1;
  moved.mouseX = 480;
  moved.mouseY = 160;
  EXPECT_EQ(AwaitPicture(x, show.window, moved), 0) << "the first page with the pointer moved";

  // The right button pages forward: the second page, and its WAIT puts
  // the pointer back at row 2, column 6.
  ASSERT_EQ(testing::RunProcess({"xdotool", "click", "3"}, env), 0);
  EXPECT_EQ(AwaitPicture(x, show.window, page2), 0) << "the second page after the right button";
  // The left button pages back.
  ASSERT_EQ(testing::RunProcess({"xdotool", "click", "1"}, env), 0);
  EXPECT_EQ(AwaitPicture(x, show.window, page1), 0) << "the first page after the left button";
  // A press held as long as a viewer's click is one page too, not one for
  // every time the show looks at the mouse while it is down.
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousedown", "3"}, env), 0);
  struct timespec held{0, 150 * 1000 * 1000};
  nanosleep(&held, nullptr);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mouseup", "3"}, env), 0);
  EXPECT_EQ(AwaitPicture(x, show.window, page2), 0) << "the second page after a held right button";

  ASSERT_EQ(testing::RunProcess({"xdotool", "windowfocus", show.Id()}, env), 0);
  ASSERT_EQ(testing::RunProcess({"xdotool", "key", "Escape"}, env), 0);
  std::optional<int> status = testing::WaitProcess(show.pid, kPatience);
  ASSERT_TRUE(status.has_value()) << "ESC did not end the show";
  EXPECT_EQ(*status, 0) << testing::ReadText(show.output);
  std::string lines = testing::ReadText(show.trace);
  EXPECT_NE(lines.find("page two"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("page three"), std::string::npos) << "a click paged more than once: " << lines;
}

// The page a headless run of the lines leaves at their end (a last
// SLEEP 0 keeps it): what the window shows when the show reaches the
// line after them.
Frame PageAfter(const TempDir& dir, std::vector<std::string> lines) {
  lines.push_back("SLEEP 0");
  ShowRun run = RunShowIn(dir, CrLf(lines));
  EXPECT_EQ(run.status, 4) << run.err;
  return FrameFromDump(run);
}

TEST_F(WindowOnXvfb, RunAsksInTheWindowAndOnlyTheLettersAnswer) {
  std::vector<std::string> env = DisplayEnv(display);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousemove", "0", "0"}, env), 0);

  // Lines are folded to capitals outside quotes, as every line is.
  const std::vector<std::string> before = {"COLOR 15,1", "CLS", "BORDER 3", "AT 3,3", "PRINT \"run test\""};
  std::vector<std::string> lines = before;
  for (const char* l : {"RUN \"echo\" A >> log.txt", "RUN \"echo\" A >> log.txt", "RUN \"sleep\" 1",
                        "RUN \"echo\" B >> log.txt", "RUN \"echo\" C >> log.txt", "AT 5,10",
                        "PRINT \"after run\"", "SLEEP 0"})
    lines.push_back(l);
  TempDir dir;
  const Frame page = PageAfter(dir, before);
  const Frame end = PageAfter(dir, std::vector<std::string>(lines.begin(), lines.end() - 1));
  RunShowIn(dir, CrLf(lines));  // writes the carrier
  std::filesystem::remove(dir.path / "LOG.TXT");

  WindowedShow show;
  ASSERT_NO_FATAL_FAILURE(StartWindowedShow(x, display, dir, show));
  ASSERT_EQ(testing::RunProcess({"xdotool", "windowfocus", show.Id()}, env), 0);
  struct Step {
    std::string command;  // as RUN hands it over: the rest of the line
    std::vector<std::string> keys;
  };
  // "always" for A: its second line runs without a question. The second r
  // for sleep comes while the command runs, before the next question,
  // which it must not answer.
  const Step steps[] = {
      {" \"echo\" A >> LOG.TXT", {"Return", "space", "Right", "a"}},
      {" \"sleep\" 1", {"r", "r"}},
      {" \"echo\" B >> LOG.TXT", {"Return", "space", "s"}},
      {" \"echo\" C >> LOG.TXT", {"R"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    EXPECT_EQ(AwaitPicture(x, show.window, RunQuestionFrame(page, step.command)), 0)
        << "the question over the page " << testing::ReadText(show.output);
    std::vector<std::string> argv = {"xdotool", "key"};
    argv.insert(argv.end(), step.keys.begin(), step.keys.end());
    ASSERT_EQ(testing::RunProcess(argv, env), 0);
  }
  EXPECT_EQ(AwaitPicture(x, show.window, end), 0) << "the page after the commands, without the question";
  ASSERT_EQ(testing::RunProcess({"xdotool", "key", "Escape"}, env), 0);
  std::optional<int> status = testing::WaitProcess(show.pid, kPatience);
  ASSERT_TRUE(status.has_value()) << "ESC did not end the show";
  EXPECT_EQ(*status, 0) << testing::ReadText(show.output);
  EXPECT_EQ(testing::ReadText(dir.path / "LOG.TXT"), "A\nA\nC\n");
}

TEST_F(WindowOnXvfb, ClosingTheWindowAtTheRunQuestionSkipsAndEndsTheShow) {
  std::vector<std::string> env = DisplayEnv(display);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousemove", "0", "0"}, env), 0);

  const std::vector<std::string> before = {"COLOR 14,4", "CLS", "AT 10,20", "PRINT \"close test\""};
  std::vector<std::string> lines = before;
  // The close reaches the show as ESC, which the line loop finds before
  // the next line: the show ends there, as when the window is closed while
  // the show draws.
  for (const char* l : {"RUN \"touch\" made.txt", "AT 12,20", "PRINT \"not reached\"", "WAIT", "SLEEP 0"})
    lines.push_back(l);
  TempDir dir;
  const Frame page = PageAfter(dir, before);
  RunShowIn(dir, CrLf(lines));

  WindowedShow show;
  ASSERT_NO_FATAL_FAILURE(StartWindowedShow(x, display, dir, show));
  EXPECT_EQ(AwaitPicture(x, show.window, RunQuestionFrame(page, " \"touch\" MADE.TXT")), 0)
      << testing::ReadText(show.output);
  testing::SendCloseRequest(x, show.window);
  std::optional<int> status = testing::WaitProcess(show.pid, kPatience);
  ASSERT_TRUE(status.has_value()) << "the show did not end when its window was closed";
  EXPECT_EQ(*status, 0) << testing::ReadText(show.output);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "MADE.TXT"));
  std::string trace = testing::ReadText(show.trace);
  EXPECT_NE(trace.find("\"line\": 5,"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("\"line\": 6,"), std::string::npos) << trace;
}

// Collects the frontend's input events while the window keeps drawing.
struct EventLog {
  std::vector<InputEvent> events;
  void Pump(WindowState& w) {
    WaitOutcome out = WindowWait(w, WindowNow(w) + 10 * 1000 * 1000);
    events.insert(events.end(), out.events.begin(), out.events.end());
  }
  std::vector<InputEvent> Of(InputKind kind) const {
    std::vector<InputEvent> r;
    for (const InputEvent& e : events)
      if (e.kind == kind) r.push_back(e);
    return r;
  }
};

TEST_F(WindowOnXvfb, FrontendMapsMouseKeysAndCloseToPcInput) {
  UseInThisProcess();
  // The server's pointer away from where the window opens, so that only
  // the moves below reach it.
  std::vector<std::string> env = DisplayEnv(display);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousemove", "0", "0"}, env), 0);

  WindowState w;
  WindowOptions options;
  options.integerScale = true;
  options.title = "textshow frontend test";
  std::string error;
  ASSERT_TRUE(WindowOpen(w, options, error)) << error;
  struct Closer {
    WindowState& w;
    ~Closer() { WindowClose(w); }
  } closer{w};

  // A frame with everything the picture can show: a border colour, line
  // drawing, blinking text, the cursor and the mouse pointer.
  Frame f;
  for (int i = 0; i < kFrameCells; ++i)
    f.cells[static_cast<size_t>(i)] = static_cast<uint16_t>((i % 256) | ((i / 80 % 16) << 12 | (i % 16) << 8));
  for (int c = 0; c < 40; ++c) f.cells[static_cast<size_t>(20 * 80 + c)] = 0x1EC4;
  f.border = 3;
  f.cursorVisible = true;
  f.cursorRow = 12;
  f.cursorColumn = 40;
  f.mouseVisible = true;
  f.mouseX = 10 * 8;
  f.mouseY = 5 * 8;
  WindowPresent(w, f);

  unsigned long window = 0;
  ASSERT_TRUE(PollFor(kPatience, [&] {
    window = testing::FindWindowByTitle(x, options.title);
    return window != 0;
  }));
  testing::WindowGeometry g;
  ASSERT_TRUE(PollFor(kPatience, [&] { return testing::GetWindowGeometry(x, window, g); }));
  ASSERT_EQ(g.width, 1584);
  ASSERT_EQ(g.height, 1320);

  // The picture in every combination of the two blink phases, as the
  // window redraws it while it waits.
  EventLog log;
  RgbImage shot;
  int64_t bad = -1;
  for (bool textOn : {true, false}) {
    for (bool cursorOn : {true, false}) {
      RgbImage picture = RasterizePicture(f, BlinkPhase{textOn, cursorOn});
      PollFor(kPatience, [&] {
        log.Pump(w);
        bad = testing::Screenshot(x, window, shot) ? Mismatches(shot, picture, 2, 3) : -1;
        return bad == 0;
      });
      EXPECT_EQ(bad, 0) << "pixels that differ from the rasterizer's picture with text " << textOn << ", cursor "
                        << cursorOn;
    }
  }

  // The pointer to the middle of cell (column 31, row 11): mouse units
  // 240, 80, through the 2 x 3 scaling and the margin.
  int px = g.x + 2 * (36 + 30 * 9 + 4), py = g.y + 3 * (20 + 10 * 16 + 8);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousemove", std::to_string(px), std::to_string(py)}, env), 0);
  ASSERT_TRUE(PollFor(kPatience, [&] {
    log.Pump(w);
    auto moves = log.Of(InputKind::MouseMove);
    return !moves.empty() && moves.back().x == 240 && moves.back().y == 80;
  })) << "no move to 240, 80";
  // The pointer is drawn at once in its new cell.
  Frame moved = f;
  moved.mouseX = 240;
  moved.mouseY = 80;
  PollFor(kPatience, [&] {
    log.Pump(w);
    bad = testing::Screenshot(x, window, shot) ? BestMismatches(shot, moved, 2, 3) : -1;
    return bad == 0;
  });
  EXPECT_EQ(bad, 0) << "pixels that differ with the pointer in its new cell";

  // A click of the left button, then the right one, then the middle one
  // held for a while: each press is one click, whatever its length.
  ASSERT_EQ(testing::RunProcess({"xdotool", "click", "1"}, env), 0);
  ASSERT_EQ(testing::RunProcess({"xdotool", "click", "3"}, env), 0);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousedown", "2"}, env), 0);
  for (int i = 0; i < 5; ++i) log.Pump(w);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mouseup", "2"}, env), 0);
  ASSERT_TRUE(PollFor(kPatience, [&] {
    log.Pump(w);
    return log.Of(InputKind::MouseClick).size() >= 3 && w.buttons == 0;
  }));
  std::vector<uint8_t> buttons;
  for (const InputEvent& e : log.Of(InputKind::MouseClick)) buttons.push_back(e.buttons);
  EXPECT_EQ(buttons, (std::vector<uint8_t>{1, 2, 4}));
  EXPECT_TRUE(log.Of(InputKind::MouseButtons).empty()) << "no button is reported as held";

  // Keys, in PC codes; Alt+Enter switches to full screen and reaches no one.
  ASSERT_EQ(testing::RunProcess({"xdotool", "windowfocus", std::to_string(window)}, env), 0);
  ASSERT_EQ(testing::RunProcess({"xdotool", "key", "Right", "a", "space", "F1", "Escape", "shift+Tab", "ctrl+c",
                                 "alt+Return", "Return", "BackSpace", "KP_Enter", "Prior", "Next", "Home", "F10"},
                                env),
            0);
  struct Want {
    uint8_t ascii, scan;
  };
  const std::vector<Want> want = {{0, 77}, {'a', 0},  {32, 0x39}, {0, 59}, {27, 1},  {0, 15},  {3, 0x2E},
                                  {13, 0x1C}, {8, 0x0E}, {13, 0x1C}, {0, 73}, {0, 81}, {0, 71}, {0, 68}};
  ASSERT_TRUE(PollFor(kPatience, [&] {
    log.Pump(w);
    return log.Of(InputKind::Key).size() >= want.size();
  })) << log.Of(InputKind::Key).size() << " keys arrived";
  std::vector<InputEvent> keys = log.Of(InputKind::Key);
  ASSERT_EQ(keys.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(keys[i].ascii, want[i].ascii) << "key " << i;
    EXPECT_EQ(keys[i].scan, want[i].scan) << "key " << i;
  }
  // No window manager runs on this display: Alt+Enter made the window
  // cover it by itself.
  EXPECT_TRUE(w.fullscreen);
  EXPECT_TRUE(w.fullscreenByHand);
  testing::WindowGeometry full;
  EXPECT_TRUE(PollFor(kPatience, [&] {
    log.Pump(w);
    return testing::GetWindowGeometry(x, window, full) && full.width == 2048 && full.height == 1536;
  })) << full.width << " x " << full.height;

  // The window's close button, as a window manager reports it.
  testing::SendCloseRequest(x, window);
  EXPECT_TRUE(PollFor(kPatience, [&] {
    log.Pump(w);
    return !log.Of(InputKind::Close).empty();
  }));
}

TEST_F(WindowOnXvfb, SmoothScalingKeepsTheCellsAndFourToThree) {
  UseInThisProcess();
  WindowState w;
  WindowOptions options;
  options.title = "textshow smooth test";
  std::string error;
  ASSERT_TRUE(WindowOpen(w, options, error)) << error;
  struct Closer {
    WindowState& w;
    ~Closer() { WindowClose(w); }
  } closer{w};
  // Every cell a full block in its own colour, so that the middle of each
  // cell has one colour however the picture is filtered.
  Frame f;
  for (int i = 0; i < kFrameCells; ++i)
    f.cells[static_cast<size_t>(i)] = static_cast<uint16_t>(0xDB | ((i % 80 + i / 80) % 16) << 8);
  f.border = 5;
  WindowPresent(w, f);
  // A window wider than 4:3: black pillars left and right.
  SDL_SetWindowSize(w.window, 1600, 1080);

  unsigned long window = 0;
  testing::WindowGeometry g;
  EventLog log;
  ASSERT_TRUE(PollFor(kPatience, [&] {
    log.Pump(w);
    window = testing::FindWindowByTitle(x, options.title);
    return window != 0 && testing::GetWindowGeometry(x, window, g) && g.width == 1600 && g.height == 1080;
  }));
  const PictureLayout layout = LayoutPicture(1600, 1080, false);
  ASSERT_EQ(layout.width, 1440);
  ASSERT_EQ(layout.height, 1080);
  ASSERT_EQ(layout.x, 80);
  // What the screenshot must show at a point of the picture (in picture
  // pixels, 792 x 440).
  auto at = [&](const RgbImage& shot, double px, double py) {
    return shot.Pixel(layout.x + static_cast<int>(px * layout.width / kPictureWidth),
                      layout.y + static_cast<int>(py * layout.height / kPictureHeight));
  };
  RgbImage shot;
  std::string wrong;
  PollFor(kPatience, [&] {
    log.Pump(w);
    if (!testing::Screenshot(x, window, shot) || shot.width != 1600 || shot.height != 1080) {
      wrong = "no screenshot";
      return false;
    }
    wrong.clear();
    for (int y : {0, 540, 1079})
      for (int px : {0, 79, 1520, 1599})
        if (shot.Pixel(px, y) != 0) wrong += "pillar pixel " + std::to_string(px) + "," + std::to_string(y) + "; ";
    for (auto [px, py] : {std::pair{18.0, 10.0}, std::pair{396.0, 430.0}, std::pair{780.0, 220.0}})
      if (at(shot, px, py) != VgaColor(5)) wrong += "margin at " + std::to_string(px) + "; ";
    for (int row = 0; row < kFrameRows; ++row)
      for (int column = 0; column < kFrameColumns; ++column)
        if (at(shot, 36 + column * 9 + 4.5, 20 + row * 16 + 8) != VgaColor((column + row) % 16))
          wrong += "cell " + std::to_string(column) + "," + std::to_string(row) + "; ";
    return wrong.empty();
  });
  EXPECT_EQ(wrong, "");
}

// The window ended by a signal ends as that signal, as the terminal does,
// with the trace and the WAV file complete.
TEST_F(WindowOnXvfb, SignalEndsTheWindowAsThatSignalWithItsFilesComplete) {
  struct Case {
    const char* name;
    int signal;
  };
  const Case cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(Open(2048, 1536)) << c.name;  // a server of its own for each case
    TempDir dir;
    std::string script = CrLf({"AT 5,10", "PRINT \"waiting\"", "SOUND 5", "SLEEP 0"});
    RunShowIn(dir, script);  // writes dir/SHOW.EXE
    std::string wav = (dir.path / "out.wav").string();
    WindowedShow show;
    StartWindowedShow(x, display, dir, show, {"--wav", wav});
    // The trace is written line by line: the SOUND is over, the SLEEP waits.
    ASSERT_TRUE(PollFor(kPatience, [&] { return testing::ReadText(show.trace).find("SLEEP 0") != std::string::npos; }))
        << c.name;
    kill(show.pid, c.signal);
    std::optional<int> ended = testing::WaitEndingSignal(show.pid, kPatience);
    ASSERT_TRUE(ended.has_value()) << c.name << ": the show did not end";
    show.pid = -1;
    EXPECT_EQ(*ended, c.signal) << c.name << ": " << testing::ReadText(show.output);
    std::string trace = testing::ReadText(show.trace);
    EXPECT_NE(trace.find("\"line\": 4, \"text\": \"SLEEP 0\"}\n"), std::string::npos) << c.name << trace;
    // The WAV file holds the audio of every moment the trace says the show
    // passed through: from its first line (the audio starts before it) to
    // the SLEEP, which the signal came after.
    std::vector<int16_t> samples = testing::ReadWavSamples(wav);
    std::vector<testing::TraceLine> lines = testing::TraceLines(trace);
    ASSERT_EQ(lines.size(), 4u) << c.name << trace;
    int64_t shown = testing::SampleOfNs(lines[3].ns) - testing::SampleOfNs(lines[0].ns);
    EXPECT_GE(static_cast<int64_t>(samples.size()), shown - 1) << c.name << trace;
    // And the SOUND's tones (effect 10: seven of a tick each, one after the
    // other), whole: the file goes on in silence after them. (Each end
    // comes at a wake-up on the real clock, so their length is only near
    // seven ticks on a loaded machine.)
    std::vector<testing::Stretch> tones = testing::SoundingStretches(samples);
    ASSERT_EQ(tones.size(), 1u) << c.name;
    EXPECT_GE(tones[0].Length(), testing::SampleOfTicks(6)) << c.name;
    EXPECT_LE(tones[0].Length(), testing::SampleOfTicks(8)) << c.name;
    EXPECT_LT(tones[0].end, static_cast<int64_t>(samples.size())) << c.name;
  }
}

// The window's title names the page shown by its label.
TEST_F(WindowOnXvfb, TitleFollowsThePageLabel) {
  ASSERT_NO_FATAL_FAILURE(Open(1024, 768));
  TempDir dir;
  std::string script = CrLf({"CLS", ":PAGE ONE", "WAIT", ":PAGE TWO", "WAIT"});
  std::vector<uint8_t> bytes(script.begin(), script.end());
  std::vector<uint8_t> carrier = PackCarrier(bytes);
  testing::WriteBytes(dir.path / "SHOW.EXE", std::string(carrier.begin(), carrier.end()));
  pid_t show = testing::StartProcess({TEXTSHOW_BINARY, "--window", (dir.path / "SHOW.EXE").string()},
                                     DisplayEnv(display));
  ASSERT_GT(show, 0);
  struct Reaper {
    pid_t pid;
    ~Reaper() { testing::StopProcess(pid); }
  } reaper{show};
  unsigned long window = 0;
  ASSERT_TRUE(PollFor(kPatience, [&] {
    window = testing::FindWindowByTitle(x, "textshow - SHOW.EXE - :PAGE ONE");
    return window != 0;
  }));
  std::vector<std::string> env = DisplayEnv(display);
  std::string id = std::to_string(window);
  ASSERT_EQ(testing::RunProcess({"xdotool", "mousemove", "--window", id, "100", "100"}, env), 0);
  ASSERT_EQ(testing::RunProcess({"xdotool", "windowfocus", id}, env), 0);
  ASSERT_EQ(testing::RunProcess({"xdotool", "key", "Right"}, env), 0);
  EXPECT_TRUE(PollFor(kPatience, [&] { return testing::FindWindowByTitle(x, "textshow - SHOW.EXE - :PAGE TWO") != 0; }));
}

// Pixels of the screenshot that differ from the picture drawn at the
// layout's whole factors and place, with black around it.
int64_t MismatchesInLayout(const RgbImage& shot, const RgbImage& picture, const PictureLayout& l) {
  int64_t bad = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      bool inside = x >= l.x && x < l.x + l.width && y >= l.y && y < l.y + l.height;
      uint32_t want = inside ? picture.Pixel((x - l.x) / l.scaleX, (y - l.y) / l.scaleY) : 0;
      if (shot.Pixel(x, y) != want) ++bad;
    }
  return bad;
}

// Alt+Enter fills the display and Alt+Enter again gives the window its
// size back, with the picture laid out for the size the window really has
// each time (and on the pages after): under a window manager (evilwm),
// which carries SDL's full screen out, and on a bare X server, where the
// window covers the display by itself.
TEST_F(WindowOnXvfb, FullScreenAndBackFollowTheWindowsRealSize) {
  ASSERT_TRUE(testing::ProgramOnPath("evilwm")) << "evilwm is missing: run scripts/setup.sh";
  const std::string script = CrLf({"COLOR 14,1", "CLS", "BOX 3,5,12,40,1,30", "AT 5,8", "PRINT \"full screen\"",
                                   "SLEEP 0", "COLOR 15,2", "CLS", "AT 10,30", "PRINT \"second page\"", "SLEEP 0"});
  TempDir dir;
  ShowRun first = RunShowIn(dir, script);
  ShowRun second = RunShowIn(dir, script, {"--keys", "Right"});
  ASSERT_EQ(first.status, 4) << first.err;
  ASSERT_EQ(second.status, 4) << second.err;
  const Frame page1 = FrameFromDump(first), page2 = FrameFromDump(second);
  const PictureLayout full = LayoutPicture(2048, 1536, true);
  for (bool manager : {false, true}) {
    SCOPED_TRACE(manager ? "under evilwm" : "without a window manager");
    ASSERT_NO_FATAL_FAILURE(Open(2048, 1536));  // a server of its own for each case
    pid_t wm = -1;
    if (manager) {
      wm = testing::StartProcess({"evilwm"}, {"DISPLAY=" + display.name});
      ASSERT_GT(wm, 0);
      ASSERT_TRUE(PollFor(kPatience, [&] { return testing::WindowManagerRuns(x); })) << "evilwm did not start";
    }
    struct WmReaper {
      pid_t pid;
      ~WmReaper() {
        if (pid > 0) testing::StopProcess(pid);
      }
    } wmReaper{wm};
    WindowedShow show;
    StartWindowedShow(x, display, dir, show);
    if (HasFatalFailure()) return;
    std::vector<std::string> env = DisplayEnv(display);
    EXPECT_EQ(AwaitPicture(x, show.window, page1), 0) << "the first page in the window";
    ASSERT_EQ(testing::RunProcess({"xdotool", "windowfocus", show.Id()}, env), 0);

    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE("Alt+Enter, round " + std::to_string(round));
      ASSERT_EQ(testing::RunProcess({"xdotool", "key", "alt+Return"}, env), 0);
      testing::WindowGeometry g;
      EXPECT_TRUE(PollFor(kPatience, [&] {
        return testing::GetWindowGeometry(x, show.window, g) && g.x == 0 && g.y == 0 && g.width == 2048 &&
               g.height == 1536;
      })) << "the window at " << g.x << "," << g.y << ", " << g.width << " x " << g.height;
      RgbImage shot;
      int64_t bad = -1;
      PollFor(kPatience, [&] {
        bad = testing::Screenshot(x, show.window, shot) && shot.width == 2048
                  ? MismatchesInLayout(shot, RasterizePicture(page1, BlinkPhase{true, true}), full)
                  : -1;
        return bad == 0;
      });
      EXPECT_EQ(bad, 0) << "pixels of the full screen that differ from the picture laid out for it";

      ASSERT_EQ(testing::RunProcess({"xdotool", "key", "alt+Return"}, env), 0);
      EXPECT_TRUE(PollFor(kPatience, [&] {
        return testing::GetWindowGeometry(x, show.window, g) && g.width == 792 * 2 && g.height == 440 * 3;
      })) << "the window is " << g.width << " x " << g.height << " after full screen";
      EXPECT_EQ(AwaitPicture(x, show.window, page1), 0) << "the first page back in the window";
    }
    ASSERT_EQ(testing::RunProcess({"xdotool", "key", "Right"}, env), 0);
    EXPECT_EQ(AwaitPicture(x, show.window, page2), 0) << "the page after, in the window";
    testing::SendCloseRequest(x, show.window);
    EXPECT_TRUE(testing::WaitProcess(show.pid, kPatience).has_value());
  }
}

// --watch in the window: a carrier replaced by rename (as pack writes it)
// plays again in the same window, pixel for pixel as a headless run of the
// new show ends; Esc ends it.
TEST_F(WindowOnXvfb, WatchPlaysTheNewShowInTheSameWindow) {
  auto script = [](const char* text) {
    return CrLf({"COLOR 15,1", "CLS", "AT 5,10", std::string("PRINT \"") + text + "\"", "PAUSE"});
  };
  TempDir dir, next;
  ShowRun one = RunShowIn(dir, script("the first show"), {"--no-mouse"});
  ASSERT_EQ(one.status, 4) << one.err;
  ShowRun two = RunShowIn(next, script("the second show"), {"--no-mouse"});
  ASSERT_EQ(two.status, 4) << two.err;
  const Frame page1 = FrameFromDump(one), page2 = FrameFromDump(two);
  ASSERT_NE(page1.cells, page2.cells);

  WindowedShow show;
  ASSERT_NO_FATAL_FAILURE(StartWindowedShow(x, display, dir, show, {"--no-mouse", "--watch"}));
  EXPECT_EQ(AwaitPicture(x, show.window, page1), 0) << "the first show";
  std::filesystem::copy_file(next.path / "SHOW.EXE", dir.path / "SHOW.NEW");
  std::filesystem::rename(dir.path / "SHOW.NEW", dir.path / "SHOW.EXE");
  EXPECT_EQ(AwaitPicture(x, show.window, page2), 0) << "the second show, after the carrier was replaced";
  EXPECT_EQ(testing::FindWindowByTitle(x, "textshow - SHOW.EXE"), show.window) << "a new window opened";

  ASSERT_EQ(testing::RunProcess({"xdotool", "windowfocus", show.Id()}, DisplayEnv(display)), 0);
  ASSERT_EQ(testing::RunProcess({"xdotool", "key", "Escape"}, DisplayEnv(display)), 0);
  std::optional<int> status = testing::WaitProcess(show.pid, kPatience);
  ASSERT_TRUE(status.has_value()) << "ESC did not end the show";
  EXPECT_EQ(*status, 0) << testing::ReadText(show.output);
}

}  // namespace
}  // namespace textshow
