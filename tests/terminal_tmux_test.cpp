// The terminal frontend in a real terminal: textshow runs in a detached
// tmux session (private socket), and the tests read the pane with
// capture-pane and tmux's own flags (alternate screen, cursor, mouse
// modes). Every wait polls the pane until the expected state shows, with a
// generous limit; nothing is timed.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "authoring/carrier.h"
#include "base/cp437.h"
#include "screen_fixtures.h"
#include "audio_support.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::Shell;
using testing::TempDir;
using testing::WriteBytes;
using testing::ScreenFileBytes;

constexpr auto kPatience = std::chrono::seconds(15);

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}


bool HaveTmux() {
  bool ok = false;
  Shell("tmux -V", &ok);
  return ok;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// One tmux server on a private socket, with a session that runs textshow
// through a small script: it prints a line before the show, runs textshow
// (its pid written to a file), prints the exit status afterwards and
// stays (a dead pane would not keep its screen).
struct TmuxShow {
  TempDir dir;
  std::string socket;
  std::string session = "show";

  TmuxShow() { socket = (dir.path / "tmux.sock").string(); }
  ~TmuxShow() { Tmux("kill-server"); }

  std::string Tmux(const std::string& args, bool* ok = nullptr) {
    return Shell("tmux -S " + Quote(socket) + " " + args, ok);
  }

  // Packs the script as SHOW.EXE and starts it in a width x height pane.
  // With carrier false, textshow gets the arguments alone (textshow demo).
  void Start(const std::string& script, const std::vector<std::string>& args = {}, const std::string& env = "",
             int width = 100, int height = 30, bool carrier = true) {
    std::vector<uint8_t> bytes(script.begin(), script.end());
    std::vector<uint8_t> packed = PackCarrier(bytes);
    WriteBytes(dir.path / "SHOW.EXE", std::string(packed.begin(), packed.end()));
    std::string command = Quote(TEXTSHOW_BINARY);
    for (const std::string& a : args) command += " " + Quote(a);
    if (carrier) command += " SHOW.EXE";
    // The script itself outlives Ctrl+C and Ctrl+Z, which reach every
    // process of the pane; textshow gets them as usual.
    std::string runner = "ulimit -c 0\n"
                         "trap : INT TSTP\n"
                         "cd " + Quote(dir.path.string()) + "\n"
                         "unset COLORTERM\n" +
                         env + "\n"
                         "echo before-show\n"
                         "sh -c 'echo $$ > textshow.pid; exec \"$@\"' sh " + command + "\n"
                         "echo \"textshow-status=$?\"\n"
                         "exec sleep 600\n";
    WriteBytes(dir.path / "run.sh", runner);
    WriteBytes(dir.path / "tmux.conf",
               "set -g status off\nset -g default-terminal tmux-256color\n");
    bool ok = false;
    Tmux("-f " + Quote((dir.path / "tmux.conf").string()) + " new-session -d -s " + session + " -x " +
             std::to_string(width) + " -y " + std::to_string(height) + " " +
             Quote("sh " + Quote((dir.path / "run.sh").string())),
         &ok);
    ASSERT_TRUE(ok) << "tmux new-session failed";
  }

  std::string Capture(bool escapes = false) {
    return Tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") + "-t " + session);
  }
  std::string Flags() { return Tmux("display -p -t " + session + " '#{alternate_on} #{cursor_flag} #{mouse_any_flag}'"); }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::string text = Capture();
    size_t start = 0;
    while (start <= text.size()) {
      size_t nl = text.find('\n', start);
      if (nl == std::string::npos) nl = text.size();
      lines.push_back(text.substr(start, nl - start));
      start = nl + 1;
    }
    return lines;
  }
  // The text at a 0-based pane row and column.
  std::string TextAt(int row, int column, size_t count) {
    std::vector<std::string> lines = Lines();
    if (row >= static_cast<int>(lines.size()) || column >= static_cast<int>(lines[row].size())) return "";
    return lines[static_cast<size_t>(row)].substr(static_cast<size_t>(column), count);
  }
  void Keys(const std::string& keys) { Tmux("send-keys -t " + session + " " + keys); }
  // Sends bytes as they are (the terminal's own reports, such as mouse).
  void Bytes(const std::string& bytes) {
    std::string hex;
    char buf[4];
    for (unsigned char c : bytes) {
      std::snprintf(buf, sizeof buf, "%02x", c);
      hex += " ";
      hex += buf;
    }
    Tmux("send-keys -t " + session + " -H" + hex);
  }
  int Pid() {
    std::string text = Shell("cat " + Quote((dir.path / "textshow.pid").string()));
    return text.empty() ? -1 : std::stoi(text);
  }

  // Polls until the condition holds; false after the limit.
  bool WaitFor(const std::function<bool()>& condition) {
    auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    return condition();
  }
  bool WaitForText(const std::string& text) {
    return WaitFor([&] { return Capture().find(text) != std::string::npos; });
  }
  bool WaitForTextAt(int row, int column, const std::string& text) {
    return WaitFor([&] { return TextAt(row, column, text.size()) == text; });
  }
  // Waits for the end of textshow; its exit status (-1: it did not end).
  int WaitForExit() {
    int status = -1;
    WaitFor([&] {
      std::string text = Capture();
      size_t at = text.find("textshow-status=");
      if (at == std::string::npos) return false;
      status = std::atoi(text.c_str() + at + 16);
      return true;
    });
    return status;
  }
  // After textshow ended: the alternate screen left, the cursor shown, the
  // mouse modes off, and the shell's screen from before the show back.
  void ExpectRestored() {
    EXPECT_EQ(Flags(), "0 1 0\n");
    EXPECT_NE(Capture().find("before-show"), std::string::npos) << Capture();
  }
};

