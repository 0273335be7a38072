// The processor time of shows that loop without letting time pass, in the
// terminal (a pseudo-terminal of 80 x 26) and in the window (a virtual X
// display): such a show still presents its page and sleeps between
// stretches of lines, so that it takes little of a core and ESC ends it.
// Each show plays for a while; the CPU time textshow used over the second
// half of the while (all its threads, from /proc) is set against the wall
// time, and for the terminal the time ESC takes to end the show is
// measured too. Target: under 5 % of a core.
//
//   textshow_bench_busy_loop [seconds [textshow]]
//     (seconds of each run, 10 unless given; another build of textshow to
//     measure instead of this one)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_show.h"
#include "frontends/monotonic.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTargetPercent = 5.0;

struct Loop {
  const char* name;
  std::vector<std::string> lines;
  bool escEnds = true;  // ESC ends the show (during a loop's replay it ends the replay only)
};

// Loops that let no time pass: a jump to no label (the search reads the
// whole script and starts again from the top), a jump back to a label over
// lines that draw, and a replayed DOLOOP that the jump starts again (ESC
// during a replay ends the replay, not the show, so ESC cannot end this
// one: it is measured for its processor time only).
const std::vector<Loop> kLoops = {
    {"GOTO :NOWHERE", {"COLOR 14,1", "CLS", "AT 5,10", "PRINT \"looping\"", "GOTO :NOWHERE"}},
    {"drawing loop", {"COLOR 15,1", "CLS", ":AGAIN", "AT 5,10", "PRINT \"drawing\"", "COLOR 14,1", "AT 6,10",
                      "PRINT \"again\"", "GOTO :AGAIN"}},
    {"DOLOOP", {"COLOR 15,2", "CLS", "DOLOOP", "AT 7,10", "PRINT \"replayed\"", "LOOP 30000", "GOTO :NOWHERE"}, false},
};

// User and system time of every thread of the process, in seconds.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  // Fields from the state on (the third): utime and stime are the 14th and 15th.
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < stat.size() && fields.size() < 13) {
    size_t space = stat.find(' ', at);
    if (space == std::string::npos) space = stat.size();
    fields.push_back(stat.substr(at, space - at));
    at = space + 1;
  }
  if (fields.size() < 13) return -1;
  double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / ticks;
}

void Sleep(double seconds) {
  textshow::SleepUntilMonotonic(textshow::MonotonicNs() + static_cast<int64_t>(seconds * 1e9));
}

// Reads and drops what the terminal shows, for a while.
void Drain(int master, double seconds) {
  int64_t until = textshow::MonotonicNs() + static_cast<int64_t>(seconds * 1e9);
  char buf[65536];
  while (textshow::MonotonicNs() < until) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && read(master, buf, sizeof buf) <= 0) return;
  }
}

// The CPU share over the second half of `seconds`, in percent of a core.
double MeasureShare(pid_t pid, double seconds, int master) {
  auto wait = [&](double s) {
    if (master >= 0)
      Drain(master, s);
    else
      Sleep(s);
  };
  wait(seconds / 2);
  double cpu0 = ProcessCpuSeconds(pid);
  int64_t t0 = textshow::MonotonicNs();
  wait(seconds / 2);
  double cpu1 = ProcessCpuSeconds(pid);
  double wall = static_cast<double>(textshow::MonotonicNs() - t0) / 1e9;
  if (cpu0 < 0 || cpu1 < 0 || wall <= 0) return -1;
  return 100.0 * (cpu1 - cpu0) / wall;
}

// Waits for the child to end, at most `limit` seconds: its wait status, or
// -1 when it still runs.
int WaitFor(pid_t pid, double limit, int master) {
  int64_t until = textshow::MonotonicNs() + static_cast<int64_t>(limit * 1e9);
  while (textshow::MonotonicNs() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (master >= 0)
      Drain(master, 0.01);
    else
      Sleep(0.01);
  }
  return -1;
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool RunInTerminal(const std::string& binary, const fs::path& dir, double seconds, const Loop& loop) {
  winsize ws{};
  ws.ws_row = 26;
  ws.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    return false;
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(binary.c_str(), binary.c_str(), "SHOW.EXE", static_cast<char*>(nullptr));
    _exit(127);
  }
  double share = MeasureShare(pid, seconds, master);
  int64_t escAt = textshow::MonotonicNs();
  int status = -1;
  if (loop.escEnds) {
    if (write(master, "\x1b", 1) != 1) std::perror("write");
    status = WaitFor(pid, 5, master);
  }
  double escMs = static_cast<double>(textshow::MonotonicNs() - escAt) / 1e6;
  bool ended = status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (status < 0) Stop(pid);
  close(master);
  std::string esc = !loop.escEnds ? "ESC ends only the replay here (the show's rule)"
                    : ended        ? "ESC ended it in " + std::to_string(static_cast<int>(escMs)) + " ms"
                                   : "ESC did NOT end it";
  std::printf("terminal  %-14s %5.2f %% of a core  %s  %s\n", loop.name, share,
              share >= 0 && share < kTargetPercent ? "ok  " : "OVER", esc.c_str());
  return share >= 0 && share < kTargetPercent && (ended || !loop.escEnds);
}

bool RunInWindow(const std::string& binary, const fs::path& dir, double seconds, const Loop& loop,
                 const std::string& display) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execl(binary.c_str(), binary.c_str(), "--window", "SHOW.EXE", static_cast<char*>(nullptr));
    _exit(127);
  }
  double share = MeasureShare(pid, seconds, -1);
  kill(pid, SIGTERM);
  if (WaitFor(pid, 5, -1) < 0) Stop(pid);
  std::printf("window    %-14s %5.2f %% of a core  %s\n", loop.name, share,
              share >= 0 && share < kTargetPercent ? "ok" : "OVER");
  return share >= 0 && share < kTargetPercent;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: textshow_bench_busy_loop [seconds [textshow]]\n");
    return 2;
  }
  const std::string binary = argc > 2 ? fs::absolute(argv[2]).string() : std::string(TEXTSHOW_BINARY);
  fs::path root = bench::MakeBenchFolder();
  if (root.empty()) return 1;
  std::printf("shows that loop without letting time pass, %.0f s each (CPU over the second half), target under "
              "%.0f %% of a core\n",
              seconds, kTargetPercent);
  std::fflush(stdout);
  std::string display;
  pid_t xvfb = bench::StartXvfb("1920x1080", display);
  if (display.empty()) std::printf("window: Xvfb did not start, not measured\n");
  bool ok = true;
  int n = 0;
  for (const Loop& loop : kLoops) {
    fs::path dir = root / std::to_string(++n);
    fs::create_directory(dir);
    std::string script;
    for (const std::string& l : loop.lines) script += l + "\r\n";
    std::vector<uint8_t> carrier = textshow::PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
    bench::WriteFile(dir / "SHOW.EXE", std::string(carrier.begin(), carrier.end()));
    ok = RunInTerminal(binary, dir, seconds, loop) && ok;
    std::fflush(stdout);
    if (!display.empty()) ok = RunInWindow(binary, dir, seconds, loop, display) && ok;
    std::fflush(stdout);
  }
  if (xvfb > 0) Stop(xvfb);
  fs::remove_all(root);
  return ok ? 0 : 1;
}
