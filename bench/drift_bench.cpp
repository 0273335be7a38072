// Drift on the real clock: shows of SLEEP lines only, of DELAY lines only,
// of music (PLAY in the foreground: normal, legato and staccato notes and
// rests), of tones (TYPE's clicks), of digitized sounds (SBPLAY), and of a
// mix (SLEEP, DELAY, effects, TYPE, PLAY, SOUND, SHAKE), each about as long
// as asked, played by textshow in pseudo-terminals of 80 x 25 (the six at
// once). Each script line's time in the trace is compared with
// the time the same line has in a headless run (the virtual clock, which
// is the nominal timing), both counted from the end of a first DELAY (the
// start-up is no part of the show's timing): printed are the last line's real and
// nominal times, their difference (the drift over the show) and the
// largest difference of any line. Target: a drift of at most 5 ms.
//
//   textshow_bench_drift [minutes [textshow]]
//
// minutes: 1 unless given (the figure is taken over 10); textshow: another
// build of the program to measure (an older one, to compare).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_show.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTargetMs = 5.0;

struct Kind {
  std::string name;
  std::vector<std::string> unit;  // script lines, repeated to make the show
};

// The times of a trace's lines in ms, in order.
std::vector<double> TraceTimes(const fs::path& path) {
  std::vector<double> times;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t t = line.find("\"t\": ");
    if (t != std::string::npos) times.push_back(std::atof(line.c_str() + t + 5));
  }
  return times;
}

// A Creative Voice File of one block of 8-bit samples at 8000 Hz (time
// constant 131), a 400 Hz square wave lasting ms milliseconds.
std::string VocFile(int ms) {
  std::string v = "Creative Voice File\x1a";
  auto word = [&](int w) {
    v += static_cast<char>(w & 0xFF);
    v += static_cast<char>((w >> 8) & 0xFF);
  };
  word(0x1A);
  word(0x010A);
  word((~0x010A + 0x1234) & 0xFFFF);
  int samples = 8 * ms;
  int length = samples + 2;
  v += '\x01';
  v += static_cast<char>(length & 0xFF);
  v += static_cast<char>((length >> 8) & 0xFF);
  v += static_cast<char>((length >> 16) & 0xFF);
  v += static_cast<char>(131);
  v += '\x00';
  for (int i = 0; i < samples; ++i) v += static_cast<char>((i / 10) % 2 ? 0x40 : 0xC0);
  v += '\x00';
  return v;
}

// The show: a first DELAY, then the unit repeated. DELAY ends where a
// clock tick begins: after the first one the show stands on the tick grid
// as it does headless, whatever the moment the program started at.
void WriteShow(const fs::path& dir, const std::vector<std::string>& unit, int repeats) {
  std::string script = "DELAY .1\r\n";
  for (int r = 0; r < repeats; ++r)
    for (const std::string& l : unit) script += l + "\r\n";
  script += "STOP\r\n";
  std::vector<uint8_t> carrier = textshow::PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  bench::WriteFile(dir / "SHOW.EXE", std::string(carrier.begin(), carrier.end()));
}

struct Player {
  pid_t pid = -1;
  int master = -1;
  int status = 0;
  bool done = false;
};

