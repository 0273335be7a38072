// Helpers of the export tests: running the tools that read the written
// files back (ffprobe, ffmpeg, pdfinfo, pdftoppm, gifsicle, asciinema),
// show-like pictures from the rasterizer, shows packed into carriers, the
// command line run in the test process, and headless runs' dumps and
// frames (read with show_output.h) as Frames.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "authoring/carrier.h"
#include "cli_runner.h"
#include "frontends/raster.h"
#include "show_output.h"
#include "show_runner.h"
#include "test_support.h"

namespace textshow::testing {

// Runs a shell command and returns its standard output (bytes); ok says
// whether it exited with status 0. Standard error is dropped.
inline std::string RunTool(const std::string& command, bool* ok = nullptr) {
  std::string out;
  std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) {
    if (ok) *ok = false;
    return out;
  }
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  int status = pclose(p);
  if (ok) *ok = status == 0;
  return out;
}

inline bool HaveTool(const std::string& name) {
  bool ok = false;
  RunTool("command -v " + name, &ok);
  return ok;
}

// A path in single quotes for the shell (the tests' paths have no quote).
inline std::string Quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

// A page of coloured text that differs with the number: rows of letters in
// changing colours, a double line, and the border colour.
inline Frame TextPage(int number) {
  Frame f;
  for (int i = 0; i < kFrameCells; ++i) {
    int row = i / kFrameColumns, column = i % kFrameColumns;
    uint8_t ch = row % 5 == 0 ? 0xCD : static_cast<uint8_t>('A' + (i * 7 + number * 5) % 26);
    uint8_t attr = static_cast<uint8_t>(((number + row) % 7) << 4 | ((number * 3 + column / 8) % 15 + 1));
    f.cells[i] = static_cast<uint16_t>(attr << 8 | ch);
  }
  f.border = static_cast<uint8_t>(number % 8 + 1);
  return f;
}

// The picture with every pixel made scale x scale (nearest neighbour), as
// the export driver enlarges it.
inline std::vector<uint8_t> Enlarge(const RgbImage& image, int scale) {
  int w = image.width * scale, h = image.height * scale;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(&out[(static_cast<size_t>(y) * w + x) * 3],
                  &image.rgb[(static_cast<size_t>(y / scale) * image.width + x / scale) * 3], 3);
  return out;
}

// How far two RGB pictures of the same size lie apart: the mean of the
// channels' absolute differences, and the share of pixels where some
// channel differs by more than `far`.
struct PictureDistance {
  double mean = 0;
  double farShare = 0;
};
inline PictureDistance Distance(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int far) {
  PictureDistance d;
  if (a.size() != b.size() || a.empty()) return {255, 1};
  size_t farPixels = 0;
  uint64_t sum = 0;
  for (size_t i = 0; i < a.size(); i += 3) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int diff = a[i + c] > b[i + c] ? a[i + c] - b[i + c] : b[i + c] - a[i + c];
      sum += static_cast<uint64_t>(diff);
      worst = diff > worst ? diff : worst;
    }
    if (worst > far) ++farPixels;
  }
  d.mean = static_cast<double>(sum) / static_cast<double>(a.size());
  d.farShare = static_cast<double>(farPixels) / static_cast<double>(a.size() / 3);
  return d;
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

}  // namespace textshow::testing
