// The window under a virtual X display (Xvfb, with whatever OpenGL it
// offers: Mesa's software rasterizer, llvmpipe, on a machine without a
// GPU): textshow plays the 37 transition effects in a window, and this
// program reports the CPU time textshow used against the wall time of the
// effects, and each effect's time (from --trace) against its nominal time
// (the same show headless). Targets: at most 10 % of a core, every effect
// within 1 %.
//
//   textshow_bench_window [WIDTHxHEIGHT [OTHER-TEXTSHOW]]
//     (the X screen, 1920x1080 unless given; another build of textshow to
//     measure instead of this one)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_show.h"
#include "frontends/monotonic.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string screen = argc > 1 ? argv[1] : "1920x1080";
  const std::string binary = argc > 2 ? fs::absolute(argv[2]).string() : std::string(TEXTSHOW_BINARY);
  fs::path dir = bench::MakeBenchFolder();
  if (dir.empty()) return 1;
  bench::WriteEffectsShow(dir, true, 1, "STOP\r\n");
  bench::Run({binary, "--headless", "--seed", "1", "--trace", "nominal.jsonl", "SHOW.EXE"}, dir);
  std::vector<double> nominal = bench::EffectStarts(bench::ReadTrace(dir / "nominal.jsonl"));
  if (nominal.empty()) {
    std::fprintf(stderr, "the headless run did not trace every effect (in %s)\n", dir.c_str());
    return 1;
  }
  std::string display;
  pid_t xvfb = bench::StartXvfb(screen, display);
  if (display.empty()) {
    std::fprintf(stderr, "Xvfb did not start (is the xvfb package installed?)\n");
    return 1;
  }
  std::printf("textshow_bench_window: %d effects in a window on Xvfb %s (%s), nominal %.0f ms\n", bench::kEffects,
              display.c_str(), screen.c_str(), nominal.back() - nominal.front());
  std::fflush(stdout);
  int64_t started = textshow::MonotonicNs();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execl(binary.c_str(), binary.c_str(), "--window", "--seed", "1", "--trace", "real.jsonl", "SHOW.EXE",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  int64_t wall = textshow::MonotonicNs() - started;
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  std::vector<double> real = bench::EffectStarts(bench::ReadTrace(dir / "real.jsonl"));
  if (real.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the window run failed (status %d; in %s)\n", status, dir.c_str());
    return 1;
  }
  double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  std::printf("\n%-7s %10s %10s %8s\n", "effect", "nominal ms", "real ms", "error");
  double worst = 0;
  int above = 0;
  for (int e = 0; e < bench::kEffects; ++e) {
    size_t k = static_cast<size_t>(e);
    double n = nominal[k + 1] - nominal[k], r = real[k + 1] - real[k];
    if (n < 1.0) {
      std::printf("%-7d %10.2f %10.2f (no wait)\n", e + 1, n, r);
      continue;
    }
    double pct = 100.0 * (r - n) / n;
    worst = std::max(worst, std::fabs(pct));
    if (std::fabs(pct) > 1.0) ++above;
    std::printf("%-7d %10.2f %10.2f %+7.2f %%\n", e + 1, n, r, pct);
  }
  double effectsMs = real.back() - real.front();
  double cpuPct = 100.0 * cpuMs / (static_cast<double>(wall) / 1e6);
  bool ok = cpuPct <= 10.0 && worst <= 1.0;
  std::printf("\nCPU: %.0f ms in %.0f ms of the whole run (effects %.0f ms) = %.1f %% of a core (target <= 10 %%)\n",
              cpuMs, static_cast<double>(wall) / 1e6, effectsMs, cpuPct);
  std::printf("durations: worst error %.2f %%, %d effects above 1 %% (target: every effect within 1 %%)\n", worst,
              above);
  std::printf("%s\n", ok ? "all targets met" : "a target was missed");
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
