// Benchmark (not a test): the built-in demo's tour exported to each format
// by the real textshow, one process per format. Prints for each the show
// time against the CPU time the export took (how many times faster than
// real time, with the target), the wall time and the process's peak memory.
// Then an hour of show in each format, for the peak memory (at most 100 MB):
// a picture that changes every 50 ms, and for the page formats a page every
// 4 s (--advance at each PAUSE: a show that comes back to a WAIT it was
// paged on from, looking the same, ends the export there).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/monotonic.h"

namespace {

// The demo test's walk: every section of the menu, and the end.
constexpr const char* kWalk =
    "Enter,1,Right,PgDn,Down,MouseRight,Space,MouseMiddle,Enter,2,Right,Enter,3,Enter,4,PgDn,Enter,5,Right,Enter,"
    "6,Enter,7,MouseRight,Enter,8,Right,MouseLeft,Space,Left,Enter,Space,Space,Right,Enter,q,Enter";

struct Child {
  int status = -1;
  double cpuSeconds = 0;
  double wallSeconds = 0;
  long peakKb = 0;
};

Child Run(const std::vector<std::string>& args) {
  Child c;
  int64_t start = textshow::MonotonicNs();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage{};
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) c.status = WEXITSTATUS(status);
  c.wallSeconds = static_cast<double>(textshow::MonotonicNs() - start) / 1e9;
  c.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  c.peakKb = usage.ru_maxrss;
  return c;
}

// The time of the last line of a trace, in seconds.
double LastTraceSeconds(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  size_t t = last.find("\"t\": ");
  return t == std::string::npos ? 0 : std::strtod(last.c_str() + t + 5, nullptr) / 1000;
}

}  // namespace

int main() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("textshow-export-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string trace = (dir / "trace.jsonl").string();
  Run({TEXTSHOW_BINARY, "demo", "--headless", "--seed", "1", "--keys", kWalk, "--trace", trace});
  double show = LastTraceSeconds(trace);
  std::printf("the demo's tour: %.1f s of show\n\n", show);
  std::printf("%-12s %10s %10s %12s %8s %10s\n", "format", "CPU s", "wall s", "x real time", "target", "peak MB");
  struct Format {
    const char* name;
    const char* file;
    std::vector<std::string> extra;
    double target;
  };
  const Format formats[] = {
      {"asciicast", "demo.cast", {}, 500},
      {"GIF", "demo.gif", {}, 100},
      {"PNG pages", "demo.png", {"--pages"}, 200},
      {"MP4", "demo.mp4", {}, 20},
      {"WebM", "demo.webm", {}, 20},
      {"PDF", "demo.pdf", {}, 200},
      {"WAV", "demo.wav", {}, 0},
  };
  int failures = 0;
  for (const Format& f : formats) {
    std::vector<std::string> args = {TEXTSHOW_BINARY, "demo", "--export", (dir / f.file).string(), "--seed", "1",
                                     "--keys", kWalk, "--quiet"};
    args.insert(args.end(), f.extra.begin(), f.extra.end());
    Child c = Run(args);
    double ratio = c.cpuSeconds > 0 ? show / c.cpuSeconds : 0;
    char target[16] = "-";
    if (f.target > 0) std::snprintf(target, sizeof target, ">= %.0f", f.target);
    std::printf("%-12s %10.3f %10.3f %12.0f %8s %10.1f%s\n", f.name, c.cpuSeconds, c.wallSeconds, ratio, target,
                static_cast<double>(c.peakKb) / 1024, c.status == 0 ? "" : "  (the export failed)");
    if (c.status != 0 || (f.target > 0 && ratio < f.target)) ++failures;
  }

  // An hour of show.
  std::ofstream(dir / "TICK.TXT") << "COLOR 15,1\r\nCLS\r\n:TOP\r\nAT 2,2\r\nPRINT \"tick\"\r\nDELAY .05\r\n"
                                     "AT 2,2\r\nPRINT \"tock\"\r\nDELAY .05\r\nGOTO :TOP\r\n";
  std::ofstream(dir / "PAGES.TXT") << "COLOR 15,1\r\n:P1\r\nCLS\r\nAT 2,2\r\nPRINT \"page\"\r\nPAUSE\r\n"
                                      ":P2\r\nCOLOR 14,4\r\nCLS\r\nAT 12,30\r\nPRINT \"another page\"\r\nPAUSE\r\n"
                                      "GOTO :P1\r\n";
  for (const char* name : {"TICK", "PAGES"})
    Run({TEXTSHOW_BINARY, "pack", (dir / (std::string(name) + ".TXT")).string(), "-o",
         (dir / (std::string(name) + ".EXE")).string()});
  std::printf("\nan hour of show\n%-12s %10s %10s %12s %8s %10s\n", "format", "CPU s", "wall s", "x real time", "target",
              "peak MB");
  struct Long {
    const char* name;
    const char* show;
    const char* file;
    std::vector<std::string> extra;
  };
  const Long longs[] = {
      {"asciicast", "TICK", "hour.cast", {}}, {"GIF", "TICK", "hour.gif", {}},
      {"PNG pages", "PAGES", "hour.png", {"--pages"}}, {"MP4", "TICK", "hour.mp4", {}},
      {"WebM", "TICK", "hour.webm", {}},        {"PDF", "PAGES", "hour.pdf", {}},
      {"WAV", "TICK", "hour.wav", {}},
  };
  for (const Long& l : longs) {
    std::filesystem::path part = dir / "hour";
    std::filesystem::create_directories(part);
    std::vector<std::string> args = {TEXTSHOW_BINARY, "export", (dir / (std::string(l.show) + ".EXE")).string(), "-o",
                                     (part / l.file).string(), "--stop-after", "3600000", "--quiet"};
    args.insert(args.end(), l.extra.begin(), l.extra.end());
    Child c = Run(args);
    double peak = static_cast<double>(c.peakKb) / 1024;
    std::printf("%-12s %10.3f %10.3f %12.0f %8s %10.1f%s\n", l.name, c.cpuSeconds, c.wallSeconds,
                c.cpuSeconds > 0 ? 3600 / c.cpuSeconds : 0.0, "<= 100MB", peak,
                c.status == 0 ? "" : "  (the export failed)");
    if (c.status != 0 || peak > 100) ++failures;
    std::filesystem::remove_all(part);  // the WAV alone is 345 MB
  }
  std::filesystem::remove_all(dir);
  std::printf("\n%s\n", failures == 0 ? "every target met" : "some targets missed");
  return failures == 0 ? 0 : 1;
}
