// Tests of starting a show at a page (--start LABEL): the state the run to
// the label leaves is the state a viewer pressing the keys that go on would
// have had there, the run from the label on plays as the whole run does,
// and a label the run cannot reach is a clear error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/show_setup.h"
#include "console/errors.h"
#include "demo_support.h"
#include "frontends/page_name.h"
#include "screen_fixtures.h"
#include "show_runner.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::CrLf;
using testing::TempDir;

// A bare script given as bytes, with the files of its folder in memory.
PlayOptions ScriptOptions(const std::string& script, std::vector<MemoryFile> files = {}) {
  // The caller's bytes stand in for a carrier on disk. The fixed seed matters: two runs built from
  // these options draw the same random numbers, so their generators can be compared afterwards.
  PlayOptions o;
  o.carrier = "SHOW.TXT";
  o.bareScript = true;
  o.carrierBytes = std::vector<uint8_t>(script.begin(), script.end());
  o.memoryFiles = std::make_shared<std::vector<MemoryFile>>(std::move(files));
  o.seed = 7;
  return o;
}

// Cuts text at each CR LF and drops the separators. An empty line in the middle is kept as an
// empty string, while a CR LF at the very end adds no extra entry, so entry n - 1 is script line
// n.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    // The last line may lack its CR LF. For "A\r\nB" the first turn stores "A" and moves start to
    // 3; the second finds no separator, takes the end as 4, stores "B" and sets start to 6, which
    // ends the loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The built-in demo as a carrier rather than a bare script. Its bytes come from the first of the
// demo's memory files, so the carrier must stay at the front of that list.
PlayOptions DemoOptions() {
  auto files = std::make_shared<std::vector<MemoryFile>>(DemoMemoryFiles());
  PlayOptions o;
  o.carrier = kDemoCarrier;
  o.carrierBytes = files->front().bytes;
  o.memoryFiles = files;
  o.seed = 7;
  return o;
}

// The show's state where the line loop stopped: the next line not yet
// fetched.
struct StateAtLabel {
  // Stays false on each failure path of RunToLabel, with the reason in failure; only Capture sets
  // it. The other fields mean something only when it is true.
  bool reached = false;
  std::string failure;
  std::vector<Cell> video;
  ConsoleState console;
  PlayerSettings settings;
  std::vector<int16_t> library;
  ScreenStore store;
  LoopRecording loop;
  PageTracker pages;
  int16_t returnEnabled = 0;
  int lineNumber = 0;
  MouseDriver mouse;
  int crtStart = 0;
  MusicState music;
  RandomState random;
  std::string showName;
};

// Gathers the parts that ExpectSameState compares, from the show, its machine and its script
// source. They are held by value because RunToLabel destroys the Show when it returns.
StateAtLabel Capture(const Show& show) {
  StateAtLabel s;
  const Machine& m = show.machine;
  s.reached = true;
  s.video.assign(m.video.begin(), m.video.end());
  s.console = m.console;
  s.settings = show.settings;
  s.library = show.library.words;
  s.store = show.store;
  s.loop = show.loop;
  s.pages = show.pages;
  s.returnEnabled = show.returnEnabled;
  s.lineNumber = show.source.lineNumber;
  s.mouse = m.mouse;
  s.crtStart = m.crtStart;
  s.music = m.music;
  s.random = m.random;
  s.showName = show.showName;
  return s;
}

