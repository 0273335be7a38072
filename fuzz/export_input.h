// What the export fuzz targets share: the fuzz input read as export
// options and a sequence of frames, waits, pages and sound given to the
// export frontend as a headless run would give them, into a folder of its
// own that every run leaves empty again.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/export/export.h"

namespace textshow::fuzz {

// The input, byte by byte; past its end every byte reads as 0.
struct InputBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;

  bool Done() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Word() { return Byte() | (Byte() << 8); }
};

// A run is at most this many steps and this much show time: enough for
// every path of the frontend and the encoders, short enough for many runs
// a second.
inline constexpr int kMaxExportSteps = 48;
inline constexpr int64_t kMaxExportShowNs = 8'000'000'000;

// The folder the targets write into, made once, removed at exit (its
// name is a plain array, which outlives every destructor run at exit).
inline const std::string& ExportFolder() {
  static char name[] = "/tmp/textshow-fuzz-export-XXXXXX";
  static const std::string folder = [] {
    if (!mkdtemp(name)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(name, ignored);
    });
    return std::string(name);
  }();
  return folder;
}

// The files in the folder, sorted.
inline std::vector<std::string> FilesInExportFolder() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ExportFolder()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A check that failed: a finding.
[[noreturn]] inline void ExportCheckFailed(const char* what) {
  std::fprintf(stderr, "export check failed: %s\n", what);
  std::abort();
}

// The options from the input's first bytes: the picture's scale, stretch
// and border, the speed, idle limit and advance, and the format's own.
inline ExportOptions ReadExportOptions(InputBytes& in, ExportFormat format, const std::string& path) {
  ExportOptions o;
  o.format = format;
  o.path = path;
  o.title = "F\xC3\xBCzz";
  uint8_t look = in.Byte();
  // A larger scale only costs time: every 16th run draws at 2.
  o.picture.scale = (look & 0x0F) == 0x0F ? 2 : 1;
  o.picture.aspect = (look & 0x10) != 0;
  o.picture.border = (look & 0x20) != 0;
  uint8_t pace = in.Byte();
  static const double kSpeeds[] = {1, 2, 0.5, 3.7};
  o.speed = kSpeeds[pace & 3];
  if (pace & 4) o.idleLimitNs = int64_t{(pace >> 3) & 7} * 150'000'000;
  static const int64_t kAdvances[] = {4'000'000'000, 0, 100'000'000, 1'000'000'000};
  o.advanceNs = kAdvances[(pace >> 6) & 3];
  uint8_t own = in.Byte();
  switch (format) {
    case ExportFormat::Gif:
      o.fpsCap = 1 + (own & 63);
      o.loop = (own >> 6) & 3;
      break;
    case ExportFormat::Png:
      switch (own & 3) {
        case 0:
          break;  // the screen the show ends on
        case 1:
          o.atNs = int64_t{own >> 2} * 100'000'000;
          break;
        case 2:
          o.atPage = own & 4 ? ":P1" : "p0";
          break;
        default:
          o.pages = true;
          break;
      }
      break;
    case ExportFormat::Cast:
      o.colors = static_cast<ColorTier>(own % 3);
      break;
    case ExportFormat::Mp4:
    case ExportFormat::Webm:
      static const int kRates[] = {60, 25, 10, 1};
      o.fps = kRates[own & 3];
      if (own & 4) o.crf = (own >> 3) % 52;
      break;
    case ExportFormat::Pdf:
    case ExportFormat::Wav:
    case ExportFormat::Html:
      break;
  }
  return o;
}

// How a run ended: whether ExportFinish succeeded, and the export's state.
struct ExportRun {
  bool opened = false;
  bool finished = false;
  bool abandoned = false;
  int64_t endNs = 0;  // the output time the file ends at
  std::string error;
};