const std::string kPagedShow = CrLf({
    "COLOR 14,1", "CLS", "AT 5,10", "PRINT \"page one\"", "SLEEP 0",
    "AT 6,10", "PRINT \"page two\"", "SLEEP 0",
    "AT 7,10", "PRINT \"page three\"", "SLEEP 0",
});

// In a 100 x 30 pane the page stands at rows 3-27, columns 11-90 (1-based):
// page row r, column c is pane line r + 1, column c + 9 (0-based).
constexpr int kTop = 2;
constexpr int kLeft = 10;

TEST(TerminalTmux, PlaysPagesAndGivesTheTerminalBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxShow t;
  t.Start(kPagedShow, {"--dump-text", "last.txt"});
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page one")) << t.Capture();
  EXPECT_EQ(t.Flags(), "1 0 1\n");  // alternate screen, cursor hidden, mouse reports on
  // The margin and the page's own blanks are blank.
  EXPECT_EQ(t.TextAt(kTop + 4, 0, 19), std::string(19, ' '));

  // Mouse reports are not keys: a click with both buttons and some motion,
  // then a key, show page two and no more.
  t.Bytes("\x1b[<0;40;10M\x1b[<0;40;10m\x1b[<35;41;11M\x1b[<2;41;11M\x1b[<2;41;11m");
  t.Keys("x");
  ASSERT_TRUE(t.WaitForTextAt(kTop + 5, kLeft + 9, "page two")) << t.Capture();
  t.Keys("Escape");
  EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
  t.ExpectRestored();
  std::string last = Shell("cat " + Quote((t.dir.path / "last.txt").string()));
  EXPECT_NE(last.find("page two"), std::string::npos) << last;
  EXPECT_EQ(last.find("page three"), std::string::npos) << last;
}

// Two pages that differ in every cell, rows striped in colours: letters,
// and the code page's box and block glyphs (three bytes each in UTF-8).
std::vector<Cell> StripedPage(bool blocks) {
  std::vector<Cell> cells;
  for (int i = 0; i < kScreenCells; ++i) {
    int row = i / 80, column = i % 80;
    int ch = blocks ? 0xB0 + (row * 3 + column) % 48 : 'A' + (row + column) % 26;
    int attr = blocks ? (row % 3 == 0 ? 0x4E : row % 3 == 1 ? 0x70 : 0x3C) : (row % 2 == 0 ? 0x1E : 0x2F);
    cells.push_back(static_cast<Cell>(ch | (attr << 8)));
  }
  return cells;
}

// The pane lines that show a page at kTop, kLeft, in UTF-8.
std::vector<std::string> PaneLinesOf(const std::vector<Cell>& page);

