// The terminal frontend under load: textshow plays a show of all 37
// transition effects in a pseudo-terminal of 80 x 25, and this program
// reports per effect the bytes written to the terminal against a lower
// bound (the cells each frame changed, by the UTF-8 length of their glyphs;
// cursor moves and colours not counted), the time the effect took against
// its nominal time (a headless run of the same show, whose virtual clock
// only moves at the waits), and the CPU time textshow spends while a PAUSE
// waits 10 s. Targets: bytes <= 2 x the lower bound over the whole show,
// every effect within 1 % of its nominal time, at most 0.5 % of a core
// while waiting.
//
//   textshow_bench_terminal [truecolor|256|16] [striped|plain]
//
// The screens' rows are striped in colours (the hardest case: the column
// effects change colour from cell to cell), or each screen is of one
// colour, as most shows' screens are mostly.
//
// textshow plays the show's sound when it finds a sound device, and the
// PAUSE figure then includes the sound's cost; SDL_AUDIODRIVER=dummy gives
// it a stand-in device where there is none.
//
// Beside textshow's bytes stand ncurses's for the same pictures: every
// picture the terminal showed (as libvterm reads it from textshow's bytes)
// is drawn by ncursesw into a pseudo-terminal of its own (cells through
// mvwadd_wch in extended colour pairs of the same 256-colour indices, then
// refresh), and its bytes go to the same effect; the picture ncurses makes
// is checked in libvterm too. Target: ours at most ncurses's for every
// family of effects. (ncurses draws in 256 colours: with truecolor,
// textshow's colour changes are longer; 256 compares like with like.)
//
// The frames are told apart by the synchronized-output brackets the
// renderer puts around each one; the emulator that counts the changed cells
// is libvterm.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "frontends/monotonic.h"
#include "bench_show.h"
#include "vterm_screen.h"
#include "frontends/terminal_colors.h"
#include "ncurses_screen.h"

namespace fs = std::filesystem;

namespace {

using bench::EffectStarts;
using bench::kEffects;
using bench::ReadTrace;
using bench::TraceLine;
using bench::Run;
constexpr int kWidth = bench::kTermWidth;
constexpr int kHeight = bench::kTermHeight;
constexpr double kPauseSeconds = 10.0;

// CPU time of every thread of a process, in ns (from the scheduler's
// statistics, which count nanoseconds; the clock ticks of /proc/PID/stat
// are too coarse for a fraction of a percent).
// The names of a process's threads (SDL's audio thread shows when a sound
// device is open).
std::string ThreadNames(pid_t pid) {
  std::string names;
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(tasks.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(tasks + "/" + e->d_name + "/comm");
      std::string name;
      std::getline(in, name);
      names += (names.empty() ? "" : ", ") + name;
    }
    closedir(d);
  }
  return names;
}

int64_t ProcessCpuNs(pid_t pid) {
  int64_t total = 0;
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(tasks.c_str());
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
    long long ns = 0;
    if (in >> ns) total += ns;
  }
  closedir(d);
  return total;
}

// What the terminal shows in a cell, as far as it can be seen: a blank's
// foreground does not show.
struct Look {
  uint32_t glyph;
  VTermColor fg, bg;
};

bool SameLook(const Look& a, const Look& b) {
  if (a.glyph != b.glyph) return false;
  if (!vterm_color_is_equal(&a.bg, &b.bg)) return false;
  return a.glyph == ' ' || vterm_color_is_equal(&a.fg, &b.fg);
}

struct Emulator {
  bench::VtermScreen term;
  VTermScreen* const screen = term.screen;
  std::vector<Look> Snapshot() {
    std::vector<Look> looks;
    looks.reserve(kWidth * kHeight);
    for (int r = 0; r < kHeight; ++r) {
      for (int c = 0; c < kWidth; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
        vterm_screen_convert_color_to_rgb(screen, &cell.fg);
        vterm_screen_convert_color_to_rgb(screen, &cell.bg);
        looks.push_back({cell.chars[0] == 0 ? ' ' : cell.chars[0], cell.fg, cell.bg});
      }
    }
    return looks;
  }
};

// The picture as VGA colours: each colour the nearest of the 16 as the
// terminal shows them (palette); a blank's foreground is any.
textshow::TermScreen AsScreen(const std::vector<Look>& looks, const textshow::Rgb palette[16]) {
  auto nearest = [&](const VTermColor& c) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
      int dr = c.rgb.red - palette[i].r, dg = c.rgb.green - palette[i].g, db = c.rgb.blue - palette[i].b;
      int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    return static_cast<uint8_t>(best);
  };
  textshow::TermScreen screen;
  screen.width = kWidth;
  screen.height = kHeight;
  screen.cells.resize(looks.size());
  for (size_t i = 0; i < looks.size(); ++i) {
    textshow::TermCell& cell = screen.cells[i];
    cell.glyph = looks[i].glyph;
    cell.bg = nearest(looks[i].bg);
    cell.fg = looks[i].glyph == ' ' ? textshow::kAnyColor : nearest(looks[i].fg);
  }
  return screen;
}