Player StartInTerminal(const std::string& binary, const fs::path& dir) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  Player p;
  p.pid = forkpty(&p.master, nullptr, nullptr, &ws);
  if (p.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    execl(binary.c_str(), binary.c_str(), "--seed", "1", "--trace", "real.jsonl", "SHOW.EXE",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (!(minutes > 0)) {
    std::fprintf(stderr, "usage: textshow_bench_drift [minutes [textshow]]\n");
    return 2;
  }
  const std::string binary = argc > 2 ? argv[2] : TEXTSHOW_BINARY;
  const std::vector<Kind> kinds = {
      {"SLEEP", {"SLEEP 1"}},
      {"DELAY", {"DELAY 1"}},
      {"music", {"PLAY T180L16O3CDEFGAB>CDEFGAB<<", "PLAY MLT240L32O4CEGCEGCEGP16", "PLAY MST120L8O2CP16CDE"}},
      {"tones", {"AT 3,3", "TYPE \"tones in a row\""}},
      {"voc", {"SBPLAY S.VOC", "SBPLAY S.VOC", "DELAY .1"}},
      {"mixed",
       {"SLEEP 1", "DELAY .5", "LOAD A.SCR 4", "AT 5,5", "TYPE \"drift\"", "PLAY T200L16O4CDEFG",
        "LOAD B.SCR 17", "SOUND 5", "SHAKE 2", "DELAY .2"}},
  };
  fs::path root = bench::MakeBenchFolder();
  if (root.empty()) return 1;

  // Each show: one unit headless gives its length, then enough units for
  // the time asked; the whole show headless gives every line's nominal time.
  std::vector<std::vector<double>> nominal;
  std::vector<Player> players;
  for (const Kind& k : kinds) {
    fs::path dir = root / k.name;
    fs::create_directory(dir);
    bench::WriteFile(dir / "A.SCR", bench::ScreenFile(false, true));
    bench::WriteFile(dir / "B.SCR", bench::ScreenFile(true, true));
    bench::WriteFile(dir / "S.VOC", VocFile(700));
    WriteShow(dir, k.unit, 1);
    bench::Run({binary, "--headless", "--seed", "1", "--trace", "unit.jsonl", "SHOW.EXE"}, dir);
    std::vector<double> unit = TraceTimes(dir / "unit.jsonl");
    double unitMs = unit.size() < 2 ? 0 : unit.back() - unit[1];
    if (unitMs <= 0) {
      std::fprintf(stderr, "%s: the headless run gave no length (in %s)\n", k.name.c_str(), dir.c_str());
      return 1;
    }
    int repeats = std::max(1, static_cast<int>(std::lround(minutes * 60000.0 / unitMs)));
    WriteShow(dir, k.unit, repeats);
    bench::Run({binary, "--headless", "--seed", "1", "--trace", "nominal.jsonl", "SHOW.EXE"}, dir);
    nominal.push_back(TraceTimes(dir / "nominal.jsonl"));
    std::printf("%-6s %d x %zu lines, nominal %.1f s\n", k.name.c_str(), repeats, k.unit.size(),
                nominal.back().empty() ? 0.0 : nominal.back().back() / 1000.0);
  }
  std::fflush(stdout);
  for (const Kind& k : kinds) players.push_back(StartInTerminal(binary, root / k.name));

  // The terminals' output is read and dropped until every show has ended.
  size_t running = players.size();
  while (running > 0) {
    std::vector<pollfd> fds;
    for (const Player& p : players)
      if (!p.done) fds.push_back({p.master, POLLIN, 0});
    poll(fds.data(), fds.size(), 200);
    for (Player& p : players) {
      if (p.done) continue;
      char buf[65536];
      while (true) {
        pollfd one{p.master, POLLIN, 0};
        if (poll(&one, 1, 0) <= 0 || read(p.master, buf, sizeof buf) <= 0) break;
      }
      if (waitpid(p.pid, &p.status, WNOHANG) == p.pid) {
        p.done = true;
        close(p.master);
        --running;
      }
    }
  }

  std::printf("\n%-6s %12s %12s %10s %16s %8s\n", "show", "nominal s", "real s", "drift ms", "largest off ms",
              "target");
  bool ok = true;
  for (size_t i = 0; i < kinds.size(); ++i) {
    std::vector<double> real = TraceTimes(root / kinds[i].name / "real.jsonl");
    const std::vector<double>& nom = nominal[i];
    int exit = WIFEXITED(players[i].status) ? WEXITSTATUS(players[i].status) : -1;
    if (real.size() != nom.size() || real.size() < 2 || exit != 0) {
      std::printf("%-6s the terminal run traced %zu lines of %zu (exit status %d)\n", kinds[i].name.c_str(),
                  real.size(), nom.size(), exit);
      ok = false;
      continue;
    }
    // Times from the end of the first DELAY on: the start-up (taking the
    // terminal, opening the sound device) is no part of the show's timing.
    auto offset = [&](size_t l) { return (real[l] - real[1]) - (nom[l] - nom[1]); };
    double largest = 0;
    for (size_t l = 1; l < real.size(); ++l) largest = std::max(largest, std::fabs(offset(l)));
    double drift = offset(real.size() - 1);
    bool met = std::fabs(drift) <= kTargetMs;
    ok = ok && met;
    std::printf("%-6s %12.3f %12.3f %+10.2f %16.2f %8s\n", kinds[i].name.c_str(), (nom.back() - nom[1]) / 1000.0,
                (real.back() - real[1]) / 1000.0, drift, largest, met ? "met" : "MISSED");
  }
  std::printf("(target: drift within %.0f ms over the show)\n%s\n", kTargetMs, ok ? "all targets met" : "a target was missed");
  fs::remove_all(root);
  return ok ? 0 : 1;
}