// Effects that uncover the page a column or a scattered cell at a time (the
// renderer's line feeds, backspaces and short moves), and the slides and
// pushes up and down (the renderer's scrolled bands), end on exactly the
// page in a real terminal.
TEST(TerminalTmux, EffectsEndOnThePage) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxShow t;
  WriteBytes(t.dir.path / "A.SCR", ScreenFileBytes(StripedPage(false)));
  WriteBytes(t.dir.path / "B.SCR", ScreenFileBytes(StripedPage(true)));
  struct Case {
    const char* load;
    bool blocks;
  };
  const Case cases[] = {{"LOAD A.SCR 7", false},  {"LOAD B.SCR 13", true}, {"LOAD A.SCR 6", false},
                        {"LOAD B.SCR 23", true},  {"LOAD A.SCR 4", false}, {"LOAD B.SCR 5", true},
                        {"LOAD A.SCR 34", false}, {"LOAD B.SCR 35", true}};
  // Each page stays two seconds: time enough to see it, with no key to
  // race the show's own handling of the keyboard.
  std::vector<std::string> script = {"FXDELAY 0"};
  for (const Case& c : cases) {
    script.push_back(c.load);
    script.push_back("SLEEP 2");
  }
  t.Start(CrLf(script));
  for (const Case& c : cases) {
    std::vector<std::string> want = PaneLinesOf(StripedPage(c.blocks));
    auto shows = [&] {
      std::vector<std::string> lines = t.Lines();
      for (size_t r = 0; r < want.size(); ++r)
        if (kTop + r >= lines.size() || lines[kTop + r] != want[r]) return false;
      return true;
    };
    EXPECT_TRUE(t.WaitFor(shows)) << c.load << "\n" << t.Capture();
  }
  EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

std::vector<std::string> PaneLinesOf(const std::vector<Cell>& page) {
  std::vector<std::string> lines;
  for (int row = 0; row < 25; ++row) {
    std::string line(kLeft, ' ');
    for (int column = 0; column < 80; ++column)
      AppendUtf8(line, Cp437ToUnicode(static_cast<uint8_t>(page[static_cast<size_t>(row * 80 + column)] & 0xFF)));
    lines.push_back(line);
  }
  return lines;
}

// The colours of one pane cell in `capture-pane -e` output, as the SGR
// parameters that set them ("38;2;r;g;b", "48;5;n", "93", ...; "" for the
// default): the line's escapes are followed up to the 0-based column.
struct PaneColours {
  std::string fg;
  std::string bg;
  bool found = false;
};

PaneColours ColoursAt(const std::string& capture, int row, int column) {
  PaneColours c;
  size_t start = 0;
  for (int r = 0; r < row; ++r) {
    start = capture.find('\n', start);
    if (start == std::string::npos) return c;
    ++start;
  }
  size_t end = capture.find('\n', start);
  if (end == std::string::npos) end = capture.size();
  int col = 0;
  for (size_t i = start; i < end;) {
    unsigned char ch = static_cast<unsigned char>(capture[i]);
    if (ch == 0x1b && i + 1 < end && capture[i + 1] == '[') {
      size_t m = i + 2;
      while (m < end && !(capture[m] >= 0x40 && capture[m] <= 0x7e)) ++m;
      if (m < end && capture[m] == 'm') {
        std::vector<std::string> params;
        std::string body = capture.substr(i + 2, m - i - 2), part;
        for (char b : body + ";") {
          if (b == ';') {
            params.push_back(part.empty() ? "0" : part);
            part.clear();
          } else {
            part += b;
          }
        }
        for (size_t k = 0; k < params.size(); ++k) {
          int n = std::atoi(params[k].c_str());
          std::string* target = (n == 38) ? &c.fg : (n == 48) ? &c.bg : nullptr;
          if (target && k + 1 < params.size()) {
            size_t count = params[k + 1] == "2" ? 5 : 3;
            std::string v = params[k];
            for (size_t j = 1; j < count && k + j < params.size(); ++j) v += ";" + params[k + j];
            *target = v;
            k += count - 1;
          } else if (n == 0) {
            c.fg.clear();
            c.bg.clear();
          } else if (n == 39) {
            c.fg.clear();
          } else if (n == 49) {
            c.bg.clear();
          } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
            c.fg = params[k];
          } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
            c.bg = params[k];
          }
        }
      }
      i = m + 1;
      continue;
    }
    if ((ch & 0xC0) != 0x80) {  // the first byte of a character
      if (col == column) {
        c.found = true;
        return c;
      }
      ++col;
    }
    ++i;
  }
  return c;
}

