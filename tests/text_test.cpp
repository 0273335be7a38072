// Typed and crawling text: the cells, the key-click tones and the timing on
// the virtual clock.
#include <gtest/gtest.h>

#include "console/clock.h"
#include "console/speaker.h"
#include "console/console.h"
#include "console/errors.h"
#include "show_output.h"
#include "show_runner.h"
#include "text/text_output.h"

namespace textshow {
namespace {

using testing::CrLf;
using testing::FrameAt;
using testing::MakeTestMachine;
using testing::Ms;
using testing::ParseFrames;
using testing::ParseTrace;
using testing::RunShow;
using testing::ShowRun;
using testing::TracedLines;

struct Tone {
  double frequency;
  double ticks;
};

// The tones of one typed character.
std::vector<Tone> ClickTones(char c) {
  if (c == ' ') return {{40, 0.3}, {25000, 0.3}};
  return {{50, 0.2}, {120, 0.2}, {260, 0.1}, {20000, 0.3}, {25000, 0.3}};
}

TEST(TypeText, ClicksAndPausesForEveryCharacter) {
  Machine m = MakeTestMachine();
  m.audio.recording = true;
  m.audio.keepHistory = true;
  TypeText(m, "ab c", 3, 5);
  // The speaker sounds each tone below 20000 Hz from its start, tone after
  // tone, and is silent in the pauses.
  std::vector<SpeakerEvent> expected;
  int64_t at = 0;
  for (char c : std::string("ab c")) {
    for (const Tone& t : ClickTones(c)) {
      int64_t end = at + TicksToNs(t.ticks);
      expected.push_back({at, t.frequency >= 20000 ? 0u : TimerCountFor(t.frequency)});
      expected.push_back({end, 0u});
      at = end;
    }
  }
  const std::vector<SpeakerEvent>& played = m.audio.history;
  ASSERT_EQ(played.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(played[i].atNs, expected[i].atNs) << "event " << i;
    EXPECT_EQ(played[i].divisor, expected[i].divisor) << "event " << i;
  }
  // It returns when the last pause is over: 3 x 1.1 + 0.6 ticks (each of
  // the 18 tones rounded to the nanosecond).
  EXPECT_EQ(NowNs(m), at);
  EXPECT_NEAR(static_cast<double>(at), static_cast<double>(TicksToNs(3.9)), 9.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CellCharacter(m.video[2 * 80 + 4 + i]), "ab c"[i]);
  EXPECT_FALSE(m.console.cursorVisible);
}

TEST(TypeText, SilentTypingTakesATickACharacter) {
  Machine m = MakeTestMachine();
  m.audio.recording = true;
  m.audio.keepHistory = true;
  SilentTypeText(m, "twenty characters...", 1, 61);
  EXPECT_EQ(NowNs(m), 20 * TicksToNs(1));
  EXPECT_FALSE(m.audio.history.empty());
  for (const SpeakerEvent& e : m.audio.history) EXPECT_EQ(e.divisor, 0u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(CellCharacter(m.video[60 + i]), "twenty characters..."[i]);
}

TEST(TypeText, InAShow) {
  struct Case {
    const char* line;
    std::string text;
    int64_t ns;  // how long the command takes
  };
  const Case cases[] = {
      {"TYPE \"ab c\"", "ab c", 3 * (TicksToNs(0.2) * 2 + TicksToNs(0.1) + TicksToNs(0.3) * 2) + TicksToNs(0.3) * 2},
      {"STYPE \"Hello\"", "Hello", 5 * TicksToNs(1)},
      {"TYPE \"\"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ShowRun r = RunShow(CrLf({"COLOR 14,1", "AT 5,10", c.line, "SLEEP 0"}));
    EXPECT_EQ(r.status, 4) << r.err;
    auto trace = ParseTrace(r.trace);
    ASSERT_EQ(trace.size(), 4u) << r.trace;
    EXPECT_DOUBLE_EQ(trace[3].ms, Ms(DelayUnitsToNs(1) + c.ns));
    // In the console's colours; the cell after the text untouched.
    for (size_t i = 0; i < c.text.size(); ++i) {
      EXPECT_EQ(r.Char(5, 10 + static_cast<int>(i)), static_cast<uint8_t>(c.text[i]));
      EXPECT_EQ(r.Attr(5, 10 + static_cast<int>(i)), 0x1E);
    }
    EXPECT_EQ(r.Attr(5, 10 + static_cast<int>(c.text.size())), 0x07);
  }
}

TEST(TypeText, KeysWaitForTheLineLoop) {
  // Typing does not read the keyboard: the ESC typed meanwhile ends the show
  // after the whole text is out.
  for (const char* line : {"TYPE \"abcdef\"", "STYPE \"abcdef\""}) {
    SCOPED_TRACE(line);
    ShowRun r = RunShow(CrLf({"AT 1,1", line, "' after"}), {"--keys", "@20:Esc"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(TracedLines(r.trace), (std::vector<int>{1, 2}));
    EXPECT_EQ(r.Text(1, 1, 6), "abcdef");
  }
}

TEST(TypeText, OffTheScreen) {
  struct Case {
    std::vector<std::string> lines;
    std::string row25;  // what stands at row 25, columns 78-80
  };
  const Case cases[] = {
      {{"AT 25,79", "TYPE \"abc\""}, " ab"},  // the characters before stay
      {{"AT 25,79", "STYPE \"abc\""}, " ab"},
      {{"TYPE \"abc\""}, "   "},  // no AT: position 0, 0
      {{"AT 26,1", "STYPE \"abc\""}, "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    ShowRun r = RunShow(CrLf(c.lines));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.substr(0, 22), "Illegal function call\n");
    EXPECT_EQ(r.Text(25, 78, 3), c.row25);
  }
}

// The window after step k of a crawl: the padded text (window-wide blanks,
// the text, one blank) from position k, blanks where it ends.
std::string CrawlWindow(const std::string& text, int width, int step) {
  std::string padded = std::string(static_cast<size_t>(width), ' ') + text + " ";
  std::string piece = padded.substr(static_cast<size_t>(step - 1) % padded.size(), static_cast<size_t>(width));
  return piece + std::string(static_cast<size_t>(width) - piece.size(), ' ');
}

TEST(CrawlText, StepsThroughTheWindow) {
  struct Case {
    const char* text;
    int seconds;
  };
  // Shorter and longer than the 10-column window; both pass completely and
  // start again.
  const Case cases[] = {{"HI", 3}, {"A LONGER TEXT", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShowRun r = RunShow(CrLf({"CRWLAT 5,11,20," + std::to_string(c.seconds), std::string("CRAWL \"") + c.text + "\"",
                              "' after"}),
                        {"--every-wait"});
    EXPECT_EQ(r.status, 0) << r.err;
    int steps = c.seconds * 18 / 3;
    auto trace = ParseTrace(r.trace);
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_DOUBLE_EQ(trace[2].ms, Ms(TickStartNs(3 * steps)));
    auto frames = ParseFrames(r.frames);
    for (int k = 1; k <= steps; ++k) {
      const testing::RecordedFrame* f = FrameAt(frames, Ms(k == 1 ? DelayUnitsToNs(1) : TickStartNs(3 * (k - 1))));
      ASSERT_NE(f, nullptr) << "step " << k;
      EXPECT_EQ(f->Text(5, 11, 10), CrawlWindow(c.text, 10, k)) << "step " << k;
      EXPECT_EQ(f->Text(5, 21, 1), " ") << "step " << k;
    }
  }
}

TEST(CrawlText, DurationAndKeys) {
  struct Case {
    std::vector<std::string> lines;
    const char* keys;
    int64_t endNs;  // when the line after CRAWL runs; -1: the show ended
  };
  const Case cases[] = {
      // Before any CRWLAT: row 24, columns 1-80, 0 seconds: one step.
      {{"CRAWL \"x\""}, "", TickStartNs(3)},
      {{"CRWLAT 24,9,75,22", "CRAWL \"news\""}, "", TickStartNs(396)},
      // A key ends the crawl after the step it came in.
      {{"CRWLAT 24,9,75,22", "CRAWL \"news\""}, "@1000:x", TickStartNs(21)},
      {{"CRWLAT 24,9,75,22", "CRAWL \"news\""}, "@1000:Esc", -1},
      // Untimed keys wait for the viewer.
      {{"CRWLAT 24,9,75,1", "CRAWL \"news\""}, "x", TickStartNs(18)},
      {{"CRWLAT 24,9,75,-5", "CRAWL \"news\""}, "", TickStartNs(3)},
      // Right at left - 1: a window of no columns.
      {{"CRWLAT 24,10,9,1", "CRAWL \"news\""}, "", TickStartNs(18)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back() + " after " + c.lines.front() + " keys " + c.keys);
    std::vector<std::string> lines = c.lines;
    lines.push_back("' after");
    ShowRun r = RunShow(CrLf(lines), {"--keys", c.keys});
    EXPECT_EQ(r.status, 0) << r.err;
    auto trace = ParseTrace(r.trace);
    if (c.endNs < 0) {
      EXPECT_EQ(trace.size(), lines.size() - 1) << r.trace;
      continue;
    }
    ASSERT_EQ(trace.size(), lines.size()) << r.trace;
    EXPECT_DOUBLE_EQ(trace.back().ms, Ms(c.endNs));
  }
}

TEST(CrawlText, FirstStepIsBlankInTheCurrentColours) {
  struct Case {
    const char* crwlat;  // "" for none
    int left;
    int right;
  };
  const Case cases[] = {{"", 1, 80}, {"CRWLAT 24,9,75,0", 9, 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crwlat);
    ShowRun r = RunShow(CrLf({"AT 24,1", "PRINT \"" + std::string(80, 'o') + "\"", "COLOR 14,1", c.crwlat, "CRAWL \"x\"",
                              "SLEEP 0"}));
    EXPECT_EQ(r.status, 4) << r.err;
    for (int col = 1; col <= 80; ++col) {
      bool inside = col >= c.left && col <= c.right;
      EXPECT_EQ(r.Char(24, col), inside ? ' ' : 'o') << col;
      EXPECT_EQ(r.Attr(24, col), inside ? 0x1E : 0x00) << col;
    }
  }
}

TEST(CrawlText, BadWindows) {
  struct Case {
    const char* crwlat;
    const char* err;
  };
  const Case cases[] = {
      {"CRWLAT 24,10,8,1", "Illegal function call"},  // right below left - 1
      {"CRWLAT 26,1,80,1", "Illegal function call"},
      {"CRWLAT 0,1,80,1", "Illegal function call"},
      {"CRWLAT 24,0,80,1", "Illegal function call"},
      {"CRWLAT 24,1,81,1", "Illegal function call"},
      {"CRWLAT 24,81,80,1", "Illegal function call"},
      {"CRWLAT 24,1,80,1821", "Overflow"},  // 18 times it leaves 16 bits
      {"CRWLAT 24,1,80,-1821", "Overflow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crwlat);
    ShowRun r = RunShow(CrLf({c.crwlat, "CRAWL \"x\"", "' after"}));
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, std::string(c.err) + "\nin script line 2: CRAWL \"x\"\n");
  }
  // 1820 seconds still fit: the crawl runs until a key.
  ShowRun r = RunShow(CrLf({"CRWLAT 24,1,80,1820", "CRAWL \"x\"", "' after"}), {"--keys", "@1000:x"});
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace textshow
