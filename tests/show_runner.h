// Running a show in the test process: the script packed into a carrier in
// a temporary folder, played headless through the command line, and the
// outcome read back.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "authoring/carrier.h"
#include "test_support.h"

namespace textshow::testing {

struct ShowRun {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> screenHex;  // the --dump-screen lines
  std::string trace;
  std::string frames;

  // The cell at row, column (1-based): character and attribute.
  uint8_t Char(int row, int column) const { return Byte(row, column, 0); }
  uint8_t Attr(int row, int column) const { return Byte(row, column, 1); }
  // The characters of a row from column `from`, `count` of them.
  std::string Text(int row, int from, int count) const {
    std::string s;
    for (int c = from; c < from + count; ++c) s += static_cast<char>(Char(row, c));
    return s;
  }

 private:
  uint8_t Byte(int row, int column, int which) const {
    const std::string& line = screenHex.at(static_cast<size_t>(row - 1));
    size_t at = static_cast<size_t>((column - 1) * 4 + which * 2);
    return static_cast<uint8_t>(std::stoi(line.substr(at, 2), nullptr, 16));
  }
};

// Lines joined with CR LF, the way the player reads them.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Packs the script into dir/SHOW.EXE and plays it headless with the extra
// arguments, dumping the screen, the trace and the frames.
inline ShowRun RunShowIn(const TempDir& dir, const std::string& script, std::vector<std::string> args = {}) {
  std::vector<uint8_t> bytes(script.begin(), script.end());
  std::vector<uint8_t> carrier = PackCarrier(bytes);
  std::filesystem::path exe = dir.path / "SHOW.EXE";
  WriteBytes(exe, std::string(carrier.begin(), carrier.end()));
  std::filesystem::path dump = dir.path / "screen.hex";
  std::filesystem::path trace = dir.path / "trace.jsonl";
  std::filesystem::path frames = dir.path / "frames.jsonl";
  std::vector<std::string> all = {"--headless", exe.string(), "--dump-screen", dump.string(),
                                  "--trace",    trace.string(), "--frames", frames.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::ostringstream out, err;
  ShowRun run;
  run.status = RunTextshow(all, out, err, false);
  run.out = out.str();
  run.err = err.str();
  std::istringstream hex(ReadText(dump));
  for (std::string line; std::getline(hex, line);) run.screenHex.push_back(line);
  run.trace = ReadText(trace);
  run.frames = ReadText(frames);
  return run;
}

inline ShowRun RunShow(const std::string& script, std::vector<std::string> args = {}) {
  TempDir dir;
  return RunShowIn(dir, script, std::move(args));
}

}  // namespace textshow::testing