TEST(TerminalTmux, MousePagesWhileWaitShowsThePointer) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  // Three pages; the last line is STOP, so paging forward on the last page
  // ends the show.
  const std::string show = CrLf({
      ":ONE", "COLOR 14,1", "CLS", "AT 2,1", "PRINT \"pointer\"", "AT 5,10", "PRINT \"page one\"", "WAIT",
      ":TWO", "COLOR 14,1", "CLS", "AT 2,1", "PRINT \"pointer\"", "AT 5,10", "PRINT \"page two\"", "WAIT",
      ":THREE", "COLOR 14,1", "CLS", "AT 2,1", "PRINT \"pointer\"", "AT 5,10", "PRINT \"page three\"", "WAIT",
      "STOP",
  });
  TmuxShow t;
  t.Start(show, {"--colors", "truecolor"});
  // The page's colours: yellow on blue; the pointer, on the "e" of
  // "pointer", inverts them by XOR 77h (1Eh to 69h): light blue on brown.
  const std::string pageBg = "48;2;0;0;170";
  const std::string pointerFg = "38;2;85;85;255", pointerBg = "48;2;170;85;0";
  auto expectPointerAtItsPlace = [&](const char* page) {
    SCOPED_TRACE(page);
    // WAIT puts the pointer at row 2, column 6.
    ASSERT_TRUE(t.WaitFor([&] {
      PaneColours at = ColoursAt(t.Capture(true), kTop + 1, kLeft + 5);
      return at.fg == pointerFg && at.bg == pointerBg;
    })) << t.Capture(true);
    EXPECT_EQ(t.TextAt(kTop + 1, kLeft, 7), "pointer");
    std::string screen = t.Capture(true);
    struct Cell {
      const char* name;
      int row, column;
    };
    for (const Cell& c : {Cell{"left of the pointer", kTop + 1, kLeft + 4}, Cell{"right of it", kTop + 1, kLeft + 6},
                          Cell{"above it", kTop, kLeft + 5}, Cell{"below it", kTop + 2, kLeft + 5}}) {
      PaneColours at = ColoursAt(screen, c.row, c.column);
      EXPECT_TRUE(at.found) << c.name;
      EXPECT_EQ(at.bg, pageBg) << c.name;
    }
  };
  struct Click {
    const char* name;
    int code;  // SGR button: 0 left, 1 middle, 2 right
    std::string expected;
  };
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page one")) << t.Capture();
  expectPointerAtItsPlace("page one");
  const Click clicks[] = {
      {"right button: next page", 2, "page two"},
      {"middle button: next page", 1, "page three"},
      {"left button: previous page", 0, "page two"},
      {"left button again", 0, "page one"},
      {"right button once more", 2, "page two"},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.name);
    // Pressed and released on a page cell away from the pointer.
    std::string code = std::to_string(c.code);
    t.Bytes("\x1b[<" + code + ";50;15M\x1b[<" + code + ";50;15m");
    ASSERT_TRUE(t.WaitFor([&] {
      std::string text = t.TextAt(kTop + 4, kLeft + 9, 12);
      return text.substr(0, text.find_last_not_of(' ') + 1) == c.expected;
    })) << t.Capture();
    expectPointerAtItsPlace(c.name);
  }
  // A button held down turns one page, not one per poll of the mouse: the
  // press alone goes forward to the last page, which stays while the button
  // is held (paging on would pass the STOP and end the show).
  t.Bytes("\x1b[<2;50;15M");
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page three")) << t.Capture();
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(t.TextAt(kTop + 4, kLeft + 9, 10), "page three") << "held for " << i * 10 << " ms";
  }
  t.Bytes("\x1b[<2;50;15m");
  // Forward from the last page: the STOP after the last WAIT ends the show.
  t.Bytes("\x1b[<2;50;15M\x1b[<2;50;15m");
  EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
  t.ExpectRestored();
}

