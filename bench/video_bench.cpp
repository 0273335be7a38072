// Benchmark of the video encoder: feeds it a synthetic show-like sequence
// (pages of coloured text, each brought on by a 0.5 s wipe at 60 pictures a
// second with a tone, then standing still for 4 s, one page in four with
// blinking text) and reports the encoder's CPU time against the show time,
// the cost of a frame that repeats the one before, the file size and the
// peak memory. Pictures are rasterized and enlarged before the clock runs;
// only the encoder's calls are timed. Not a test: it asserts nothing.
//
// Usage: textshow_bench_video [mp4|webm|both] [show seconds] [border]
//   (default both, 120 s, without the border: 1440 x 800; "border": 1584 x 880)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/export/video.h"
#include "frontends/raster.h"

using namespace textshow;

namespace {

constexpr int kScale = 2;
constexpr int kRate = 48000;
constexpr int64_t kMs = 1'000'000;

int64_t CpuNs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A page of text: rows of characters in changing colours, a box line, and
// blinking text on every fourth page.
Frame Page(int number) {
  Frame f;
  for (int i = 0; i < kFrameCells; ++i) {
    int row = i / kFrameColumns, column = i % kFrameColumns;
    uint8_t ch = (row % 4 == 0) ? 0xCD : static_cast<uint8_t>('A' + (i * 7 + number * 3) % 26);
    if (column % 9 == 8) ch = ' ';
    uint8_t attr = static_cast<uint8_t>(((number + row) % 7 + 1) << 4 | ((number + column / 10) % 15 + 1));
    if (number % 4 == 3 && row == 12) attr |= 0x80;
    f.cells[i] = static_cast<uint16_t>(attr << 8 | ch);
  }
  f.border = static_cast<uint8_t>(number % 8);
  return f;
}

// The nearest-neighbour enlargement the export driver makes.
std::vector<uint8_t> Enlarge(const RgbImage& image) {
  int w = image.width * kScale;
  std::vector<uint8_t> out(static_cast<size_t>(w) * image.height * kScale * 3);
  for (int y = 0; y < image.height * kScale; ++y)
    for (int x = 0; x < w; ++x)
      std::memcpy(&out[(static_cast<size_t>(y) * w + x) * 3],
                  &image.rgb[(static_cast<size_t>(y / kScale) * image.width + x / kScale) * 3], 3);
  return out;
}

RgbImage Picture(const Frame& f, BlinkPhase phase, bool border) {
  return border ? RasterizePicture(f, phase) : RasterizeFrame(f, phase);
}

struct Step {
  int64_t timeNs;
  Frame frame;
};

// The pictures of one page's part of the show, starting at startNs: the
// wipe from the page before, then the blink changes while it stands still
// (frames only: the benchmark rasterizes each when it comes).
std::vector<Step> PageSteps(int number, int64_t startNs, int64_t pageNs) {
  std::vector<Step> steps;
  Frame from = Page(number - 1), to = Page(number);
  constexpr int kWipeSteps = 30;
  for (int k = 1; k <= kWipeSteps; ++k) {
    Frame mix = from;
    int columns = kFrameColumns * k / kWipeSteps;
    for (int i = 0; i < kFrameCells; ++i)
      if (i % kFrameColumns < columns) mix.cells[i] = to.cells[i];
    mix.border = to.border;
    int64_t t = startNs + int64_t{k - 1} * 1'000'000'000 / 60;
    steps.push_back({t, mix});
  }
  int64_t t = startNs + int64_t{kWipeSteps} * 1'000'000'000 / 60;
  if (FrameBlinks(to)) {
    for (t = NextBlinkChangeNs(t); t < startNs + pageNs; t = NextBlinkChangeNs(t))
      steps.push_back({t, to});
  }
  return steps;
}

// The tone of a page: a 440 Hz square wave during the wipe, then silence.
void PageSound(int64_t fromSample, int64_t toSample, int64_t pageSamples, std::vector<int16_t>& out) {
  out.clear();
  for (int64_t i = fromSample; i < toSample; ++i) {
    int64_t inPage = i % pageSamples;
    bool tone = inPage < kRate / 2 && (inPage * 880 / kRate) % 2 == 0;
    out.push_back(static_cast<int16_t>(inPage < kRate / 2 ? (tone ? 6000 : -6000) : 0));
  }
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Run(bool webm, int64_t showNs, bool border) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("textshow-video-bench-" + std::to_string(getpid()) + (webm ? ".webm" : ".mp4")))
                         .string();
  VideoOptions o;
  o.path = path;
  o.webm = webm;
  o.width = (border ? kPictureWidth : kRasterWidth) * kScale;
  o.height = (border ? kPictureHeight : kRasterHeight) * kScale;
  VideoEncoder v;
  std::string error;
  int64_t cpu = 0, start = CpuNs();
  if (!VideoOpen(v, o, error)) {
    std::printf("%s: %s\n", webm ? "webm" : "mp4", error.c_str());
    return;
  }
  cpu += CpuNs() - start;
  const int64_t pageNs = 4500 * kMs;
  const int64_t pageSamples = pageNs / 1000 * kRate / 1'000'000;
  int64_t pictures = 0, samplesSent = 0, audioCpu = 0, pictureCpu = 0;
  std::vector<int16_t> sound;
  bool ok = true;
  for (int page = 1; ok && (page - 1) * pageNs < showNs; ++page) {
    int64_t pageStart = (page - 1) * pageNs;
    for (const Step& s : PageSteps(page, pageStart, pageNs)) {
      if (s.timeNs >= showNs) break;
      std::vector<uint8_t> rgb = Enlarge(Picture(s.frame, BlinkPhaseAt(s.timeNs), border));
      int64_t t0 = CpuNs();
      int64_t upTo = s.timeNs / 1000 * kRate / 1'000'000;
      PageSound(samplesSent, upTo, pageSamples, sound);
      ok = ok && VideoAudio(v, sound.data(), sound.size(), error);
      int64_t t1 = CpuNs();
      ok = ok && VideoPicture(v, rgb.data(), s.timeNs, error);
      int64_t t2 = CpuNs();
      cpu += t2 - t0;
      audioCpu += t1 - t0;
      pictureCpu += t2 - t1;
      samplesSent = upTo;
      ++pictures;
    }
  }
  int64_t endSamples = showNs / 1000 * kRate / 1'000'000;
  PageSound(samplesSent, endSamples, pageSamples, sound);
  int64_t t0 = CpuNs();
  ok = ok && VideoAudio(v, sound.data(), sound.size(), error);
  ok = VideoClose(v, showNs, error) && ok;
  int64_t closeCpu = CpuNs() - t0;
  cpu += closeCpu;
  std::error_code ec;
  auto bytes = std::filesystem::file_size(path, ec);
  std::filesystem::remove(path, ec);
  if (!ok) {
    std::printf("%s: %s\n", webm ? "webm" : "mp4", error.c_str());
    return;
  }
  double ratio = static_cast<double>(showNs) / static_cast<double>(cpu);
  std::printf("%-5s %4d x %-4d show %6.1f s  pictures %6lld  frames %7lld  encoder CPU %7.2f s  %6.1f x real time"
              "  file %7.2f MB  peak memory %6.1f MB\n",
              webm ? "webm" : "mp4", o.width, o.height, showNs / 1e9, static_cast<long long>(pictures),
              static_cast<long long>(showNs * o.fps / 1'000'000'000), cpu / 1e9, ratio,
              static_cast<double>(bytes) / 1e6, PeakKb() / 1024.0);
  std::printf("      of which: audio calls %.2f s, picture calls %.2f s (%.2f ms a picture, with the repeats before it),"
              " close %.2f s\n",
              audioCpu / 1e9, pictureCpu / 1e9, pictures ? pictureCpu / 1e6 / static_cast<double>(pictures) : 0.0,
              closeCpu / 1e9);
}

// The cost of frames that repeat the one before: one picture, then 60 s of
// still show.
void RunStill(bool webm, bool border) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("textshow-video-bench-still-" + std::to_string(getpid()) + (webm ? ".webm" : ".mp4")))
                         .string();
  VideoOptions o;
  o.path = path;
  o.webm = webm;
  o.width = (border ? kPictureWidth : kRasterWidth) * kScale;
  o.height = (border ? kPictureHeight : kRasterHeight) * kScale;
  VideoEncoder v;
  std::string error;
  std::vector<uint8_t> rgb = Enlarge(Picture(Page(1), BlinkPhase{}, border));
  bool ok = VideoOpen(v, o, error) && VideoPicture(v, rgb.data(), 0, error);
  // Two frames to settle: the key frame and the first repeat.
  std::vector<uint8_t> again = rgb;
  ok = ok && VideoPicture(v, again.data(), 1'000'000'000 / 30, error);
  constexpr int64_t kStillNs = 60'000'000'000;
  int64_t t0 = CpuNs();
  ok = ok && VideoClose(v, kStillNs, error);
  int64_t cpu = CpuNs() - t0;
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (!ok) {
    std::printf("%s still: %s\n", webm ? "webm" : "mp4", error.c_str());
    return;
  }
  int64_t frames = kStillNs * o.fps / 1'000'000'000 - 2;
  std::printf("%-5s still: %lld repeated frames in %.3f s of CPU, %.1f us a frame (%.0f x real time)\n",
              webm ? "webm" : "mp4", static_cast<long long>(frames), cpu / 1e9, cpu / 1e3 / frames,
              static_cast<double>(kStillNs) / cpu);
}

}  // namespace

int main(int argc, char** argv) {
  std::string which = argc > 1 ? argv[1] : "both";
  double seconds = argc > 2 ? std::atof(argv[2]) : 120;
  bool border = argc > 3 && std::strcmp(argv[3], "border") == 0;
  if (seconds <= 0) seconds = 120;
  int64_t showNs = static_cast<int64_t>(std::llround(seconds * 1e9));
  for (bool webm : {false, true}) {
    if ((webm && which == "mp4") || (!webm && which == "webm")) continue;
    RunStill(webm, border);
    Run(webm, showNs, border);
  }
  return 0;
}
