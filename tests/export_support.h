// Helpers for the export tests: shows packed into carriers, the command
// line run in the test process, headless runs' frames read back, and
// external tools run with their output captured. Frames files are read
// with show_output.h.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/carrier.h"
#include "app/cli.h"
#include "frontends/frame.h"
#include "show_output.h"
#include "show_runner.h"
#include "test_support.h"

namespace textshow::testing {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline CliRun RunCli(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CliRun r;
  r.status = RunTextshow(args, out, err, false);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// Packs the script lines (joined with CR LF) into dir/name.
inline std::string PackShow(const TempDir& dir, const std::vector<std::string>& lines,
                            const std::string& name = "SHOW.EXE") {
  std::string script = CrLf(lines);
  std::vector<uint8_t> carrier = PackCarrier(std::vector<uint8_t>(script.begin(), script.end()));
  std::filesystem::path p = dir.path / name;
  WriteBytes(p, std::string(carrier.begin(), carrier.end()));
  return p.string();
}

// The frame of a recorded line of --frames: its cells, with the cursor
// and the pointer hidden (the frames hold neither).
inline Frame FrameOf(const RecordedFrame& r) {
  Frame f;
  f.cells = r.cells;
  f.cursorVisible = false;
  return f;
}

// The cells of a --dump-screen file.
inline Frame FrameOfDump(const std::string& text) {
  Frame f;
  std::istringstream in(text);
  int row = 0;
  for (std::string line; std::getline(in, line) && row < kFrameRows; ++row) {
    for (int col = 0; col < kFrameColumns && static_cast<size_t>(col * 4 + 4) <= line.size(); ++col) {
      uint16_t ch = static_cast<uint16_t>(std::stoi(line.substr(static_cast<size_t>(col * 4), 2), nullptr, 16));
      uint16_t at = static_cast<uint16_t>(std::stoi(line.substr(static_cast<size_t>(col * 4 + 2), 2), nullptr, 16));
      f.cells[static_cast<size_t>(row * kFrameColumns + col)] = static_cast<uint16_t>(ch | (at << 8));
    }
  }
  f.cursorVisible = false;
  return f;
}

// Whether a program is on the PATH.
inline bool HaveTool(const std::string& name) {
  bool ok = false;
  Shell("command -v " + name, &ok);
  return ok;
}

// A path quoted for the shell.
inline std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace textshow::testing