// Starts the show headless and runs it until the label: either through
// --start's run (answer: the waits answered by the run itself, no keys),
// or with the keys given and the stop at the label only.
StateAtLabel RunToLabel(PlayOptions o, const std::string& label, bool answer, const std::string& keys) {
  // The options came in by value, so setting the keys and the start label here does not leak into
  // the caller's other run. The list of memory files sits behind a shared pointer and is common to
  // both.
  o.keys = keys;
  if (answer) o.start = label;
  auto show = std::make_unique<Show>();
  std::string error;
  StateAtLabel failed;
  // Set-up, loading and the choice of the label report failure through a false result and the
  // error text, while the running show reports it by throwing. Both kinds end up in failure, so
  // the caller has one place to look.
  if (!SetUpHeadlessShow(*show, o, HeadlessOutputs{}, error)) {
    failed.failure = error;
    return failed;
  }
  try {
    if (!StartShowFromBytes(*show, *o.carrierBytes, o.bareScript, error)) {
      failed.failure = error;
      return failed;
    }
    // The two ways must stay independent: the first finds its own answers to the waits, the second
    // gets them from the keys. Comparing their results would prove nothing if both went through
    // the same search.
    if (answer) {
      RunUnseenToStart(*show, o);
    } else {
      // The label has to be set before RunLines, since it is what makes the line loop stop there
      // instead of playing on.
      if (!SetStartLabel(*show, label, error)) {
        failed.failure = error;
        return failed;
      }
      RunLines(*show);
    }
  } catch (const ProgramEnd& e) {
    // A run that ends the program before the label is kept as text with its status, so the failed
    // assertion in ExpectSameState can show why the label was missed.
    failed.failure = "status " + std::to_string(e.status) + ": " + e.message;
    return failed;
  } catch (const FatalError& e) {
    failed.failure = e.text;
    return failed;
  }
  return Capture(*show);
}

// Compares field by field, so a mismatch names the part of the state that differs. The ASSERT
// macros need a function returning void, and they leave only this function: after a failed case
// the calling test goes on with the next one.
void ExpectSameState(const StateAtLabel& a, const StateAtLabel& b) {
  // A run that failed holds only default values, and comparing those would bury the real reason
  // under many false differences.
  ASSERT_TRUE(a.reached) << a.failure;
  ASSERT_TRUE(b.reached) << b.failure;
  // Shows at once whether both runs stopped at the same script line; if they did not, the
  // differences listed below it follow from that.
  EXPECT_EQ(a.lineNumber, b.lineNumber);
  EXPECT_EQ(a.video, b.video) << "the video memory";
  EXPECT_EQ(a.console.row, b.console.row);
  EXPECT_EQ(a.console.column, b.console.column);
  EXPECT_EQ(a.console.cursorVisible, b.console.cursorVisible);
  EXPECT_EQ(a.console.foreground, b.console.foreground);
  EXPECT_EQ(a.console.background, b.console.background);
  EXPECT_EQ(a.console.border, b.console.border);
  const PlayerSettings &x = a.settings, &y = b.settings;
  EXPECT_EQ(x.atRow, y.atRow);
  EXPECT_EQ(x.atColumn, y.atColumn);
  EXPECT_EQ(x.foreground, y.foreground);
  EXPECT_EQ(x.background, y.background);
  EXPECT_EQ(x.bannerRow, y.bannerRow);
  EXPECT_EQ(x.bannerColumn, y.bannerColumn);
  EXPECT_EQ(x.bannerWidth, y.bannerWidth);
  EXPECT_EQ(x.bannerChar, y.bannerChar);
  EXPECT_EQ(x.bannerColor, y.bannerColor);
  EXPECT_EQ(x.crawlRow, y.crawlRow);
  EXPECT_EQ(x.effectDelay, y.effectDelay);
  EXPECT_EQ(x.shadow, y.shadow);
  EXPECT_EQ(x.libraryOpen, y.libraryOpen);
  EXPECT_EQ(a.library, b.library) << "the screen library";
  EXPECT_EQ(a.store.cells, b.store.cells) << "the screen store";
  EXPECT_EQ(a.store.currentSlot, b.store.currentSlot);
  EXPECT_EQ(a.store.previousSlot, b.store.previousSlot);
  EXPECT_EQ(a.store.effectNumber, b.store.effectNumber);
  EXPECT_EQ(a.loop.slots, b.loop.slots) << "the recorded loop";
  EXPECT_EQ(a.loop.slotLines, b.loop.slotLines);
  EXPECT_EQ(a.loop.loopLineCount, b.loop.loopLineCount);
  EXPECT_EQ(a.loop.loopRepeats, b.loop.loopRepeats);
  EXPECT_EQ(a.loop.loopPosition, b.loop.loopPosition);
  EXPECT_EQ(a.pages.currentLabel, b.pages.currentLabel);
  EXPECT_EQ(a.pages.previousLabel, b.pages.previousLabel);
  EXPECT_EQ(a.returnEnabled, b.returnEnabled);
  EXPECT_EQ(a.mouse.visibility, b.mouse.visibility);
  EXPECT_EQ(a.mouse.x, b.mouse.x);
  EXPECT_EQ(a.mouse.y, b.mouse.y);
  EXPECT_EQ(a.crtStart, b.crtStart);
  EXPECT_EQ(a.music.octave, b.music.octave);
  EXPECT_EQ(a.music.tempo, b.music.tempo);
  EXPECT_EQ(a.music.length, b.music.length);
  EXPECT_EQ(a.music.background, b.music.background);
  // An equal state means that random effects after the label draw the same numbers in both runs.
  // The effects passed on the way therefore have to use up the generator just as they do when they
  // are watched.
  EXPECT_EQ(a.random.state, b.random.state) << "the random effects' generator";
  EXPECT_EQ(a.random.seedings, b.random.seedings);
  EXPECT_EQ(a.showName, b.showName);
}