// Gives the export the steps the input holds: cells changed one by one or
// as a rectangle, the cursor, border, mouse and monochrome changed, time
// passing, a wait for the viewer on a named page, and (for video) sound.
// Then finishes the file, or abandons it when the input asks.
inline ExportRun DriveExport(InputBytes& in, ExportState& e, const ExportOptions& o) {
  ExportRun run;
  HeadlessState h;
  h.stopAfterNs = kMaxExportShowNs;  // as --stop-after does
  std::string error;
  if (!ExportOpen(e, o, error)) {
    run.error = error;
    ExportAbandon(e);
    return run;
  }
  run.opened = true;
  bool abandon = (in.Byte() & 0x1F) == 0x1F;
  Frame frame;
  std::vector<int16_t> samples;
  for (int step = 0; step < kMaxExportSteps && !in.Done() && e.stop == ExportStop::None; ++step) {
    uint8_t op = in.Byte();
    switch (op % 6) {
      case 0: {  // cells
        int n = 1 + in.Byte() % 64;
        for (int i = 0; i < n; ++i) {
          int cell = in.Word() % kFrameCells;
          frame.cells[cell] = static_cast<uint16_t>(in.Word());
        }
        ExportPresent(e, h, frame);
        break;
      }
      case 1: {  // a rectangle of one cell
        int x = in.Byte() % kFrameColumns, y = in.Byte() % kFrameRows;
        int w = 1 + in.Byte() % (kFrameColumns - x), ht = 1 + in.Byte() % (kFrameRows - y);
        auto cell = static_cast<uint16_t>(in.Word());
        for (int r = y; r < y + ht; ++r)
          std::fill_n(frame.cells.begin() + r * kFrameColumns + x, w, cell);
        ExportPresent(e, h, frame);
        break;
      }
      case 2: {  // everything around the cells
        uint8_t bits = in.Byte();
        frame.cursorRow = 1 + in.Byte() % 26;  // 26: a row the page does not have
        frame.cursorColumn = 1 + in.Byte() % 81;
        frame.cursorVisible = bits & 1;
        frame.mouseVisible = bits & 2;
        frame.mono = bits & 4;
        frame.border = in.Byte() & 15;
        frame.mouseX = in.Word() % 648;
        frame.mouseY = in.Word() % 208;
        ExportPresent(e, h, frame);
        break;
      }
      case 3: {  // time passes
        int64_t ms = in.Word() % 4096;
        ExportWait(e, h, HeadlessNow(h) + ms * 1'000'000 + in.Byte() * 4'000, false, true);
        break;
      }
      case 4: {  // the show waits for the viewer
        ViewerWait wait;
        wait.kind = static_cast<ViewerWaitKind>(in.Byte() % 4);
        int length = in.Byte() % 8;
        for (int i = 0; i < length; ++i) wait.page += static_cast<char>(in.Byte());
        wait.line = step;
        ExportViewerWait(e, h, wait);
        ExportWait(e, h, kNoDeadline, true, true);
        break;
      }
      default: {  // sound, a square wave (only video takes it)
        size_t count = in.Word() % 4801;
        int period = 2 + in.Byte();
        auto level = static_cast<int16_t>(in.Word());
        if (!ExportTakesAudio(e)) break;
        samples.resize(count);
        for (size_t i = 0; i < count; ++i)
          samples[i] = static_cast<int>(i) % period < period / 2 ? level : static_cast<int16_t>(-level);
        ExportAudio(e, samples.data(), samples.size());
        break;
      }
    }
  }
  if (abandon) {
    ExportAbandon(e);
    run.abandoned = true;
    return run;
  }
  run.endNs = e.haveFrame ? ExportOutputTime(e, HeadlessNow(h)) : 0;
  run.finished = ExportFinish(e, h, error);
  run.error = error;
  return run;
}

// An export that failed or was abandoned leaves nothing behind; one that
// succeeded leaves exactly the files named.
inline void CheckExportFolder(const std::vector<std::string>& expected) {
  if (FilesInExportFolder() != expected) ExportCheckFailed("the folder does not hold exactly the files written");
}

inline void ClearExportFolder() {
  for (const std::string& name : FilesInExportFolder()) std::filesystem::remove(ExportFolder() + "/" + name);
}

}  // namespace textshow::fuzz
