// The terminal renderer against ncurses on the same frames: the frames of
// headless runs (the 37 effects, and the demo's walk through its tour),
// recorded at every wait and at 60 a second, are turned into terminal
// bytes by textshow's renderer and by ncursesw (mvwadd_wch with extended
// colour pairs of the same 256-colour indices, then refresh, into a
// pseudo-terminal of 80 x 25). Both byte streams are played into libvterm,
// and every picture must be exactly the frame's. Printed: bytes per
// effect, per family of effects and for the whole show, ours beside
// ncurses's and beside the lower bound (the cells each frame changes, by
// the UTF-8 length of their glyphs), and for a show of crawling lines.
// Targets: ours at most ncurses's for every family and for the crawling
// lines, and at most 2 x the lower bound on the demo's walk.
//
//   textshow_bench_terminal_replay
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/cp437.h"
#include "bench_show.h"
#include "ncurses_screen.h"
#include "vterm_screen.h"
#include "frontends/terminal_colors.h"
#include "frontends/terminal_render.h"

namespace fs = std::filesystem;
using namespace textshow;

namespace {

constexpr int kWidth = bench::kTermWidth;
constexpr int kHeight = bench::kTermHeight;
constexpr ColorTier kTier = ColorTier::Palette256;

struct TimedFrame {
  double ms;
  Frame frame;
};

// The frames of a frames file.
std::vector<TimedFrame> ReadFrames(const fs::path& path) {
  std::vector<TimedFrame> frames;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t t = line.find("\"t\": "), c = line.find("\"cells\": \"");
    if (t == std::string::npos || c == std::string::npos || line.size() < c + 10 + 8000) continue;
    TimedFrame f;
    f.ms = std::atof(line.c_str() + t + 5);
    for (int i = 0; i < kFrameCells; ++i) {
      unsigned v = 0;
      std::sscanf(line.c_str() + c + 10 + i * 4, "%4x", &v);
      f.frame.cells[static_cast<size_t>(i)] = static_cast<uint16_t>((v >> 8) | ((v & 0xFF) << 8));
    }
    frames.push_back(f);
  }
  return frames;
}

// The times of the trace lines that begin with a prefix.
std::vector<double> TraceTimes(const fs::path& path, const std::string& prefix) {
  std::vector<double> times;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t t = line.find("\"t\": "), text = line.find("\"text\": \"");
    if (t == std::string::npos || text == std::string::npos) continue;
    if (line.compare(text + 9, prefix.size(), prefix) == 0) times.push_back(std::atof(line.c_str() + t + 5));
  }
  return times;
}

// A libvterm screen fed a byte stream, compared with the picture meant.
struct Emulator {
  bench::VtermScreen term;
  VTermScreen* const screen = term.screen;
  void Feed(const std::string& bytes) { term.Feed(bytes); }
  // Every cell's glyph and colours (the foreground of a blank aside); the
  // first cell that differs goes to `where`.
  bool Shows(const TermScreen& want, std::string* where = nullptr) {
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
        const TermCell& w = want.cells[static_cast<size_t>(r * kWidth + c)];
        char32_t glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
        bool same = glyph == w.glyph && VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == VgaTo256(w.bg) &&
                    (w.fg == kAnyColor || (VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx == VgaTo256(w.fg)));
        if (!same) {
          if (where) {
            char text[120];
            std::snprintf(text, sizeof text, "row %d, column %d: U+%04X wanted, U+%04X shown", r + 1, c + 1,
                          static_cast<unsigned>(w.glyph), static_cast<unsigned>(glyph));
            *where = text;
          }
          return false;
        }
      }
    }
    return true;
  }
};

struct Totals {
  size_t frames = 0, ours = 0, curses = 0, bound = 0;
  void Add(const Totals& t) {
    frames += t.frames;
    ours += t.ours;
    curses += t.curses;
    bound += t.bound;
  }
};

struct Replay {
  std::vector<Totals> perFrame;  // the first frame (a whole screen for both) counts nothing
  size_t oursWrong = 0, cursesWrong = 0;
  std::string firstCursesWrong;  // where ncurses's first wrong picture differs
};

