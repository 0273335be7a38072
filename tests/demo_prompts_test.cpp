// The built-in demo's waits tell the truth: every page that ends with WAIT
// shows a prompt naming where its keys lead, and the keys lead there. Each
// page is played headless from its label (--start) up to its WAIT, then
// once more with an ordinary key, with → and with ←.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/cli.h"
#include "demo_support.h"
#include "show_runner.h"

namespace textshow {
namespace {

constexpr const char* kEnds = "";  // the key ends the show

struct Case {
  const char* page;
  const char* before;  // keys for the waits before the page's WAIT (PAUSE, SLEEP)
  const char* says;    // the prompt on the screen at the WAIT
  const char* anyKey;  // the page an ordinary key leads to
  const char* right;   // the page → leads to
};

const Case kCases[] = {
    {":TITLE", "", "Any key or ► starts the tour", ":MENU", ":MENU"},
    {":EFFECTS", "", "Any key or ►: the first family, the wipes", ":WIPES", ":WIPES"},
    {":WIPES", "", "► or any key: the blinds", ":BLINDS", ":BLINDS"},
    {":BLINDS", "", "► or any key: the slides", ":SLIDES", ":SLIDES"},
    {":SLIDES", "", "► or any key: doors and bands", ":DOORS", ":DOORS"},
    {":DOORS", "", "► or any key: the random ones", ":RANDOM", ":RANDOM"},
    {":RANDOM", "", "► or any key: FXDELAY and CLR", ":FXDELAY", ":FXDELAY"},
    {":FXDELAY", "", "Any key: the menu   ► Drawing", ":MENU", ":DRAWING"},
    {":DRAWING", "", "► or any key: PAINT, BORDER and SHAKE", ":DRAWING2", ":DRAWING2"},
    {":DRAWING2", "", "Any key: the menu   ► Text", ":MENU", ":TEXT"},
    {":TEXT", "", "Any key: the menu   ► Banners", ":MENU", ":BANNERS"},
    {":BANNERS", "", "► or any key: wide and blinking banners", ":BANNERS2", ":BANNERS2"},
    {":BANNERS2", "", "Any key: the menu   ► Speaker", ":MENU", ":SPEAKER"},
    {":SPEAKER", "", "► or any key: music with PLAY and XPLAY", ":SPEAKER2", ":SPEAKER2"},
    {":SPEAKER2", "", "Any key: the menu   ► Sound Blaster", ":MENU", ":BLASTER"},
    {":BLASTER", "", "Any key: the menu   ► Libraries", ":MENU", ":LIBRARY"},
    {":LIBRARY", "", "► or any key: an animation with DOLOOP", ":LIBRARY2", ":LIBRARY2"},
    {":LIBRARY2", "", "Any key: the menu   ► Flow", ":MENU", ":FLOW"},
    {":FLOW", "", "Any key or ►: the next page", ":FLOW2", ":FLOW2"},
    {":FLOW2", "Space,Space", "► or any other key goes on", ":FLOW3", ":FLOW3"},
    // Reached by the menu's choice, so RETURN :MENU jumps.
    {":FLOW3", "", "any key goes back to the menu", ":MENU", ":THEEND"},
    {":THEEND", "", "Any key leaves the show", kEnds, kEnds},
};

struct PageRun {
  int status = -1;
  std::string err;
  std::string screen;     // the --dump-text page
  std::string lastPage;   // the label of the page of the last line run
  std::string lastText;   // that line
};

PageRun PlayFrom(const std::string& page, const std::string& keys) {
  testing::TempDir dir;
  std::string trace = (dir.path / "trace.jsonl").string();
  std::string dump = (dir.path / "screen.txt").string();
  std::vector<std::string> args = {"demo", "--headless", "--seed", "1", "--start", page, "--trace", trace, "--dump-text", dump};
  if (!keys.empty()) {
    args.push_back("--keys");
    args.push_back(keys);
  }
  std::ostringstream out, err;
  PageRun run;
  run.status = RunTextshow(args, out, err, false);
  run.err = err.str();
  run.screen = testing::ReadText(dump);
  std::vector<testing::TraceLine> lines = testing::ParseTrace(testing::ReadText(trace));
  std::vector<std::string> pageOf = testing::PageOfEachLine(testing::DemoScriptLines());
  if (!lines.empty() && lines.back().line > 0 && static_cast<size_t>(lines.back().line) < pageOf.size()) {
    run.lastPage = pageOf[static_cast<size_t>(lines.back().line)];
    run.lastText = lines.back().text;
  }
  return run;
}

std::string Then(const std::string& before, const std::string& keys) {
  return before.empty() ? keys : keys.empty() ? before : before + "," + keys;
}

// Where a key took the show: the page it waits on next, or kEnds.
std::string WhereTo(const PageRun& run) { return run.status == 0 ? kEnds : run.lastPage; }

// The pages whose lines hold a WAIT, read from the script itself.
std::set<std::string> WaitPages() {
  std::vector<std::string> lines = testing::DemoScriptLines();
  std::vector<std::string> pageOf = testing::PageOfEachLine(lines);
  std::set<std::string> pages;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "WAIT") pages.insert(pageOf[i + 1]);
  return pages;
}

// The label line before `page` in the script: where ← leads.
std::string LabelBefore(const std::string& page) {
  std::string before;
  for (const std::string& l : testing::DemoScriptLines()) {
    if (l.empty() || l[0] != ':') continue;
    if (l == page) return before;
    before = l;
  }
  return "";
}

TEST(DemoPrompts, EveryWaitPageHasACase) {
  std::set<std::string> cased;
  for (const Case& c : kCases) cased.insert(c.page);
  EXPECT_EQ(cased, WaitPages());
}

TEST(DemoPrompts, EachWaitShowsItsPrompt) {
  for (const Case& c : kCases) {
    PageRun run = PlayFrom(c.page, c.before);
    EXPECT_EQ(run.status, 4) << c.page << ": " << run.err;
    EXPECT_EQ(run.lastPage, c.page) << c.page << ": the run left the page before its WAIT";
    EXPECT_EQ(run.lastText, "WAIT") << c.page;
    EXPECT_NE(run.screen.find(c.says), std::string::npos) << c.page << " does not say \"" << c.says << "\":\n" << run.screen;
    // A page after the first says what ← does.
    if (!LabelBefore(c.page).empty()) {
      EXPECT_NE(run.screen.find("◄"), std::string::npos) << c.page << " does not name ←:\n" << run.screen;
    }
  }
}

TEST(DemoPrompts, TheKeysLeadWhereThePromptSays) {
  struct Key {
    const char* name;
    const char* Case::*to;
  };
  const Key keys[] = {{"Space", &Case::anyKey}, {"Enter", &Case::anyKey}, {"Right", &Case::right}};
  for (const Case& c : kCases) {
    for (const Key& k : keys) {
      PageRun run = PlayFrom(c.page, Then(c.before, k.name));
      EXPECT_TRUE(run.status == 0 || run.status == 4) << c.page << ", " << k.name << ": " << run.err;
      EXPECT_EQ(WhereTo(run), std::string(c.*k.to)) << c.page << ", " << k.name;
    }
  }
}

// The keys a page needs before its WAIT ("" for a page without a case).
std::string KeysBefore(const std::string& page) {
  for (const Case& c : kCases)
    if (page == c.page) return c.before;
  return "";
}

// ← plays the page before again, and it looks as it did when the show came
// to it going forward: every page sets up what it shows itself.
TEST(DemoPrompts, LeftGoesBackToThePageBeforeAsItWas) {
  for (const Case& c : kCases) {
    std::string before = LabelBefore(c.page);
    if (before.empty()) continue;  // the first page: ← starts it again
    PageRun back = PlayFrom(c.page, Then(Then(c.before, "Left"), KeysBefore(before)));
    EXPECT_EQ(back.status, 4) << c.page << ": " << back.err;
    EXPECT_EQ(back.lastPage, before) << c.page;
    PageRun forward = PlayFrom(before, KeysBefore(before));
    EXPECT_EQ(back.lastText, forward.lastText) << c.page << " back to " << before;
    EXPECT_EQ(back.screen, forward.screen) << c.page << " back to " << before;
  }
}

std::string Rights(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += i ? ",Right" : "Right";
  return keys;
}

// The end of a section, reached from the menu by a choice or by paging on:
// an ordinary key goes where the prompt says either way.
TEST(DemoPrompts, AnyKeyAtASectionEndGoesWhereItsPromptSaysHoweverThePageWasReached) {
  struct Walk {
    const char* name;
    std::string keys;  // from the menu to the page
    const char* page;
    const char* anyKey;
  };
  const Walk walks[] = {
      {"the transitions, paged into from the menu", Rights(7), ":FXDELAY", ":MENU"},
      {"the drawing, paged into from the menu", Rights(9), ":DRAWING2", ":MENU"},
      {"the libraries, paged into from the menu", Rights(17), ":LIBRARY2", ":MENU"},
      {"the flow, chosen in the menu", "8,Right,Space,Space,Right", ":FLOW3", ":MENU"},
      // RETURN :MENU jumps only after a menu choice.
      {"the flow, paged into from the menu", Rights(19) + ",Space,Space,Right", ":FLOW3", ":THEEND"},
  };
  for (const Walk& w : walks) {
    PageRun there = PlayFrom(":MENU", w.keys);
    EXPECT_EQ(there.status, 4) << w.name << ": " << there.err;
    EXPECT_EQ(there.lastPage, w.page) << w.name;
    EXPECT_EQ(there.lastText, "WAIT") << w.name;
    PageRun on = PlayFrom(":MENU", w.keys + ",Space");
    EXPECT_EQ(WhereTo(on), w.anyKey) << w.name;
  }
}

}  // namespace
}  // namespace textshow