TEST(TerminalTmux, ColourTiers) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string env;
    std::vector<std::string> codes;  // as capture-pane -e writes them: yellow text on blue
  };
  const Case cases[] = {
      {"truecolor", {"--colors", "truecolor"}, "", {"38;2;255;255;85", "48;2;0;0;170"}},
      {"COLORTERM", {}, "export COLORTERM=truecolor", {"38;2;255;255;85", "48;2;0;0;170"}},
      {"256", {"--colors", "256"}, "", {"38;5;227", "48;5;19"}},
      {"16", {"--colors", "16"}, "", {"[93m", "[44m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxShow t;
    t.Start(kPagedShow, c.args, c.env);
    ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page one")) << t.Capture();
    std::string screen = t.Capture(true);
    for (const std::string& code : c.codes) EXPECT_NE(screen.find(code), std::string::npos) << code;
    t.Keys("Escape");
    EXPECT_EQ(t.WaitForExit(), 0);
    t.ExpectRestored();
  }
}

TEST(TerminalTmux, EveryWayOutGivesTheTerminalBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* name;
    std::string script;
    std::string keys;  // sent once the show is on screen (as raw bytes when they begin with ESC)
    int signal;        // sent instead, when not 0
    int status;
    std::string message;  // printed after the terminal was given back
  };
  const std::string waiting = CrLf({"AT 5,10", "PRINT \"waiting\"", "SLEEP 0"});
  const Case cases[] = {
      {"escape", waiting, "Escape", 0, 0, ""},
      {"end of the script", CrLf({"AT 5,10", "PRINT \"waiting\"", "SLEEP 0", "CLS"}), "Enter", 0, 0, ""},
      {"show message", CrLf({"AT 5,10", "PRINT \"waiting\"", "SLEEP 0", "LOAD NOPE.SCR 1"}), "Enter", 0, 1,
       "File NOPE.SCR not found.  Try again."},
      {"fatal error", CrLf({"AT 5,10", "PRINT \"waiting\"", "SLEEP 0", "AT 30,1", "PRINT \"x\""}), "Enter", 0, 3,
       "Illegal function call"},
      {"ctrl+c", waiting, "C-c", 0, 128 + SIGINT, ""},
      // As a terminal with the kitty keyboard protocol sends them.
      {"kitty escape", waiting, "\x1b[27u", 0, 0, ""},
      {"kitty ctrl+c", waiting, "\x1b[99;5u", 0, 128 + SIGINT, ""},
      {"SIGINT", waiting, "", SIGINT, 128 + SIGINT, ""},
      {"SIGTERM", waiting, "", SIGTERM, 128 + SIGTERM, ""},
      {"SIGHUP", waiting, "", SIGHUP, 128 + SIGHUP, ""},
      {"SIGQUIT", waiting, "", SIGQUIT, 128 + SIGQUIT, ""},
      {"SIGABRT", waiting, "", SIGABRT, 128 + SIGABRT, ""},
      {"SIGSEGV", waiting, "", SIGSEGV, 128 + SIGSEGV, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxShow t;
    t.Start(c.script);
    ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "waiting")) << t.Capture();
    ASSERT_EQ(t.Flags(), "1 0 1\n");
    if (c.signal != 0) {
      int pid = t.Pid();
      ASSERT_GT(pid, 0);
      kill(pid, c.signal);
    } else if (c.keys[0] == '\x1b') {
      t.Bytes(c.keys);
    } else {
      t.Keys(c.keys);
    }
    EXPECT_EQ(t.WaitForExit(), c.status) << t.Capture();
    t.ExpectRestored();
    if (!c.message.empty()) {
      // On the shell's screen, between the line before the show and the
      // exit status: printed after the terminal was given back.
      std::string screen = t.Capture();
      size_t before = screen.find("before-show"), message = screen.find(c.message),
             after = screen.find("textshow-status=");
      EXPECT_NE(message, std::string::npos) << screen;
      EXPECT_LT(before, message) << screen;
      EXPECT_LT(message, after) << screen;
    }
  }
}

TEST(TerminalTmux, SuspendAndResumeRepaint) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxShow t;
  t.Start(kPagedShow);
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page one")) << t.Capture();
  t.Keys("C-z");
  ASSERT_TRUE(t.WaitFor([&] { return t.Flags() == "0 1 0\n"; })) << t.Flags();
  EXPECT_NE(t.Capture().find("before-show"), std::string::npos);
  kill(t.Pid(), SIGCONT);
  ASSERT_TRUE(t.WaitFor([&] { return t.Flags() == "1 0 1\n"; })) << t.Flags();
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page one")) << t.Capture();
  t.Keys("Space");
  ASSERT_TRUE(t.WaitForTextAt(kTop + 5, kLeft + 9, "page two")) << t.Capture();
  t.Keys("Escape");
  EXPECT_EQ(t.WaitForExit(), 0);
  t.ExpectRestored();
}

TEST(TerminalTmux, ResizeShowsANoticeUntilThePageFits) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxShow t;
  t.Start(kPagedShow, {}, "", 80, 25);
  ASSERT_TRUE(t.WaitForTextAt(4, 9, "page one")) << t.Capture();  // 80 x 25: no margin
  t.Tmux("resize-window -t " + t.session + " -x 70 -y 20");
  ASSERT_TRUE(t.WaitForText("This one is 70 ")) << t.Capture();
  EXPECT_EQ(t.Capture().find("page one"), std::string::npos);
  t.Tmux("resize-window -t " + t.session + " -x 100 -y 30");
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page one")) << t.Capture();
  EXPECT_EQ(t.Capture().find("enlarge"), std::string::npos);
  t.Keys("Escape");
  EXPECT_EQ(t.WaitForExit(), 0);
  t.ExpectRestored();
}