// The screens and the library of the small shows below.
std::vector<MemoryFile> SmallShowFiles() {
  using namespace testing;
  // The names must match the scripts that use them: PICT.SCR is loaded by its full name, CARDS.LBR
  // is opened as CARDS. The numbers 5, 10, 9, 30 stand both in the library entry and in the call
  // that makes its cells, and have to be changed together.
  std::string screen = ScreenFileBytes(PatternPage(3));
  std::string library = LibraryFileBytes(LibraryWords({LibraryScreen{"CARD", 5, 10, 9, 30, RectangleCells(9, 5, 10, 9, 30)}}));
  return {MemoryFile{"PICT.SCR", std::vector<uint8_t>(screen.begin(), screen.end())},
          MemoryFile{"CARDS.LBR", std::vector<uint8_t>(library.begin(), library.end())}};
}

TEST(StartLabel, TheStateAtTheLabelIsTheOneTheKeysThatGoOnLeave) {
  struct Case {
    const char* name;
    PlayOptions options;
    const char* label;
    const char* keys;  // what a viewer presses on the way
  };
  // The keys must answer each wait before the label, in order. In the first case they are PgDn for
  // the WAIT of :ONE, Space for PAUSE, Space for SLEEP 0 and PgDn for the WAIT of :TWO. In the
  // loop replayed to its end, PAUSE runs once and LOOP 3 replays it three times, which takes four
  // Spaces before the PgDn.
  const std::vector<Case> cases = {
      {"pages, PAUSE and SLEEP 0 on the way",
       ScriptOptions(CrLf({":ONE", "COLOR 14,1", "CLS", "AT 3,5", "PRINT \"one\"", "WAIT", ":TWO", "BORDER 4",
                           "PAUSE", "SLEEP 0", "COLOR 10,2", "AT 4,5", "PRINT \"two\"", "WAIT", ":THREE", "AT 5,5",
                           "PRINT \"three\"", "WAIT"})),
       ":THREE", "PgDn,Space,Space,PgDn"},
      {"the label named without its colon, in small letters",
       ScriptOptions(CrLf({":ONE", "WAIT", ":TWO", "AT 2,2", "PRINT \"two\"", "WAIT"})), "two", "PgDn"},
      {"screens, a library, settings and effects",
       ScriptOptions(CrLf({":A", "FXDELAY 2", "SHADOW ON", "LOAD PICT.SCR 9", "OPEN CARDS", "SHOW CARD 3", "BCOL 12",
                           "BWID 2", "BCHR 177", "BAT 10,5", "BPRNT \"HI\"", "MOUSE ON", "WAIT", ":B", "CLR 5", "WAIT"}),
                     SmallShowFiles()),
       ":B", "PgDn"},
      {"a loop that replays a WAIT: the next page is reached with the replay under way",
       ScriptOptions(CrLf({":A", "COLOR 15,1", "DOLOOP", "AT 2,2", "PRINT \"again\"", "WAIT", "LOOP 3", "AT 3,3",
                           "PRINT \"after\"", "WAIT", ":B", "WAIT"})),
       ":B", "PgDn"},
      {"a loop replayed to its end before the label",
       ScriptOptions(CrLf({":A", "COLOR 15,1", "DOLOOP", "AT 2,2", "PRINT \"again\"", "PAUSE", "LOOP 3", "AT 3,3",
                           "PRINT \"after\"", "WAIT", ":B", "WAIT"})),
       ":B", "Space,Space,Space,Space,PgDn"},
      {"the label reached by a jump while a loop still replays",
       ScriptOptions(CrLf({":A", "DOLOOP", "GOTO :B", "LOOP 4", ":B", "AT 2,2", "PRINT \"b\"", "WAIT"})), ":B",
       ""},
      {"the demo: the menu's choice of the section, then its second page",
       DemoOptions(), ":SPEAKER2", "PgDn,5,PgDn"},
      {"the demo: a library page", DemoOptions(), ":LIBRARY2", "PgDn,7,PgDn"},
      {"the demo: a page reached by the menu's exact choice", DemoOptions(), ":FLOW", "PgDn,8"},
      {"the demo: the fifth page of the transitions", DemoOptions(), ":RANDOM", "PgDn,1,PgDn,PgDn,PgDn,PgDn,PgDn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same options and label go through both ways. The started run gets no keys at all, so the
    // state it reaches rests on its own answers alone.
    StateAtLabel started = RunToLabel(c.options, c.label, true, "");
    StateAtLabel keyed = RunToLabel(c.options, c.label, false, c.keys);
    ExpectSameState(started, keyed);
  }
}

// From the label on, the run is the whole run's: the same screen at the
// end, the same lines in the trace, and the frames and the trace start at
// the label.
TEST(StartLabel, TheRunFromTheLabelPlaysAsTheWholeRun) {
  // The keys are split at the label: the whole run gets both parts joined by a comma, the started
  // run only the second. In the menu case "2" and PgDn lead to :SECOND PAGE, then Space, 1, Space
  // and 3 go back to the menu, through :FIRST and out at :END.
  struct Case {
    const char* name;
    std::string script;
    const char* label;
    const char* keysToLabel;
    const char* keysAfter;
  };
  const std::vector<Case> cases = {
      {"pages", CrLf({":ONE", "COLOR 14,1", "CLS", "AT 3,5", "PRINT \"one\"", "WAIT", ":TWO", "AT 4,5",
                      "PRINT \"two\"", "PAUSE", ":THREE", "COLOR 11,4", "AT 5,5", "PRINT \"three\"", "WAIT",
                      ":FOUR", "AT 6,5", "PRINT \"four\"", "WAIT"}),
       ":THREE", "PgDn,Space", "PgUp,PgDn,PgDn,x"},
      {"a menu", CrLf({":MENU", "COLOR 15,1", "CLS", "INPUT", "IF 1 GOTO :FIRST", "IF 2 GOTO :SECOND",
                       "IF 3 GOTO :END", "GOTO :MENU", ":FIRST", "AT 2,2", "PRINT \"first\"", "WAIT", "RETURN :MENU",
                       ":SECOND", "AT 3,3", "PRINT \"second\"", "WAIT", ":SECOND PAGE", "AT 4,4", "PRINT \"more\"",
                       "WAIT", "RETURN :MENU", ":END"}),
       "second page", "2,PgDn", "Space,1,Space,3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string after = c.keysAfter;
    testing::ShowRun started =
        testing::RunShowIn(dir, c.script, {"--start", c.label, "--keys", after, "--every-wait"});
    testing::ShowRun whole =
        testing::RunShowIn(dir, c.script, {"--keys", std::string(c.keysToLabel) + "," + after, "--every-wait"});
    EXPECT_EQ(started.status, 0) << started.err;
    EXPECT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(started.screenHex, whole.screenHex);
    std::vector<testing::TraceLine> a = testing::ParseTrace(started.trace), b = testing::ParseTrace(whole.trace);
    // The checks below read a[0]. Here ASSERT stands in the test body itself, so a failure ends
    // the whole test and not just this case.
    ASSERT_FALSE(a.empty());
    // The trace begins with the line after the label.
    size_t from = 0;
    while (from < b.size() && !(b[from].line == a[0].line && b[from].text == a[0].text)) ++from;
    // Guards the subtraction and the indexing below. The search takes the first match, so a script
    // added to the table must not run the line after the label at an earlier point, or the lengths
    // would no longer agree.
    ASSERT_LT(from, b.size()) << "the first line of the started run is not in the whole run's trace";
    std::vector<std::string> lines = SplitCrLf(c.script);
    ASSERT_LE(static_cast<size_t>(a[0].line), lines.size());
    EXPECT_TRUE(SamePage(lines[a[0].line - 2], c.label)) << "the line before it is the label: " << lines[a[0].line - 2];
    // Equal lengths keep from + i inside b in the loop, and also show that neither run goes on
    // longer than the other.
    ASSERT_EQ(a.size(), b.size() - from);
    for (size_t i = 0; i < a.size(); ++i) {
      // Only the line number and the text are compared, not the time: the started run counts its
      // time from the label, the whole run from its beginning.
      EXPECT_EQ(a[i].line, b[from + i].line) << "trace line " << i;
      EXPECT_EQ(a[i].text, b[from + i].text) << "trace line " << i;
    }
    // Time starts again at the label: the first line comes at once.
    EXPECT_LT(a[0].t, 5.0);
    // The frames hold only pictures from the label on: the whole run has
    // more of them.
    EXPECT_LT(std::count(started.frames.begin(), started.frames.end(), '\n'),
              std::count(whole.frames.begin(), whole.frames.end(), '\n'));
  }
}

// Runs the program with --start and no keys, and checks the status and the text in standard error.
// Status 2 stands for a label that cannot be reached; the last case keeps status 1, because there
// the show itself fails on the way.
TEST(StartLabel, ALabelTheRunCannotReachIsAnError) {
  struct Case {
    const char* name;
    std::string script;
    const char* label;
    int status;
    const char* message;
  };
  // The line numbers in the messages count script lines from 1, labels included: in the third case
  // :END is the sixth line. A label given without its colon is repeated as typed after --start and
  // shown with the colon where the script is meant.
  const std::vector<Case> cases = {
      {"no such label", CrLf({":ONE", "WAIT"}), ":NOPE", 2, "--start :NOPE: no label line of the script is :NOPE"},
      {"no such label, named without a colon", CrLf({":ONE", "WAIT"}), "NOPE", 2,
       "--start NOPE: no label line of the script is :NOPE"},
      {"the show ends before it", CrLf({":ONE", "PAUSE", "GOTO :END", ":TWO", "WAIT", ":END"}), ":TWO", 2,
       "--start :TWO: the show ends at script line 6 (:END) before it reaches the label"},
      {"a STOP before it", CrLf({":ONE", "STOP", ":TWO", "WAIT"}), ":TWO", 2,
       "--start :TWO: the show ends at script line 2 (STOP) before it reaches the label"},
      {"a menu with no way to it",
       CrLf({":MENU", "INPUT", "IF 1 GOTO :C", "GOTO :MENU", ":B", "WAIT", ":C", "WAIT"}), ":B", 2,
       "--start :B: the menu at script line 2 (INPUT) has no choice that leads to the label"},
      {"a circle through a menu",
       CrLf({":M", "INPUT", "IF 1 GOTO :A", "GOTO :M", ":A", "PAUSE", "GOTO :M", ":B", "WAIT"}), ":B", 2,
       "it goes round in a circle"},
      {"a circle of pages",
       CrLf({":A", "WAIT", ":C", "PAUSE", "GOTO :A", ":B", "WAIT"}), ":B", 2,
       "--start :B: the show comes back to script line 4 (PAUSE) without reaching the label"},
      {"a loop that lets no time pass", CrLf({":A", "GOTO :NOWHERE", ":B", "WAIT"}), ":B", 2,
       "--start :B: before the label the show runs lines without letting time pass, looping back at script line 2:"
       " GOTO :NOWHERE; no label line is :NOWHERE"},
      {"the show's own error on the way stays its own", CrLf({":A", "LOAD NOPE.SCR 1", ":B", "WAIT"}), ":B", 1,
       "File NOPE.SCR not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    testing::ShowRun run = testing::RunShowIn(dir, c.script, {"--start", c.label});
    EXPECT_EQ(run.status, c.status) << run.err;
    // The message needs to be only a part of standard error, which is why the circle through a
    // menu can be checked by its closing words alone.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace textshow
