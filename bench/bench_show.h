// What the benchmarks share: the two screen files of the effects show, the
// show itself (every transition effect in turn), and running textshow as a
// child process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/carrier.h"
#include "frontends/monotonic.h"

namespace bench {

inline constexpr int kEffects = 37;

// A fresh folder under /tmp for a benchmark's files; an empty path (and
// the reason on standard error) when none can be made.
inline std::filesystem::path MakeBenchFolder() {
  char pattern[] = "/tmp/textshow-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return {};
  }
  return pattern;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A screen file: FDh, segment B800h, offset 0, length 4000 (little-endian),
// then 2000 cells of character and attribute. The two pages differ in
// every cell, in glyph and colours; B's glyphs are the box-drawing and
// block characters (three bytes each in UTF-8), A's are letters. Striped
// rows change colour from row to row; otherwise each screen is of one
// colour.
inline std::string ScreenFile(bool second, bool striped) {
  std::string s = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  for (int i = 0; i < 2000; ++i) {
    int row = i / 80, column = i % 80;
    uint8_t ch, attr;
    if (!second) {
      ch = static_cast<uint8_t>('A' + (row + column) % 26);
      attr = (row % 2 == 0 || !striped) ? 0x1E : 0x2F;
    } else {
      ch = static_cast<uint8_t>(0xB0 + (row * 3 + column) % 48);
      attr = (row % 3 == 0 || !striped) ? 0x4E : (row % 3 == 1) ? 0x70 : 0x3C;
    }
    s += static_cast<char>(ch);
    s += static_cast<char>(attr);
  }
  return s;
}

// Writes A.SCR, B.SCR and SHOW.EXE into dir: the effects 1 to 37 in turn
// (A and B alternating), the whole list `rounds` times, then `ending`
// (script lines, CR LF each).
inline void WriteEffectsShow(const std::filesystem::path& dir, bool striped, int rounds, const std::string& ending) {
  WriteFile(dir / "A.SCR", ScreenFile(false, striped));
  WriteFile(dir / "B.SCR", ScreenFile(true, striped));
  std::string script;
  for (int r = 0; r < rounds; ++r)
    for (int n = 1; n <= kEffects; ++n)
      script += "LOAD " + std::string(n % 2 ? "A" : "B") + ".SCR " + std::to_string(n) + "\r\n";
  script += ending;
  std::vector<uint8_t> carrier = textshow::PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  WriteFile(dir / "SHOW.EXE", std::string(carrier.begin(), carrier.end()));
}

// The time (ms) and text of each line of a trace.
struct TraceLine {
  double ms;
  std::string text;
};

inline std::vector<TraceLine> ReadTrace(const std::filesystem::path& path) {
  std::vector<TraceLine> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t t = line.find("\"t\": ");
    size_t text = line.find("\"text\": \"");
    if (t == std::string::npos || text == std::string::npos) continue;
    std::string body = line.substr(text + 9);
    body = body.substr(0, body.rfind('"'));
    lines.push_back({std::atof(line.c_str() + t + 5), body});
  }
  return lines;
}

// When each effect of the effects show began (its LOAD line was read) and
// when the line after the last one began; empty when the trace does not
// hold them all.
inline std::vector<double> EffectStarts(const std::vector<TraceLine>& trace) {
  std::vector<double> starts;
  for (const TraceLine& l : trace) {
    if (l.text.rfind("LOAD ", 0) == 0 || (!starts.empty() && starts.size() == kEffects)) starts.push_back(l.ms);
  }
  if (starts.size() != kEffects + 1) starts.clear();
  return starts;
}

// Runs a program in dir with standard input and output on /dev/null;
// returns its exit status (-1 when it did not exit).
inline int Run(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts Xvfb on a display number of its own choosing; its pid, and the
// display's name in `name` (empty when it did not start).
inline pid_t StartXvfb(const std::string& screen, std::string& name) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 3);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", (screen + "x24").c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  int64_t until = textshow::MonotonicNs() + 20000000000;
  while (textshow::MonotonicNs() < until) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) name = ":" + number;
  return pid;
}

}  // namespace bench