TEST(TerminalTmux, RunAsksTheViewer) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxShow t;
  // Lines are folded to capitals outside quotes, as every line is.
  t.Start(CrLf({"RUN \"echo\" A >> log.txt", "RUN \"echo\" A >> log.txt", "RUN \"echo\" B >> log.txt",
                "RUN \"echo\" C >> log.txt", "AT 5,10", "PRINT \"after run\"", "SLEEP 0"}));
  struct Step {
    std::string command;
    std::string answer;
  };
  // "always" for A: its second line runs without a question.
  for (const Step& s : {Step{"\"echo\" A >> LOG.TXT", "a"}, Step{"\"echo\" B >> LOG.TXT", "s"},
                        Step{"\"echo\" C >> LOG.TXT", "r"}}) {
    SCOPED_TRACE(s.command);
    ASSERT_TRUE(t.WaitForText(s.command + "\n\nRun it?")) << t.Capture();
    EXPECT_EQ(t.Flags(), "0 1 0\n");  // asked on the shell's screen, without mouse reports
    t.Keys("Enter Space");             // paging keys do not answer
    t.Keys(s.answer);
  }
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "after run")) << t.Capture();
  t.Keys("Escape");
  EXPECT_EQ(t.WaitForExit(), 0);
  t.ExpectRestored();
  EXPECT_EQ(Shell("cat " + Quote((t.dir.path / "LOG.TXT").string())), "A\nA\nC\n");
  // Asked three times, not four.
  std::string screen = t.Capture();
  int questions = 0;
  for (size_t at = screen.find("Run it?"); at != std::string::npos; at = screen.find("Run it?", at + 1)) ++questions;
  EXPECT_EQ(questions, 3) << screen;
}

// A run ended by a signal or Ctrl+C leaves its files complete: every
// trace line so far, and a WAV file whose header gives its true sizes.
TEST(TerminalTmux, SignalLeavesTheTraceAndTheWavComplete) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* name;
    std::string keys;  // sent when not empty
    int signal;        // sent otherwise
  };
  const Case cases[] = {{"ctrl+c", "C-c", 0}, {"SIGTERM", "", SIGTERM}, {"SIGHUP", "", SIGHUP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxShow t;
    t.Start(CrLf({"AT 5,10", "PRINT \"waiting\"", "SOUND 5", "SLEEP 0"}), {"--trace", "trace.jsonl", "--wav", "out.wav"},
            "export SDL_AUDIODRIVER=dummy");
    ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "waiting")) << t.Capture();
    // The trace is written line by line: the SOUND is over, the SLEEP waits.
    ASSERT_TRUE(t.WaitFor([&] {
      return testing::ReadText(t.dir.path / "trace.jsonl").find("SLEEP 0") != std::string::npos;
    }));
    if (!c.keys.empty()) {
      t.Keys(c.keys);
    } else {
      int pid = t.Pid();
      ASSERT_GT(pid, 0);
      kill(pid, c.signal);
    }
    EXPECT_EQ(t.WaitForExit(), 128 + (c.signal ? c.signal : SIGINT)) << t.Capture();
    t.ExpectRestored();
    std::string trace = testing::ReadText(t.dir.path / "trace.jsonl");
    EXPECT_NE(trace.find("\"line\": 4, \"text\": \"SLEEP 0\"}\n"), std::string::npos) << trace;
    std::vector<int16_t> samples = testing::ReadWavSamples(t.dir.path / "out.wav");
    EXPECT_GT(samples.size(), 48000u * 4 / 10);  // at least the SOUND (0.44 s)
  }
}

