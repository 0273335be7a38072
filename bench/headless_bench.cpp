// Headless speed: how many times faster than real time a headless run
// plays a show of all 37 transition effects (every effect, five rounds),
// as the show's time (the virtual clock at its last line) over the wall
// time of the whole run, the median of several runs. Two ways: recording a
// frame at every wait into a frames file (--every-wait --frames), and a
// plain run that records nothing. Targets: at least 1000 x and 5000 x.
//
//   textshow_bench_headless [runs [textshow]]
//
// runs: 7 unless given; textshow: another build of the program to measure
// (an older one, to compare).
#include <algorithm>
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

constexpr int kRounds = 5;

// The time of the last line of a trace, in ms (0 when there is none).
double LastTraceMs(const fs::path& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  size_t t = last.find("\"t\": ");
  return t == std::string::npos ? 0.0 : std::atof(last.c_str() + t + 5);
}

struct Mode {
  const char* name;
  std::vector<std::string> options;
  double target;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  if (runs < 1) {
    std::fprintf(stderr, "usage: textshow_bench_headless [runs [textshow]]\n");
    return 2;
  }
  const std::string binary = argc > 2 ? argv[2] : TEXTSHOW_BINARY;
  fs::path dir = bench::MakeBenchFolder();
  if (dir.empty()) return 1;
  bench::WriteEffectsShow(dir, true, kRounds, "STOP\r\n");

  // The show's time, from a traced run (the virtual clock does not depend
  // on what is recorded).
  if (bench::Run({binary, "--headless", "--seed", "1", "--trace", "trace.jsonl", "SHOW.EXE"}, dir) != 0) {
    std::fprintf(stderr, "the traced run failed (in %s)\n", dir.c_str());
    return 1;
  }
  double showMs = LastTraceMs(dir / "trace.jsonl");
  if (showMs <= 0) {
    std::fprintf(stderr, "the trace holds no time (in %s)\n", dir.c_str());
    return 1;
  }
  std::printf("textshow_bench_headless: %d effects x %d rounds, show time %.0f ms, median of %d runs\n",
              bench::kEffects, kRounds, showMs, runs);

  const Mode modes[] = {
      {"--every-wait --frames", {"--every-wait", "--frames", "frames.jsonl"}, 1000.0},
      {"plain", {}, 5000.0},
  };
  bool ok = true;
  for (const Mode& mode : modes) {
    std::vector<std::string> args = {binary, "--headless", "--seed", "1"};
    args.insert(args.end(), mode.options.begin(), mode.options.end());
    args.push_back("SHOW.EXE");
    std::vector<double> walls;
    for (int i = 0; i < runs; ++i) {
      // Each run writes a new frames file (truncating the last one's would
      // be timed too).
      fs::remove(dir / "frames.jsonl");
      int64_t start = textshow::MonotonicNs();
      int status = bench::Run(args, dir);
      walls.push_back(static_cast<double>(textshow::MonotonicNs() - start) / 1e6);
      if (status != 0) {
        std::fprintf(stderr, "%s: textshow exit status %d\n", mode.name, status);
        return 1;
      }
    }
    std::sort(walls.begin(), walls.end());
    double wall = walls[walls.size() / 2];
    double speed = showMs / wall;
    bool met = speed >= mode.target;
    ok = ok && met;
    std::printf("%-24s wall %8.2f ms  %8.0f x real time  (target >= %.0f x) %s\n", mode.name, wall, speed,
                mode.target, met ? "met" : "MISSED");
  }
  fs::remove_all(dir);
  std::printf("%s\n", ok ? "all targets met" : "a target was missed");
  return ok ? 0 : 1;
}
