// Helpers for the tests of the built-in demo: its embedded files, its
// script as lines, and the trace of a run read back.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/demo.h"

namespace textshow::testing {

inline const DemoFile* FindDemoFile(std::string_view name) {
  for (const DemoFile& f : DemoFiles())
    if (name == f.name) return &f;
  return nullptr;
}

inline std::string DemoFileText(std::string_view name) {
  const DemoFile* f = FindDemoFile(name);
  return f ? std::string(reinterpret_cast<const char*>(f->bytes), f->size) : std::string();
}

// The demo's script lines as the player reads them (ended by CR LF).
inline std::vector<std::string> DemoScriptLines() {
  std::string text = DemoFileText("DEMO.TXT");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// For each script line (1-based), the label line of the page it is on ("" before the first).
inline std::vector<std::string> PageOfEachLine(const std::vector<std::string>& lines) {
  std::vector<std::string> page(lines.size() + 1);
  std::string current;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i][0] == ':') current = lines[i];
    page[i + 1] = current;
  }
  return page;
}

struct TraceLine {
  double t = 0;
  int line = 0;
  std::string text;  // UTF-8, as the trace writes it
};

// Reads the JSON Lines of --trace: {"t": ms, "line": n, "text": "..."}.
inline std::vector<TraceLine> ParseTrace(const std::string& trace) {
  std::vector<TraceLine> out;
  size_t start = 0;
  while (start < trace.size()) {
    size_t end = trace.find('\n', start);
    if (end == std::string::npos) end = trace.size();
    std::string l = trace.substr(start, end - start);
    start = end + 1;
    TraceLine tl;
    size_t t = l.find("\"t\": "), n = l.find("\"line\": "), x = l.find("\"text\": \"");
    if (t == std::string::npos || n == std::string::npos || x == std::string::npos) continue;
    tl.t = std::strtod(l.c_str() + t + 5, nullptr);
    tl.line = std::atoi(l.c_str() + n + 8);
    for (size_t i = x + 9; i < l.size() && l[i] != '"'; ++i) {
      if (l[i] == '\\' && i + 1 < l.size()) {
        char e = l[++i];
        if (e == 'u' && i + 4 < l.size()) {
          tl.text += static_cast<char>(std::strtol(l.substr(i + 1, 4).c_str(), nullptr, 16));
          i += 4;
        } else {
          tl.text += e;
        }
      } else {
        tl.text += l[i];
      }
    }
    out.push_back(tl);
  }
  return out;
}

}  // namespace textshow::testing