// Plays the frames through both, frame by frame.
Replay ReplayFrames(const std::vector<TimedFrame>& frames) {
  Replay out;
  bench::Curses curses;
  if (!bench::OpenCurses(curses, kWidth, kHeight)) {
    std::fprintf(stderr, "ncurses could not start on a pseudo-terminal\n");
    std::exit(1);
  }
  Emulator oursScreen, cursesScreen;
  oursScreen.Feed(TakeTerminalSequence(false));
  TermRenderState state;
  state.plainControls = true;
  TermScreen shown;
  bool first = true;
  for (const TimedFrame& f : frames) {
    TermScreen want = ComposeScreen(f.frame, kWidth, kHeight, true);
    Totals t;
    t.frames = 1;
    for (size_t i = 0; i < want.cells.size(); ++i)
      if (first || want.cells[i] != shown.cells[i]) t.bound += bench::Utf8Length(want.cells[i].glyph);
    std::string ours = RenderScreen(state, want, kTier);
    std::string theirs = bench::CursesDraw(curses, want);
    t.ours = ours.size();
    t.curses = theirs.size();
    oursScreen.Feed(ours);
    cursesScreen.Feed(theirs);
    if (!oursScreen.Shows(want)) ++out.oursWrong;
    std::string where;
    if (!cursesScreen.Shows(want, &where) && out.cursesWrong++ == 0) out.firstCursesWrong = where;
    if (first) t = Totals{};
    out.perFrame.push_back(t);
    shown = want;
    first = false;
  }
  bench::CloseCurses(curses);
  return out;
}