// Whether two pictures look the same (a blank's foreground aside).
bool SamePicture(const textshow::TermScreen& a, const textshow::TermScreen& b) {
  for (size_t i = 0; i < a.cells.size(); ++i) {
    const textshow::TermCell &x = a.cells[i], &y = b.cells[i];
    if (x.glyph != y.glyph || x.bg != y.bg || (x.glyph != U' ' && x.fg != y.fg)) return false;
  }
  return true;
}

struct Frame {
  int64_t atNs;  // when the frame's last byte arrived (this program's clock)
  std::string bytes;
};

}  // namespace

int main(int argc, char** argv) {
  // ncurses takes wide characters in the locale's encoding.
  std::setlocale(LC_ALL, "C.UTF-8");
  std::string tier = argc > 1 ? argv[1] : "truecolor";
  std::string screens = argc > 2 ? argv[2] : "striped";
  if (screens != "striped" && screens != "plain") {
    std::fprintf(stderr, "usage: textshow_bench_terminal [truecolor|256|16] [striped|plain]\n");
    return 2;
  }
  const std::string binary = TEXTSHOW_BINARY;

  fs::path dir = bench::MakeBenchFolder();
  if (dir.empty()) return 1;
  bench::WriteEffectsShow(dir, screens == "striped", 1, "PAUSE\r\nSTOP\r\n");

  // The nominal times: the same show headless, on the virtual clock.
  Run({binary, "--headless", "--every-wait", "--seed", "1", "--trace", "nominal.jsonl", "SHOW.EXE"}, dir);
  std::vector<double> nominal = EffectStarts(ReadTrace(dir / "nominal.jsonl"));
  if (nominal.empty()) {
    std::fprintf(stderr, "the headless run did not trace every effect (in %s)\n", dir.c_str());
    return 1;
  }
  double nominalShowMs = nominal.back() - nominal.front();

  // The show in a pseudo-terminal.
  winsize ws = bench::TermWindowSize();
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    execl(binary.c_str(), binary.c_str(), "--colors", tier.c_str(), "--seed", "1", "--trace", "real.jsonl",
          "SHOW.EXE", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::printf("textshow_bench_terminal: %d effects in an %d x %d pseudo-terminal, colours %s, %s screens; nominal %.0f ms\n",
              kEffects, kWidth, kHeight, tier.c_str(), screens.c_str(), nominalShowMs);
  std::fflush(stdout);

  std::vector<Frame> frames;
  std::string pending;
  int64_t started = textshow::MonotonicNs(), lastOutput = 0;
  auto readSome = [&](int timeoutMs) -> bool {
    pollfd pfd{master, POLLIN, 0};
    int n = poll(&pfd, 1, timeoutMs);
    if (n <= 0) return true;
    char buf[65536];
    ssize_t got = read(master, buf, sizeof buf);
    if (got <= 0) return errno == EINTR || errno == EAGAIN;
    int64_t now = textshow::MonotonicNs();
    lastOutput = now;
    pending.append(buf, static_cast<size_t>(got));
    static const std::string kEnd = "\x1b[?2026l";
    size_t end;
    while ((end = pending.find(kEnd)) != std::string::npos) {
      frames.push_back({now, pending.substr(0, end + kEnd.size())});
      pending.erase(0, end + kEnd.size());
    }
    return true;
  };
  // Until the PAUSE: the show has had about its nominal time and the
  // terminal has been quiet for longer than any step of an effect waits.
  constexpr int64_t kQuietNs = 400000000;
  while (true) {
    if (!readSome(20)) break;
    int64_t now = textshow::MonotonicNs();
    if (now - started > static_cast<int64_t>(nominalShowMs * 0.9e6) && lastOutput != 0 && now - lastOutput > kQuietNs)
      break;
    if (now - started > static_cast<int64_t>(nominalShowMs * 3e6) + 10000000000) {
      std::fprintf(stderr, "the show did not reach its PAUSE\n");
      kill(pid, SIGTERM);
      return 1;
    }
  }
  size_t framesBeforePause = frames.size();
  int64_t pauseSeenAt = lastOutput;
  std::string threads = ThreadNames(pid);
  int64_t cpuBefore = ProcessCpuNs(pid), wallBefore = textshow::MonotonicNs();
  size_t bytesInPause = 0;
  while (textshow::MonotonicNs() - wallBefore < static_cast<int64_t>(kPauseSeconds * 1e9)) {
    size_t before = pending.size();
    for (const Frame& f : frames) before += f.bytes.size();
    readSome(100);
    size_t after = pending.size();
    for (const Frame& f : frames) after += f.bytes.size();
    bytesInPause += after - before;
  }
  int64_t cpuAfter = ProcessCpuNs(pid), wallAfter = textshow::MonotonicNs();
  // A key ends the PAUSE; STOP ends the show.
  ssize_t ignored = write(master, " ", 1);
  (void)ignored;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) readSome(50);
  close(master);

  std::vector<double> real = EffectStarts(ReadTrace(dir / "real.jsonl"));
  if (real.empty()) {
    std::fprintf(stderr, "the terminal run did not trace every effect (in %s)\n", dir.c_str());
    return 1;
  }
  // This program's clock against textshow's: the frame that came last
  // before the pause is the one presented when the PAUSE began.
  double offsetMs = static_cast<double>(pauseSeenAt - started) / 1e6 - real.back();

  // Bytes and lower bounds, frame by frame, to the effect that ran when the
  // frame arrived.
  std::vector<size_t> bytes(kEffects, 0), bound(kEffects, 0), frameCount(kEffects, 0), cursesBytes(kEffects, 0),
      oursBytes(kEffects, 0);
  Emulator emulator, cursesEmulator;
  std::vector<Look> shown = emulator.Snapshot();
  // The colours as the terminal shows textshow's (the tier's) and
  // ncurses's (the 256-colour indices).
  textshow::Rgb oursPalette[16], cursesPalette[16];
  for (int i = 0; i < 16; ++i) {
    uint8_t c = static_cast<uint8_t>(i);
    cursesPalette[i] = textshow::Xterm256Rgb(textshow::VgaTo256(c));
    oursPalette[i] = tier == "truecolor" ? textshow::VgaRgb(c) : cursesPalette[i];
  }
  const bool compareCurses = tier != "16";  // the 16 ANSI colours are the terminal's own
  bench::Curses curses;
  if (compareCurses && !bench::OpenCurses(curses, kWidth, kHeight)) {
    std::fprintf(stderr, "ncurses could not start on a pseudo-terminal\n");
    return 1;
  }
  size_t cursesWrong = 0;
  for (size_t i = 0; i < framesBeforePause; ++i) {
    const Frame& f = frames[i];
    emulator.term.Feed(f.bytes);
    std::vector<Look> now = emulator.Snapshot();
    size_t least = 0;
    for (size_t c = 0; c < now.size(); ++c)
      if (!SameLook(now[c], shown[c])) least += bench::Utf8Length(now[c].glyph);
    size_t theirs = 0, ours = 0;
    if (compareCurses) {
      textshow::TermScreen picture = AsScreen(now, oursPalette);
      std::string drawn = bench::CursesDraw(curses, picture);
      cursesEmulator.term.Feed(drawn);
      if (!SamePicture(AsScreen(cursesEmulator.Snapshot(), cursesPalette), picture)) ++cursesWrong;
      // The first frame draws the whole screen for both: it counts nothing.
      if (i > 0) {
        theirs = drawn.size();
        ours = f.bytes.size();
      }
    }
    shown = std::move(now);
    double at = static_cast<double>(f.atNs - started) / 1e6 - offsetMs;
    int effect = 0;
    while (effect + 1 < kEffects && at > real[static_cast<size_t>(effect) + 1] + 0.5) ++effect;
    // An effect without waits presents nothing of its own: a frame that
    // arrives while it runs is the last one of the effect before, late.
    while (effect > 0 && nominal[static_cast<size_t>(effect) + 1] - nominal[static_cast<size_t>(effect)] < 1.0) --effect;
    bytes[static_cast<size_t>(effect)] += f.bytes.size();
    bound[static_cast<size_t>(effect)] += least;
    cursesBytes[static_cast<size_t>(effect)] += theirs;
    oursBytes[static_cast<size_t>(effect)] += ours;
    ++frameCount[static_cast<size_t>(effect)];
  }

  // An effect without waits (1, 24, 25) shows its last picture at the next
  // effect's first wait: its frame is counted there.
  std::printf("\n%-7s %7s %9s %9s %6s   %10s %10s %8s\n", "effect", "frames", "bytes", "bound", "ratio", "nominal ms",
              "real ms", "error");
  double worstRatio = 0, worstError = 0;
  size_t totalBytes = 0, totalBound = 0;
  bool timeOk = true;
  int effectsAbove = 0;
  std::string above;
  for (int e = 0; e < kEffects; ++e) {
    size_t k = static_cast<size_t>(e);
    double n = nominal[k + 1] - nominal[k];
    double r = real[k + 1] - real[k];
    double ratio = bound[k] ? static_cast<double>(bytes[k]) / static_cast<double>(bound[k]) : 0.0;
    totalBytes += bytes[k];
    totalBound += bound[k];
    char error[32];
    if (n >= 1.0) {
      double pct = 100.0 * (r - n) / n;
      std::snprintf(error, sizeof error, "%+7.2f %%", pct);
      worstError = std::max(worstError, std::fabs(pct));
      if (std::fabs(pct) > 1.0) timeOk = false;
    } else {
      std::snprintf(error, sizeof error, "(no wait)");
    }
    if (ratio > 2.0) {
      ++effectsAbove;
      char one[32];
      std::snprintf(one, sizeof one, "%s%d (%.2f x)", above.empty() ? "" : ", ", e + 1, ratio);
      above += one;
    }
    worstRatio = std::max(worstRatio, ratio);
    char ratioText[16];
    if (bound[k])
      std::snprintf(ratioText, sizeof ratioText, "%6.2f", ratio);
    else
      std::snprintf(ratioText, sizeof ratioText, "%6s", "-");
    std::printf("%-7d %7zu %9zu %9zu %s   %10.2f %10.2f %s\n", e + 1, frameCount[k], bytes[k], bound[k], ratioText, n,
                r, error);
  }
  double cpuPct = 100.0 * static_cast<double>(cpuAfter - cpuBefore) / static_cast<double>(wallAfter - wallBefore);
  double showRatio = totalBound ? static_cast<double>(totalBytes) / static_cast<double>(totalBound) : 0.0;
  bool bytesOk = showRatio <= 2.0;
  std::printf("\nbytes: all effects %zu for a lower bound of %zu: %.2f x (target <= 2)\n", totalBytes, totalBound,
              showRatio);
  std::printf("       per effect: %d of %d within 2 x, worst %.2f x%s%s\n", kEffects - effectsAbove, kEffects,
              worstRatio, above.empty() ? "" : "; above: ", above.c_str());
  std::printf("durations: worst error %.2f %% (target within 1 %%)\n", worstError);
  std::printf("PAUSE: %.3f ms of CPU in %.1f s = %.3f %% of a core, %zu bytes written (target <= 0.5 %%)\n",
              static_cast<double>(cpuAfter - cpuBefore) / 1e6, static_cast<double>(wallAfter - wallBefore) / 1e9,
              cpuPct, bytesInPause);
  std::printf("       (textshow had used %.1f ms of CPU when the PAUSE began; its threads: %s)\n",
              static_cast<double>(cpuBefore) / 1e6, threads.c_str());
  std::printf("textshow exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  bool cursesOk = true;
  if (compareCurses) {
    bench::CloseCurses(curses);
    // The first picture (the whole screen, and taking the terminal, for
    // both) counts for neither.
    std::printf("\nncurses on the same %zu pictures (pictures ncurses got wrong: %zu):\n", framesBeforePause,
                cursesWrong);
    std::printf("%-22s %10s %10s %9s\n", "family", "ours", "ncurses", "/ncurses");
    size_t allOurs = 0, allCurses = 0;
    for (const bench::Family& fam : bench::kFamilies) {
      size_t ours = 0, theirs = 0;
      for (int e : fam.effects) {
        ours += oursBytes[static_cast<size_t>(e - 1)];
        theirs += cursesBytes[static_cast<size_t>(e - 1)];
      }
      allOurs += ours;
      allCurses += theirs;
      bool met = ours <= theirs;
      cursesOk = cursesOk && met;
      std::printf("%-22s %10zu %10zu %9.2f %s\n", fam.name, ours, theirs,
                  theirs ? static_cast<double>(ours) / static_cast<double>(theirs) : 0.0, met ? "" : "ABOVE NCURSES");
    }
    std::printf("%-22s %10zu %10zu %9.2f\n", "whole show", allOurs, allCurses,
                allCurses ? static_cast<double>(allOurs) / static_cast<double>(allCurses) : 0.0);
    std::printf("(target: ours <= ncurses for every family)\n");
  }
  bool ok = bytesOk && timeOk && cpuPct <= 0.5 && cursesOk;
  // The bytes target is taken over the whole show: the lower bound counts
  // no cursor moves, and the effects that change one cell in each of many
  // rows (the wipes across, the vertical blinds) cannot come within 2 x of
  // it one by one; the per-effect figures above show where they stand.
  std::printf("%s\n", ok ? "all targets met (bytes over the whole show)" : "a target was missed");
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