// The demo's private folder goes whatever ends the show in a terminal:
// Ctrl+C, SIGTERM, SIGHUP, or the terminal closed under it.
TEST(TerminalTmux, DemoFolderGoesOnEveryWayOut) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  enum class End { CtrlC, Term, Hangup, ClosedTerminal };
  struct Case {
    const char* name;
    End end;
  };
  const Case cases[] = {{"Ctrl+C", End::CtrlC},
                        {"SIGTERM", End::Term},
                        {"SIGHUP", End::Hangup},
                        {"closed terminal", End::ClosedTerminal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxShow t;
    std::filesystem::path tmp = t.dir.path / "tmp";
    std::filesystem::create_directory(tmp);
    t.Start("", {"demo", "--no-sound-card"}, "export TMPDIR=" + Quote(tmp.string()), 100, 30, false);
    auto entries = [&] {
      std::error_code ec;
      return std::distance(std::filesystem::directory_iterator(tmp, ec), {});
    };
    ASSERT_TRUE(t.WaitFor([&] { return entries() == 1 && t.Flags() == "1 0 1\n"; })) << t.Capture();
    int pid = t.Pid();
    ASSERT_GT(pid, 0);
    switch (c.end) {
      case End::CtrlC:
        t.Keys("C-c");
        break;
      case End::Term:
        kill(pid, SIGTERM);
        break;
      case End::Hangup:
        kill(pid, SIGHUP);
        break;
      case End::ClosedTerminal:
        t.Tmux("kill-session -t " + t.session);
        break;
    }
    EXPECT_TRUE(t.WaitFor([&] { return kill(pid, 0) != 0 && entries() == 0; }))
        << "the demo's folder stayed behind: " << entries();
  }
}

// A show that loops without letting time pass still shows its page and
// ends with ESC; standard error then says where it looped.
TEST(TerminalTmux, LoopWithoutWaitShowsThePageAndEndsWithEsc) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxShow t;
  t.Start(CrLf({"COLOR 14,1", "CLS", "AT 5,10", "PRINT \"looping\"", "GOTO :NOWHERE"}));
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "looping")) << t.Capture();
  t.Keys("Escape");
  EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
  t.ExpectRestored();
  // The pane is 100 columns wide: the line wraps.
  for (const char* part : {"looping back at script line 5: GOTO", "no label line is :NOWHERE"})
    EXPECT_NE(t.Capture().find(part), std::string::npos) << part << "\n" << t.Capture();
}

// The row below the page shows the page's label, the time and the keys;
// --no-status leaves it blank.
TEST(TerminalTmux, StatusLineFollowsThePage) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string script = CrLf({"COLOR 15,1", "CLS", ":PAGE ONE", "AT 5,10", "PRINT \"first\"", "WAIT",
                                   ":PAGE TWO", "AT 6,10", "PRINT \"second\"", "WAIT"});
  for (bool status : {true, false}) {
    SCOPED_TRACE(status ? "status line" : "--no-status");
    TmuxShow t;
    t.Start(script, status ? std::vector<std::string>{} : std::vector<std::string>{"--no-status"});
    ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "first")) << t.Capture();
    if (status) {
      ASSERT_TRUE(t.WaitFor([&] { return t.TextAt(kTop + 25, kLeft + 1, 9) == ":PAGE ONE"; })) << t.Capture();
      EXPECT_NE(t.Lines()[kTop + 25].find("Esc end"), std::string::npos) << t.Capture();
      t.Keys("PgDn");
      ASSERT_TRUE(t.WaitFor([&] { return t.TextAt(kTop + 25, kLeft + 1, 9) == ":PAGE TWO"; })) << t.Capture();
    } else {
      EXPECT_EQ(t.Capture().find(":PAGE"), std::string::npos) << t.Capture();
    }
    t.Keys("Escape");
    EXPECT_EQ(t.WaitForExit(), 0);
  }
}

// --start plays from the page named on: in the terminal, on the real
// clock, with the page before it one PgUp away.
TEST(TerminalTmux, StartPlaysFromTheLabel) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxShow t;
  t.Start(CrLf({"COLOR 15,1", "CLS", ":PAGE ONE", "AT 5,10", "PRINT \"first\"", "WAIT", ":PAGE TWO", "COLOR 14,4",
                "CLS", "AT 6,10", "PRINT \"second\"", "WAIT"}),
          {"--start", "page two"});
  ASSERT_TRUE(t.WaitForTextAt(kTop + 5, kLeft + 9, "second")) << t.Capture();
  ASSERT_TRUE(t.WaitFor([&] { return t.TextAt(kTop + 25, kLeft + 1, 9) == ":PAGE TWO"; })) << t.Capture();
  t.Keys("PgUp");
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "first")) << t.Capture();
  t.Keys("Escape");
  EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
  t.ExpectRestored();
}

