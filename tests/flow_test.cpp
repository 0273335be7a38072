// Pages, jumps, menus, waits and loops, run as whole headless shows: which
// lines ran in which order (the trace), at which virtual time, and how the
// show ended.
#include <gtest/gtest.h>

#include <memory>

#include "console/clock.h"
#include "console/errors.h"
#include "console/input.h"
#include "engine/flow.h"
#include "engine/show.h"
#include "frontends/frontend_records.h"
#include "show_output.h"
#include "show_runner.h"

namespace textshow {
namespace {

using testing::CrLf;
using testing::Ms;
using testing::ParseTrace;
using testing::RunShow;
using testing::ShowRun;
using testing::TracedLines;

struct OrderCase {
  const char* name;
  std::vector<std::string> lines;
  const char* keys;
  std::vector<int> traced;  // script line numbers the line loop fetched, in order
  int status;
};

void ExpectOrder(const std::vector<OrderCase>& cases) {
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRun r = RunShow(CrLf(c.lines), {"--keys", c.keys});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(TracedLines(r.trace), c.traced) << r.trace;
  }
}

TEST(Flow, GotoAndReturn) {
  ExpectOrder({
      // The search passes :A and :B, so paging back from :C goes to :B. The
      // label found is read by the search: the line loop goes on after it.
      {"GOTO skips to its label", {":A", "GOTO :C", ":B", "' on B", ":C", "WAIT"}, "Left,Esc",
       {1, 2, 6, 4, 5, 6}, 0},
      {"GOTO's target is folded", {"GOTO :end", "' skipped", ":END", "SLEEP 0"}, "", {1, 4}, 4},
      {"a lower-case label is never found", {"SLEEP 0", "GOTO :END", ":end", "' after"}, "x,y", {1, 2, 1, 2, 1}, 4},
      {"a trailing blank prevents the match", {"SLEEP 0", "GOTO :END ", ":END", "' after"}, "x", {1, 2, 1}, 4},
      {"a missing label restarts the show", {"SLEEP 0", "GOTO :NOWHERE", "' after"}, "x", {1, 2, 1}, 4},
      {"GOTO without a colon does nothing", {"GOTO END", "' next", ":END"}, "", {1, 2, 3}, 0},
      {"RETURN on the normal flow is passed over", {"RETURN :END", "SLEEP 0", ":END", "' after"}, "x",
       {1, 2, 3, 4}, 0},
  });
}

TEST(Flow, InputMenus) {
  const std::vector<std::string> menu = {
      "INPUT",           // 1
      "IF 1 GOTO :ONE",  // 2
      "IF a GOTO :TWO",  // 3: the choice character is compared in upper case
      "GOTO :MENU",      // 4: the default line
      ":MENU",           // 5
      "SLEEP 0",         // 6
      ":ONE",            // 7
      "RETURN :MENU",    // 8
      "SLEEP 0",         // 9
      ":TWO",            // 10
      "SLEEP 0",         // 11
  };
  ExpectOrder({
      // The choice enables RETURN, which jumps to :MENU.
      {"choice 1", menu, "1", {1, 8, 6}, 4},
      {"a lower-case key", menu, "a", {1, 11}, 4},
      {"an upper-case key", menu, "A", {1, 11}, 4},
      {"no choice runs the default line", menu, "3", {1, 6}, 4},
      {"ESC is an ordinary key of a menu", menu, "Esc", {1, 6}, 4},
      {"a paging key pages", {"INPUT", "IF 1 GOTO :A", ":TWO", "SLEEP 0", ":A"}, "Right", {1, 4}, 4},
      {"a mouse button pages", {":ONE", "SLEEP 0", "INPUT", "IF 1 GOTO :A", ":A"}, "x,MouseLeft", {1, 2, 3, 2}, 4},
      // The first line is always read as an IF line; the first line that is
      // none runs as the default action (SLEEP waits for x).
      {"the first line is always an IF line", {"INPUT", "XX 1 GOTO :ONE", "SLEEP 0", ":ONE", "SLEEP 0"}, "1", {1, 5}, 4},
      {"the default line runs after the IF lines", {"INPUT", "XX 1 GOTO :ONE", "SLEEP 0", ":ONE", "SLEEP 0"}, "2,x",
       {1, 4, 5}, 4},
      {"later lines only while they begin with IF",
       {"INPUT", "IF 1 GOTO :ONE", "if 2 GOTO :TWO", "SLEEP 0", ":TWO", "SLEEP 0"}, "2", {1, 4}, 4},
      {"an IF line without a colon", {"INPUT", "IF 1 NOTHING", "SLEEP 0"}, "1", {1, 3}, 4},
      // The target is missing: the first script line is read (and meets the
      // tests after INPUT), the line loop goes on with the second.
      {"a missing IF target", {"' top", "INPUT", "IF 1 GOTO :NONE", "SLEEP 0"}, "1,2", {1, 2, 2}, 4},
      // A bare RETURN only clears the return: the next RETURN is passed over.
      {"a bare RETURN", {"INPUT", "IF 1 GOTO :ONE", ":MENU", "SLEEP 0", ":ONE", "RETURN", "RETURN :MENU", "SLEEP 0"},
       "1", {1, 6, 7, 8}, 4},
      // A GOTO whose label is missing clears the return as well: the RETURN
      // left by the second menu is passed over.
      {"a missing GOTO target clears the return",
       {"SLEEP 0", "INPUT", "IF 1 GOTO :ONE", "RETURN :OUT", "SLEEP 0", ":ONE", "GOTO :NOWHERE", ":OUT"}, "a,1,b,2,c",
       {1, 2, 7, 1, 2, 5, 6, 7, 1}, 4},
  });
}

TEST(Flow, WaitPaging) {
  const std::vector<std::string> pages = {":ONE", "WAIT", ":TWO", "WAIT", ":THREE", "WAIT"};
  std::vector<OrderCase> cases;
  for (const char* forward : {"Right", "Down", "PgDn", "MouseRight", "MouseMiddle"})
    cases.push_back({forward, pages, forward, {1, 2, 4}, 4});
  const std::vector<OrderCase> more = {
      {"Left", pages, "Right,Right,Left", {1, 2, 4, 6, 4}, 4},
      {"Up", pages, "Right,Right,Up", {1, 2, 4, 6, 4}, 4},
      {"PgUp", pages, "Right,Right,PgUp", {1, 2, 4, 6, 4}, 4},
      {"MouseLeft", pages, "Right,Right,MouseLeft", {1, 2, 4, 6, 4}, 4},
      {"back on the first page starts it again", pages, "Left", {1, 2, 2}, 4},
      // The line after the first label (the WAIT) meets the tests after
      // WAIT; the line loop reads on after it.
      {"Home", pages, "Right,Home", {1, 2, 4, 3, 4}, 4},
      {"past the last page restarts the script", pages, "Right,Right,Right", {1, 2, 4, 6, 1, 2}, 4},
      {"End only ends the wait", pages, "End", {1, 2, 3, 4}, 4},
      {"a function key only ends the wait", pages, "F1", {1, 2, 3, 4}, 4},
      {"an ordinary key only ends the wait", pages, "x", {1, 2, 3, 4}, 4},
      {"ESC ends the show", pages, "Esc", {1, 2}, 0},
      // The last line read meets the tests after WAIT.
      {"forward on the last page before STOP", {":ONE", "WAIT", "STOP"}, "Right", {1, 2}, 0},
      {"Home without any label", {"WAIT", "' x"}, "Home", {1, 1}, 4},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  ExpectOrder(cases);
}

TEST(Flow, FirstPageLineMeetsTheTestsUnfolded) {
  struct Case {
    const char* line;
    std::string row2;
  };
  const Case cases[] = {{"PRINT \"ab\"", "ab"}, {"print \"ab\"", "  "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ShowRun r = RunShow(CrLf({"AT 1,1", "COLOR 7,0", ":ONE", c.line, "AT 2,1", "WAIT"}), {"--keys", "Home"});
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_EQ(TracedLines(r.trace), (std::vector<int>{1, 2, 3, 4, 5, 6, 5, 6})) << r.trace;
    EXPECT_EQ(r.Text(1, 1, 2), "ab");
    EXPECT_EQ(r.Text(2, 1, 2), c.row2);
  }
}

TEST(Flow, PauseEndsOnAnyKeyAndNeverPages) {
  ExpectOrder({
      {"an extended key", {":ONE", "PAUSE", ":TWO", "SLEEP 0"}, "Right", {1, 2, 3, 4}, 4},
      {"a button", {":ONE", "PAUSE", ":TWO", "SLEEP 0"}, "MouseLeft", {1, 2, 3, 4}, 4},
      {"an ordinary key", {"PAUSE", "SLEEP 0"}, "x", {1, 2}, 4},
      {"ESC", {"PAUSE", "SLEEP 0"}, "Esc", {1}, 0},
  });
  // A key typed before the pause is discarded: the pause waits for the next.
  ShowRun r = RunShow(CrLf({"SHAKE 0", "PAUSE", "' after"}), {"--keys", "@10:x,@20:y"});
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_EQ(TracedLines(r.trace), (std::vector<int>{1, 2}));
}

TEST(Flow, DelayTicks) {
  struct Case {
    const char* line;
    const char* keys;
    int64_t endNs;  // when the line after DELAY runs; -1: the show ended
  };
  // The show starts the DELAY within tick 0.
  const Case cases[] = {
      {"DELAY .1", "", TickStartNs(2)},    // 1.8 rounds to 2
      {"DELAY 2", "", TickStartNs(36)},
      {"DELAY 0", "", DelayUnitsToNs(1)},  // at once
      {"DELAY -1", "", DelayUnitsToNs(1)},
      {"DELAY .25", "", TickStartNs(4)},   // 4.5: half to even
      {"DELAY .75", "", TickStartNs(14)},  // 13.5: half to even
      {"delay 1.5", "", TickStartNs(27)},
      {"DELAY 2", "@500:x", 500000000},    // a key ends it at once
      {"DELAY 2", "@500:MouseLeft", 500000000},
      {"DELAY 2", "@500:Esc", -1},
      {"DELAY 2", "x", TickStartNs(36)},   // untimed keys wait for the viewer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " keys " + c.keys);
    ShowRun r = RunShow(CrLf({c.line, "' after"}), {"--keys", c.keys});
    EXPECT_EQ(r.status, 0) << r.err;
    auto trace = ParseTrace(r.trace);
    if (c.endNs < 0) {
      EXPECT_EQ(trace.size(), 1u) << r.trace;
      continue;
    }
    ASSERT_EQ(trace.size(), 2u) << r.trace;
    EXPECT_DOUBLE_EQ(trace[1].ms, Ms(c.endNs)) << r.trace;
  }
}

TEST(Flow, Loops) {
  auto body = [](int n) {
    std::vector<std::string> lines = {"DOLOOP"};
    for (int i = 1; i <= n; ++i) lines.push_back("' body " + std::to_string(i));
    lines.push_back("LOOP 2");
    lines.push_back("' after");
    return lines;
  };
  std::vector<int> nineteen = {1};
  for (int pass = 0; pass < 2; ++pass)
    for (int l = 2; l <= 20; ++l) nineteen.push_back(l);
  nineteen.push_back(22);
  std::vector<int> sixTimes = {1};
  for (int pass = 0; pass < 6; ++pass) sixTimes.insert(sixTimes.end(), {2, 3, 4});
  sixTimes.push_back(6);
  ExpectOrder({
      {"3 lines, 6 times", {"DOLOOP", "' a", "' b", "' c", "LOOP 6", "' after"}, "", sixTimes, 0},
      {"LOOP 0", {"DOLOOP", "' a", "LOOP 0", "' after"}, "", {1, 4}, 0},
      {"a bare LOOP", {"DOLOOP", "' a", "LOOP", "' after"}, "", {1, 4}, 0},
      {"a negative count", {"DOLOOP", "' a", "LOOP -3", "' after"}, "", {1, 4}, 0},
      {"19 body lines", body(19), "", nineteen, 0},
      {"LOOP as the last line", {"DOLOOP", "' a", "LOOP 3"}, "", {1}, 0},
      // Replayed labels go to the page tracker like script lines.
      {"a label in the body", {"DOLOOP", ":IN", "LOOP 2", "' after"}, "", {1, 2, 2, 4}, 0},
  });
  // The trace names the recorded line and gives its folded text.
  ShowRun r = RunShow(CrLf({"DOLOOP", "' mixed Case", "LOOP 1"}) + "' after\r\n");
  auto trace = ParseTrace(r.trace);
  ASSERT_EQ(trace.size(), 3u) << r.trace;
  EXPECT_EQ(trace[1].line, 2);
  EXPECT_EQ(trace[1].text, "' MIXED CASE");
}

TEST(Flow, EscCancelsAReplay) {
  // The timed ESC arrives while the first pass types; the line loop takes it
  // after that line and cancels the replay. The second loop then runs from
  // its first body line, its full 3 times.
  const std::vector<std::string> lines = {
      "AT 1,1", "DOLOOP", "STYPE \"a\"", "LOOP 5", "DOLOOP", "STYPE \"b\"", "' second", "LOOP 3", "' after",
  };
  ShowRun r = RunShow(CrLf(lines), {"--keys", "@30:Esc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TracedLines(r.trace), (std::vector<int>{1, 2, 3, 5, 6, 7, 6, 7, 6, 7, 9})) << r.trace;
  // Without a replay, ESC ends the show.
  ShowRun end = RunShow(CrLf({"AT 1,1", "STYPE \"a\"", "' after"}), {"--keys", "@30:Esc"});
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(TracedLines(end.trace), (std::vector<int>{1, 2}));
}

TEST(Flow, BadInput) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* keys;
    std::string err;  // standard error: the message and the line
  };
  std::vector<std::string> twenty = {"DOLOOP"};
  for (int i = 1; i <= 20; ++i) twenty.push_back("' body " + std::to_string(i));
  twenty.insert(twenty.end(), {"LOOP 2", "' after"});
  const Case cases[] = {
      {"20 body lines", twenty, "", "Subscript out of range\nin script line 21: ' body 20\n"},
      {"the script ends inside a DOLOOP", {"DOLOOP", "' a"}, "", "Input past end of file\nin script line 2: ' a\n"},
      {"a lower-case loop line", {"DOLOOP", "' a", "loop 2"}, "", "Input past end of file\nin script line 3: loop 2\n"},
      {"the script ends inside a menu", {"INPUT", "IF 1 GOTO :A"}, "2",
       "Input past end of file\nin script line 2: IF 1 GOTO :A\n"},
      {"INPUT as the last line", {"' menu", "INPUT"}, "1", "Input past end of file\nin script line 2: INPUT\n"},
      {"the first label is the last line", {"WAIT", ":ONE"}, "Home", "Input past end of file\nin script line 2: :ONE\n"},
      {"a replayed line", {"DOLOOP", "PRINT \"x\"", "LOOP 2", "' after"}, "",
       "Illegal function call\nin script line 2: PRINT \"x\"\n"
       "textshow: PRINT needs a position: AT row,column first (rows 1-25, columns 1-80)\n"},
      {"DELAY too long for single precision", {"DELAY 1E39"}, "", "Overflow\nin script line 1: DELAY 1E39\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRun r = RunShow(CrLf(c.lines), {"--keys", c.keys});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, c.err);
  }
}

// The pointer of WAIT and PAUSE, looked at in the machine itself.
struct PointerShow {
  std::unique_ptr<Show> show = std::make_unique<Show>();
  explicit PointerShow(bool mouseEnabled, const char* keys) {
    ResetMachine(show->machine);
    MouseReset(show->machine);
    show->settings.mouseEnabled = mouseEnabled ? -1 : 0;
    std::string error;
    auto events = ParseKeyList(keys, error);
    HeadlessSetEvents(show->machine.frontend->headless, *events);
  }
  const MouseDriver& mouse() const { return show->machine.mouse; }
};

TEST(Flow, WaitAndPauseShowThePointer) {
  using Handler = void (*)(Show&);
  struct Case {
    const char* name;
    Handler run;
  };
  const Case cases[] = {{"WAIT", RunWait}, {"PAUSE", RunPause}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // No input comes: the run stops while the pointer is shown at row 2,
      // column 6.
      PointerShow p(true, "");
      EXPECT_THROW(c.run(*p.show), ProgramEnd);
      EXPECT_EQ(p.mouse().visibility, 0);
      EXPECT_EQ(p.mouse().x, 40);
      EXPECT_EQ(p.mouse().y, 10);
    }
    {
      PointerShow p(true, "x");
      c.run(*p.show);
      EXPECT_EQ(p.mouse().visibility, -1);  // hidden again
      EXPECT_EQ(p.mouse().x, 40);
    }
    {
      PointerShow p(false, "");
      EXPECT_THROW(c.run(*p.show), ProgramEnd);
      EXPECT_EQ(p.mouse().visibility, -1);
      EXPECT_EQ(p.mouse().x, 320);  // where the reset left it
    }
  }
}

}  // namespace
}  // namespace textshow