double Ratio(size_t a, size_t b) { return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0; }

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  const std::string binary = TEXTSHOW_BINARY;
  fs::path dir = bench::MakeBenchFolder();
  if (dir.empty()) return 1;
  bench::WriteEffectsShow(dir, true, 1, "STOP\r\n");
  const std::string keys =
      "Enter,1,Right,PgDn,Down,MouseRight,Space,MouseMiddle,Enter,2,Right,Enter,3,Enter,4,PgDn,Enter,5,Right,Enter,"
      "6,Enter,7,MouseRight,Enter,8,Right,MouseLeft,Space,Left,Enter,Space,Space,Right,Enter,q,Enter";
  bool ok = true;
  std::printf("textshow_bench_terminal_replay: frames of headless runs in %d x %d, 256 colours, striped screens\n",
              kWidth, kHeight);
  for (bool everyWait : {true, false}) {
    const char* pacing = everyWait ? "every wait" : "60 a second";
    std::vector<std::string> pace = everyWait ? std::vector<std::string>{"--every-wait"} : std::vector<std::string>{};
    std::vector<std::string> effectsRun = {binary, "--headless", "--seed", "1", "--frames", "effects.jsonl",
                                           "--trace", "trace.jsonl", "SHOW.EXE"};
    effectsRun.insert(effectsRun.begin() + 2, pace.begin(), pace.end());
    std::vector<std::string> demoRun = {binary, "demo", "--headless", "--seed", "3", "--keys", keys, "--frames",
                                        "demo.jsonl"};
    demoRun.insert(demoRun.begin() + 3, pace.begin(), pace.end());
    if (bench::Run(effectsRun, dir) != 0 || bench::Run(demoRun, dir) != 0) {
      std::fprintf(stderr, "a headless run failed (in %s)\n", dir.c_str());
      return 1;
    }
    std::vector<TimedFrame> effectFrames = ReadFrames(dir / "effects.jsonl");
    std::vector<double> starts = TraceTimes(dir / "trace.jsonl", "LOAD ");
    std::vector<double> end = TraceTimes(dir / "trace.jsonl", "STOP");
    if (starts.size() != bench::kEffects || end.empty()) {
      std::fprintf(stderr, "the trace does not hold every effect (in %s)\n", dir.c_str());
      return 1;
    }
    starts.push_back(end.back() + 1);
    Replay effects = ReplayFrames(effectFrames);
    std::vector<Totals> perEffect(bench::kEffects);
    for (size_t i = 0; i < effectFrames.size(); ++i) {
      int e = 0;
      while (e + 1 < bench::kEffects && effectFrames[i].ms >= starts[static_cast<size_t>(e) + 1]) ++e;
      // An effect without waits presents nothing of its own: its picture
      // comes at the first wait of the next effect, at that effect's start.
      if (e > 0 && effectFrames[i].ms == starts[static_cast<size_t>(e)] &&
          starts[static_cast<size_t>(e)] - starts[static_cast<size_t>(e) - 1] < 1.0)
        --e;
      perEffect[static_cast<size_t>(e)].Add(effects.perFrame[i]);
    }
    std::printf("\n%s: %zu frames of the effects show (pictures wrong: ours %zu, ncurses %zu%s%s)\n", pacing,
                effectFrames.size(), effects.oursWrong, effects.cursesWrong, effects.cursesWrong ? "; first at " : "",
                effects.firstCursesWrong.c_str());
    std::printf("%-22s %7s %10s %10s %10s %8s %8s\n", "family", "frames", "ours", "ncurses", "bound", "/ncurses",
                "/bound");
    Totals show;
    for (const bench::Family& fam : bench::kFamilies) {
      Totals t;
      for (int e : fam.effects) t.Add(perEffect[static_cast<size_t>(e - 1)]);
      show.Add(t);
      bool met = t.ours <= t.curses;
      ok = ok && met;
      std::printf("%-22s %7zu %10zu %10zu %10zu %8.2f %8.2f %s\n", fam.name, t.frames, t.ours, t.curses, t.bound,
                  Ratio(t.ours, t.curses), Ratio(t.ours, t.bound), met ? "" : "ABOVE NCURSES");
    }
    std::printf("%-22s %7zu %10zu %10zu %10zu %8.2f %8.2f\n", "whole show", show.frames, show.ours, show.curses,
                show.bound, Ratio(show.ours, show.curses), Ratio(show.ours, show.bound));
    std::printf("per effect (ours / ncurses):");
    for (int e = 0; e < bench::kEffects; ++e)
      std::printf("%s %d: %.2f", e % 8 == 0 ? "\n " : "", e + 1,
                  Ratio(perEffect[static_cast<size_t>(e)].ours, perEffect[static_cast<size_t>(e)].curses));
    std::printf("\n");

    // Crawling lines: a ticker in a window of a row, and one across the
    // whole row.
    std::vector<std::string> crawlRun = {binary, "--headless", "--seed", "1", "--frames", "crawl.jsonl", "CRAWL.EXE"};
    crawlRun.insert(crawlRun.begin() + 2, pace.begin(), pace.end());
    const std::string crawlScript =
        "COLOR 7,1\r\nCLS\r\nAT 5,5\r\nPRINT \"a ticker below\"\r\nCRWLAT 17,26,55,4\r\nCOLOR 14,0\r\n"
        "CRAWL \"+++ CRAWL: a news ticker +++\"\r\nCRWLAT 22,1,80,4\r\nCOLOR 15,4\r\n"
        "CRAWL \"across the whole row, right to left, one cell a step\"\r\nSTOP\r\n";
    std::vector<uint8_t> crawlCarrier = PackCarrier(std::vector<uint8_t>(crawlScript.begin(), crawlScript.end()));
    bench::WriteFile(dir / "CRAWL.EXE", std::string(crawlCarrier.begin(), crawlCarrier.end()));
    if (bench::Run(crawlRun, dir) != 0) {
      std::fprintf(stderr, "the crawl's headless run failed (in %s)\n", dir.c_str());
      return 1;
    }
    Replay crawl = ReplayFrames(ReadFrames(dir / "crawl.jsonl"));
    Totals crawled;
    for (const Totals& t : crawl.perFrame) crawled.Add(t);
    bool crawlMet = crawled.ours <= crawled.curses;
    ok = ok && crawlMet && crawl.oursWrong == 0;
    std::printf("crawling lines: %zu frames, ours %zu bytes, ncurses %zu: %.2f x ncurses (target <= 1) %s "
                "(pictures wrong: ours %zu, ncurses %zu)\n",
                crawled.frames, crawled.ours, crawled.curses, Ratio(crawled.ours, crawled.curses),
                crawlMet ? "met" : "MISSED", crawl.oursWrong, crawl.cursesWrong);

    std::vector<TimedFrame> demoFrames = ReadFrames(dir / "demo.jsonl");
    Replay demo = ReplayFrames(demoFrames);
    Totals walk;
    for (const Totals& t : demo.perFrame) walk.Add(t);
    bool met = Ratio(walk.ours, walk.bound) <= 2.0;
    ok = ok && met && effects.oursWrong == 0 && demo.oursWrong == 0;
    std::printf("demo's walk: %zu frames, ours %zu bytes, ncurses %zu, bound %zu: %.2f x the bound (target <= 2) %s, "
                "%.2f x ncurses (pictures wrong: ours %zu, ncurses %zu%s%s)\n",
                walk.frames, walk.ours, walk.curses, walk.bound, Ratio(walk.ours, walk.bound), met ? "met" : "MISSED",
                Ratio(walk.ours, walk.curses), demo.oursWrong, demo.cursesWrong, demo.cursesWrong ? "; first at " : "",
                demo.firstCursesWrong.c_str());
  }
  fs::remove_all(dir);
  std::printf("\n%s\n", ok ? "all targets met" : "a target was missed");
  return ok ? 0 : 1;
}