// --watch: every save of the script (in place, or written beside it and
// renamed over it as editors do) and of a screen file it loaded plays the
// show again in the same terminal, never leaving the alternate screen; a
// show that ends by itself stays with a note until the next save; Esc
// quits at once.
TEST(TerminalTmux, WatchPlaysTheShowAgainOnEverySave) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxShow t;
  const std::filesystem::path script = t.dir.path / "SHOW.TXT";
  const std::filesystem::path picture = t.dir.path / "PIC.SCR";
  auto page = [](char c) { return ScreenFileBytes(std::vector<Cell>(kScreenCells, MakeCell(c, 0x1E))); };
  auto saveByRename = [&](const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path temporary = path.parent_path() / ("." + path.filename().string() + ".swp");
    WriteBytes(temporary, bytes);
    std::filesystem::rename(temporary, path);
  };
  WriteBytes(picture, page('a'));
  WriteBytes(script, CrLf({"CLS", "AT 5,10", "PRINT \"first version\"", "PAUSE"}));
  t.Start("", {"--watch", "--script", "SHOW.TXT"}, "", 100, 30, false);
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "first version")) << t.Capture();
  std::string log = (t.dir.path / "pane.log").string();
  t.Tmux("pipe-pane -t " + t.session + " -o " + Quote("cat >> " + Quote(log)));

  // The script saved by rename: it plays again, and now loads a screen.
  saveByRename(script, CrLf({"LOAD PIC.SCR 1", "AT 5,10", "PRINT \"second version\"", "PAUSE"}));
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "second version")) << t.Capture();
  EXPECT_EQ(t.TextAt(kTop, kLeft, 5), "aaaaa") << t.Capture();
  // The screen file written in place.
  WriteBytes(picture, page('b'));
  ASSERT_TRUE(t.WaitForTextAt(kTop, kLeft, "bbbbb")) << t.Capture();
  EXPECT_EQ(t.TextAt(kTop + 4, kLeft + 9, 14), "second version") << t.Capture();

  // An error stays on screen with the note, until the next save.
  WriteBytes(script, CrLf({"CLS", "AT 0,0", "PRINT \"x\""}));
  ASSERT_TRUE(t.WaitForText("Illegal function call in script line 3: PRINT \"x\"")) << t.Capture();
  EXPECT_NE(t.Capture().find("Save one of the show's files to play it again, or press Esc to quit."),
            std::string::npos);
  t.Keys("x");  // keys other than Esc do nothing
  saveByRename(script, CrLf({"CLS", "AT 5,10", "PRINT \"third version\"", "PAUSE"}));
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "third version")) << t.Capture();
  EXPECT_EQ(t.Capture().find("Illegal function call"), std::string::npos) << t.Capture();
  EXPECT_EQ(t.Flags(), "1 0 1\n");
  // The end of the script: the note, and the show ends with Esc.
  WriteBytes(script, CrLf({"CLS", "AT 5,10", "PRINT \"fourth version\""}));
  ASSERT_TRUE(t.WaitForText("The show ended.")) << t.Capture();
  saveByRename(script, CrLf({"CLS", "AT 5,10", "PRINT \"fifth version\"", "PAUSE"}));
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "fifth version")) << t.Capture();
  std::string before = Shell("cat " + Quote(log));
  EXPECT_EQ(before.find("\x1b[?1049l"), std::string::npos) << "the alternate screen was left during a reload";
  EXPECT_NE(before.find("fifth version"), std::string::npos) << "the pane's output was not logged";
  t.Keys("Escape");
  EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
  t.ExpectRestored();
}

// --watch=page: a save plays the show again from the last label it passed
// (run to unseen), and from its start once that label is gone.
TEST(TerminalTmux, WatchPageStartsAgainAtTheLastPage) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  TmuxShow t;
  const std::filesystem::path script = t.dir.path / "SHOW.TXT";
  auto pages = [](const std::string& second, const std::string& label) {
    return CrLf({"COLOR 15,1", "CLS", ":PAGE ONE", "AT 5,10", "PRINT \"page one\"", "WAIT", label, "CLS",
                 "AT 5,10", "PRINT \"" + second + "\"", "WAIT"});
  };
  WriteBytes(script, pages("page two", ":PAGE TWO"));
  t.Start("", {"--watch=page", "--script", "SHOW.TXT"}, "", 100, 30, false);
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page one")) << t.Capture();
  t.Keys("PgDn");
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page two")) << t.Capture();
  WriteBytes(script, pages("page two, edited", ":PAGE TWO"));
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page two, edited")) << t.Capture();
  // The label renamed: the page is gone, the show starts from its start.
  WriteBytes(script, pages("page two, renamed", ":PAGE 2"));
  ASSERT_TRUE(t.WaitForTextAt(kTop + 4, kLeft + 9, "page one")) << t.Capture();
  t.Keys("Escape");
  EXPECT_EQ(t.WaitForExit(), 0) << t.Capture();
}

}  // namespace
}  // namespace textshow
