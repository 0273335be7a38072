// Reading back what a headless run wrote: the trace lines and the frames.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "console/machine.h"

namespace textshow::testing {

struct TraceLine {
  double ms = 0;
  int line = 0;
  std::string text;  // as the trace escapes it
};

inline std::vector<TraceLine> ParseTrace(const std::string& trace) {
  std::vector<TraceLine> out;
  std::istringstream in(trace);
  for (std::string l; std::getline(in, l);) {
    TraceLine t;
    size_t at = l.find("\"t\": ");
    size_t line = l.find("\"line\": ");
    size_t text = l.find("\"text\": \"");
    if (at == std::string::npos || line == std::string::npos || text == std::string::npos) continue;
    t.ms = std::strtod(l.c_str() + at + 5, nullptr);
    t.line = std::atoi(l.c_str() + line + 8);
    t.text = l.substr(text + 9, l.size() - (text + 9) - 2);
    out.push_back(t);
  }
  return out;
}

// The script line numbers of the trace, in order.
inline std::vector<int> TracedLines(const std::string& trace) {
  std::vector<int> out;
  for (const TraceLine& t : ParseTrace(trace)) out.push_back(t.line);
  return out;
}

// Virtual milliseconds as the trace and frames write them (3 decimals).
inline double Ms(int64_t ns) { return static_cast<double>((ns + 500) / 1000) / 1000.0; }

// One line of a frames file: its time and the 2000 cells.
struct RecordedFrame {
  double ms = 0;     // as written, 3 decimals
  int64_t atUs = 0;  // the same in whole microseconds
  std::array<Cell, kScreenCells> cells{};
  Cell At(int row, int column) const { return cells[static_cast<size_t>((row - 1) * 80 + (column - 1))]; }
  // The characters of a row from column `from`, `count` of them.
  std::string Text(int row, int from, int count) const {
    std::string s;
    for (int c = from; c < from + count; ++c) s += static_cast<char>(CellCharacter(At(row, c)));
    return s;
  }
};

inline std::vector<RecordedFrame> ParseFrames(const std::string& frames) {
  std::vector<RecordedFrame> out;
  std::istringstream in(frames);
  for (std::string l; std::getline(in, l);) {
    size_t at = l.find("\"t\": ");
    size_t cells = l.find("\"cells\": \"");
    if (at == std::string::npos || cells == std::string::npos) continue;
    size_t hex = cells + 10;
    if (l.size() < hex + kScreenCells * 4) continue;
    RecordedFrame f;
    f.ms = std::strtod(l.c_str() + at + 5, nullptr);
    size_t dot = l.find('.', at);
    f.atUs = std::stoll(l.substr(at + 5, dot - at - 5)) * 1000 + std::stoll(l.substr(dot + 1, 3));
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    auto byte = [&](size_t i) { return static_cast<uint8_t>(nibble(l[i]) * 16 + nibble(l[i + 1])); };
    for (size_t i = 0; i < kScreenCells; ++i) f.cells[i] = MakeCell(byte(hex + i * 4), byte(hex + i * 4 + 2));
    out.push_back(f);
  }
  return out;
}

// The frame the display showed at a time: the last one recorded at or
// before it (nullptr when none was).
inline const RecordedFrame* FrameAt(const std::vector<RecordedFrame>& frames, double ms) {
  const RecordedFrame* found = nullptr;
  for (const RecordedFrame& f : frames)
    if (f.ms <= ms + 0.0005) found = &f;
  return found;
}

}  // namespace textshow::testing
