// The video encoder, read back with FFmpeg's own tools: ffprobe for the
// streams, frame rate and durations, ffmpeg for decoded pictures and
// sound. Skipped where ffmpeg and ffprobe are not installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "export_support.h"
#include "frontends/export/video.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::Distance;
using testing::Enlarge;
using testing::HaveTool;
using testing::Quoted;
using testing::RunTool;
using testing::TempDir;
using testing::TextPage;

constexpr int64_t kMs = 1'000'000;
constexpr int kRate = 48000;

bool HaveFfmpeg() {
  return HaveTool("ffmpeg") && HaveTool("ffprobe");
}

// ffprobe's entries of the file's first video and first audio stream
// ("video.codec_name", "audio.duration", ...) and of the format
// ("format.duration"), with the frames counted.
std::map<std::string, std::string> Probe(const std::filesystem::path& file) {
  std::istringstream out(RunTool("ffprobe -v error -count_frames -show_entries "
                                 "stream=codec_type,codec_name,width,height,r_frame_rate,avg_frame_rate,"
                                 "nb_read_frames,duration:format=duration " +
                                 Quoted(file)));
  std::map<std::string, std::string> entries, section;
  std::string line;
  while (std::getline(out, line)) {
    if (line == "[/STREAM]" || line == "[/FORMAT]") {
      std::string prefix = line == "[/FORMAT]" ? "format" : section["codec_type"];
      for (const auto& [key, value] : section)
        if (!entries.count(prefix + "." + key)) entries[prefix + "." + key] = value;
      section.clear();
    } else if (auto eq = line.find('='); eq != std::string::npos) {
      section[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return entries;
}

// Frames ns (in increasing order) of the file's video, decoded to RGB.
std::vector<std::vector<uint8_t>> DecodedFrames(const std::filesystem::path& file, const std::vector<int>& ns,
                                                size_t frameBytes) {
  std::string select;
  for (int n : ns) select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(n) + ")";
  std::string out = RunTool("ffmpeg -v error -i " + Quoted(file) + " -vf 'select=" + select +
                            "' -vsync 0 -f rawvideo -pix_fmt rgb24 -");
  std::vector<std::vector<uint8_t>> frames;
  for (size_t at = 0; at + frameBytes <= out.size(); at += frameBytes)
    frames.emplace_back(out.begin() + static_cast<std::ptrdiff_t>(at),
                        out.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
  return frames;
}

// Every frame of the video, decoded to RGB, one after the other.
std::string AllFrames(const std::filesystem::path& file) {
  return RunTool("ffmpeg -v error -i " + Quoted(file) + " -vsync 0 -f rawvideo -pix_fmt rgb24 -");
}

// The sound of the file decoded to 16-bit mono at 48 kHz (resampled where
// it was written at another rate).
std::vector<int16_t> DecodedSound(const std::filesystem::path& file) {
  std::string out = RunTool("ffmpeg -v error -i " + Quoted(file) + " -map 0:a -f s16le -ac 1 -ar 48000 -");
  std::vector<int16_t> samples(out.size() / 2);
  std::memcpy(samples.data(), out.data(), samples.size() * 2);
  return samples;
}

// A square wave of the amplitude (0: silence).
std::vector<int16_t> Tone(size_t count, int amplitude, size_t from = 0) {
  std::vector<int16_t> s(count);
  for (size_t i = 0; i < count; ++i) s[i] = static_cast<int16_t>(((from + i) / 40) % 2 ? amplitude : -amplitude);
  return s;
}

struct Format {
  const char* name;
  bool webm;
  const char* videoCodec;
  const char* audioCodec;
  int fps;
  int rate;  // of the sound given to the encoder
};

const Format kFormats[] = {
    {"mp4", false, "h264", "aac", 60, kRate},
    {"webm", true, "vp9", "opus", 60, kRate},
    {"mp4 at 25 fps, sound at 32 kHz", false, "h264", "aac", 25, 32000},
    {"webm at 30 fps, sound at 44.1 kHz", true, "vp9", "opus", 30, 44100},
};

// The samples at the rate from show time 0 to ns.
size_t SamplesTo(int64_t ns, int rate) {
  return static_cast<size_t>(ns / 1000 * rate / 1'000'000);
}

// The pictures of a short show (enlarged by 2, as the driver does) and the
// times they come at.
struct ShowPicture {
  int64_t timeNs;
  std::vector<uint8_t> rgb;
};

std::vector<ShowPicture> ShortShow() {
  std::vector<ShowPicture> show;
  int64_t times[] = {0, 700 * kMs, 1303 * kMs, 1310 * kMs, 1950 * kMs};
  int pages[] = {1, 2, 3, 4, 1};
  for (int i = 0; i < 5; ++i) show.push_back({times[i], Enlarge(RasterizeFrame(TextPage(pages[i]), {}), 2)});
  return show;
}

// Writes the short show with a tone throughout, ending at endNs.
bool WriteShortShow(const VideoOptions& o, int64_t endNs, std::string& error) {
  VideoEncoder v;
  if (!VideoOpen(v, o, error)) return false;
  size_t sent = 0;
  for (const ShowPicture& p : ShortShow()) {
    size_t upTo = SamplesTo(p.timeNs, o.sampleRate);
    std::vector<int16_t> sound = Tone(upTo - sent, 5000, sent);
    if (!VideoAudio(v, sound.data(), sound.size(), error) || !VideoPicture(v, p.rgb.data(), p.timeNs, error))
      return false;
    sent = upTo;
  }
  std::vector<int16_t> rest = Tone(SamplesTo(endNs, o.sampleRate) - sent, 5000, sent);
  return VideoAudio(v, rest.data(), rest.size(), error) && VideoClose(v, endNs, error);
}

VideoOptions Options(const Format& f, const std::filesystem::path& path, std::optional<int> crf) {
  VideoOptions o;
  o.path = path.string();
  o.webm = f.webm;
  o.width = kRasterWidth * 2;
  o.height = kRasterHeight * 2;
  o.fps = f.fps;
  o.crf = crf;
  o.sampleRate = f.rate;
  return o;
}

TEST(VideoExport, StreamsDurationsAndPictures) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  TempDir dir;
  const int64_t endNs = 3010 * kMs;
  std::vector<ShowPicture> show = ShortShow();
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    std::filesystem::path file = dir.path / (std::string("show.") + (f.webm ? "webm" : "mp4"));
    std::string error;
    ASSERT_TRUE(WriteShortShow(Options(f, file, 4), endNs, error)) << error;

    std::map<std::string, std::string> p = Probe(file);
    EXPECT_EQ(p["video.codec_name"], f.videoCodec);
    EXPECT_EQ(p["audio.codec_name"], f.audioCodec);
    EXPECT_EQ(p["video.width"] + " x " + p["video.height"], "1440 x 800");
    EXPECT_EQ(p["video.r_frame_rate"], std::to_string(f.fps) + "/1");
    EXPECT_EQ(p["video.avg_frame_rate"], std::to_string(f.fps) + "/1");
    // Constant frame rate: as many frames as the show's time holds.
    int64_t frames = (endNs * f.fps + 500'000'000) / 1'000'000'000;
    EXPECT_EQ(p["video.nb_read_frames"], std::to_string(frames));
    double frame = 1.0 / f.fps;
    EXPECT_NEAR(std::atof(p["format.duration"].c_str()), endNs / 1e9, frame) << "file duration";
    // The sound lasts as long: in MP4 the track's length says so (decoding
    // gives the last AAC frame whole, up to 1024 samples of padding more);
    // WebM marks the padding, and decoding drops it.
    double decodedLength = static_cast<double>(DecodedSound(file).size()) / kRate;
    double soundLength = f.webm ? decodedLength : std::atof(p["audio.duration"].c_str());
    EXPECT_NEAR(soundLength, endNs / 1e9, frame) << "sound's length";
    EXPECT_GE(decodedLength, endNs / 1e9 - frame) << "decoded sound";
    EXPECT_LE(decodedLength, endNs / 1e9 + 1024.0 / f.rate) << "decoded sound";

    // Frames at known times show the picture of that time, within what the
    // colour conversion and a near-lossless quality change.
    struct Check {
      double seconds;
      int picture;
    } checks[] = {{0.0, 0}, {0.69, 0}, {0.72, 1}, {1.29, 1}, {1.40, 3}, {2.9, 4}};
    std::vector<int> ns;
    for (const Check& c : checks) ns.push_back(static_cast<int>(std::floor(c.seconds * f.fps)));
    std::vector<std::vector<uint8_t>> decoded = DecodedFrames(file, ns, show[0].rgb.size());
    ASSERT_EQ(decoded.size(), ns.size());
    for (size_t k = 0; k < ns.size(); ++k) {
      const Check& c = checks[k];
      auto d = Distance(decoded[k], show[c.picture].rgb, 48);
      EXPECT_LT(d.mean, 2.0) << "frame " << ns[k] << " at " << c.seconds << " s against picture " << c.picture;
      EXPECT_LT(d.farShare, 0.002) << "frame " << ns[k] << " at " << c.seconds << " s against picture " << c.picture;
      int other = (c.picture + 1) % 4;
      EXPECT_GT(Distance(decoded[k], show[other].rgb, 48).mean, 10.0)
          << "frame " << ns[k] << " looks like picture " << other;
    }
  }
}

// The pixels of a cell's rectangle in a picture enlarged by 2.
std::vector<uint8_t> CellPixels(const std::vector<uint8_t>& rgb, int row, int column) {
  std::vector<uint8_t> out;
  const int width = kRasterWidth * 2;
  for (int y = row * kCellHeight * 2; y < (row + 1) * kCellHeight * 2; ++y) {
    size_t at = (static_cast<size_t>(y) * width + static_cast<size_t>(column * kCellWidth * 2)) * 3;
    out.insert(out.end(), rgb.begin() + static_cast<std::ptrdiff_t>(at),
               rgb.begin() + static_cast<std::ptrdiff_t>(at + kCellWidth * 2 * 3));
  }
  return out;
}

// Pictures that change in a few cells only: the encoders are told which
// blocks changed and skip the others, so each frame must show every cell
// as it is at that time, the changed ones and the ones left alone (cells at
// the picture's corners, one across a 16-pixel block edge, one changed back).
TEST(VideoExport, PicturesChangedInAFewCellsShowEveryCell) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  struct Cell {
    int row, column;
  };
  // Column 40 starts at pixel 720, a block edge; column 3 (pixel 54) lies
  // across one.
  const Cell cells[] = {{0, 0}, {24, 79}, {12, 40}, {7, 3}};
  struct Step {
    const char* name;
    std::vector<int> changed;  // the cells of `cells` shown changed from here on
  };
  const Step steps[] = {
      {"the page", {}},         {"the top left cell", {0}},         {"the bottom right cell too", {0, 1}},
      {"a cell at a block edge too", {0, 1, 2}}, {"a cell across a block edge too", {0, 1, 2, 3}},
      {"the first two back", {2, 3}},            {"the page again", {}},
  };
  const Frame page = TextPage(2);
  auto pictureOf = [&](const std::vector<int>& changed) {
    Frame f = page;
    for (int i : changed)
      f.cells[static_cast<size_t>(cells[i].row * kFrameColumns + cells[i].column)] = static_cast<uint16_t>(0x4E00 | 'X');
    return Enlarge(RasterizeFrame(f, {}), 2);
  };
  const std::vector<uint8_t> plain = pictureOf({}), marked = pictureOf({0, 1, 2, 3});
  TempDir dir;
  for (const Format& f : {kFormats[0], kFormats[1]}) {
    SCOPED_TRACE(f.name);
    std::filesystem::path file = dir.path / (std::string("cells.") + (f.webm ? "webm" : "mp4"));
    VideoOptions o = Options(f, file, 4);  // near lossless: what is left is the colour conversion
    std::string error;
    {
      VideoEncoder v;
      ASSERT_TRUE(VideoOpen(v, o, error)) << error;
      for (size_t i = 0; i < std::size(steps); ++i) {
        std::vector<uint8_t> rgb = pictureOf(steps[i].changed);
        ASSERT_TRUE(VideoPicture(v, rgb.data(), static_cast<int64_t>(i) * 200 * kMs, error)) << error;
      }
      ASSERT_TRUE(VideoClose(v, static_cast<int64_t>(std::size(steps)) * 200 * kMs, error)) << error;
    }
    // The middle frame of each step's 200 ms.
    std::vector<int> ns;
    for (size_t i = 0; i < std::size(steps); ++i) ns.push_back(static_cast<int>(i * 200 + 100) * f.fps / 1000);
    std::vector<std::vector<uint8_t>> decoded = DecodedFrames(file, ns, plain.size());
    ASSERT_EQ(decoded.size(), ns.size());
    for (size_t i = 0; i < std::size(steps); ++i) {
      const Step& step = steps[i];
      EXPECT_LT(Distance(decoded[i], pictureOf(step.changed), 48).mean, 2.0) << step.name;
      for (int c = 0; c < static_cast<int>(std::size(cells)); ++c) {
        bool isChanged = std::find(step.changed.begin(), step.changed.end(), c) != step.changed.end();
        std::vector<uint8_t> got = CellPixels(decoded[i], cells[c].row, cells[c].column);
        std::vector<uint8_t> want = CellPixels(isChanged ? marked : plain, cells[c].row, cells[c].column);
        std::vector<uint8_t> other = CellPixels(isChanged ? plain : marked, cells[c].row, cells[c].column);
        auto near = Distance(got, want, 48);
        EXPECT_LT(near.mean, 6.0) << step.name << ": cell " << cells[c].row + 1 << "," << cells[c].column + 1;
        EXPECT_LT(near.farShare, 0.02) << step.name << ": cell " << cells[c].row + 1 << "," << cells[c].column + 1;
        EXPECT_GT(Distance(got, other, 48).mean, 3 * near.mean + 10)
            << step.name << ": cell " << cells[c].row + 1 << "," << cells[c].column + 1 << " shows "
            << (isChanged ? "the page" : "the X");
      }
    }
  }
}

// A larger --crf gives a smaller file: the quality reaches the encoder.
TEST(VideoExport, CrfReachesTheEncoder) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  TempDir dir;
  for (const Format& f : {kFormats[0], kFormats[1]}) {
    SCOPED_TRACE(f.name);
    std::uintmax_t sizes[2] = {};
    int crfs[2] = {8, 45};
    for (int i = 0; i < 2; ++i) {
      std::filesystem::path file = dir.path / ("crf" + std::to_string(crfs[i]) + (f.webm ? ".webm" : ".mp4"));
      std::string error;
      ASSERT_TRUE(WriteShortShow(Options(f, file, crfs[i]), 2000 * kMs, error)) << error;
      sizes[i] = std::filesystem::file_size(file);
    }
    EXPECT_GT(sizes[0], sizes[1] * 2) << "crf " << crfs[0] << ": " << sizes[0] << " bytes, crf " << crfs[1] << ": "
                                      << sizes[1] << " bytes";
  }
}

// A picture change and a sound's start at the same show time land in the
// same frame, early in the show and after a long still stretch.
TEST(VideoExport, SoundAndPictureStayInStep) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  TempDir dir;
  constexpr int kSide = 40;  // not a whole number of 16-pixel macroblocks
  std::vector<uint8_t> black(kSide * kSide * 3, 0), white(kSide * kSide * 3, 255);
  const int64_t onsets[] = {1503 * kMs, 47212 * kMs};
  const int64_t endNs = 48000 * kMs;
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    std::filesystem::path file = dir.path / (std::string("sync.") + (f.webm ? "webm" : "mp4"));
    VideoOptions o;
    o.path = file.string();
    o.webm = f.webm;
    o.width = o.height = kSide;
    o.fps = f.fps;
    o.sampleRate = f.rate;
    VideoEncoder v;
    std::string error;
    ASSERT_TRUE(VideoOpen(v, o, error)) << error;
    size_t sent = 0;
    bool on = false;
    // Black and silent, white with a tone from each onset for 300 ms.
    for (int64_t onset : onsets) {
      for (int64_t t : {onset, onset + 300 * kMs}) {
        size_t upTo = SamplesTo(t, f.rate);
        std::vector<int16_t> sound = Tone(upTo - sent, on ? 8000 : 0, sent);
        ASSERT_TRUE(VideoAudio(v, sound.data(), sound.size(), error)) << error;
        sent = upTo;
        on = !on;
        ASSERT_TRUE(VideoPicture(v, on ? white.data() : black.data(), t, error)) << error;
      }
    }
    std::vector<int16_t> rest(SamplesTo(endNs, f.rate) - sent, 0);
    ASSERT_TRUE(VideoAudio(v, rest.data(), rest.size(), error)) << error;
    ASSERT_TRUE(VideoClose(v, endNs, error)) << error;

    std::string frames = AllFrames(file);
    std::vector<int16_t> sound = DecodedSound(file);
    size_t frameBytes = kSide * kSide * 3;
    ASSERT_GT(frames.size(), frameBytes);
    double frame = 1.0 / f.fps;
    for (int64_t onset : onsets) {
      double at = onset / 1e9;
      // The first white frame from a frame before the onset on.
      size_t n = static_cast<size_t>(std::max(0.0, at * f.fps - 1));
      while ((n + 1) * frameBytes <= frames.size() && static_cast<uint8_t>(frames[n * frameBytes + frameBytes / 2]) < 128)
        ++n;
      ASSERT_LT(n * frameBytes, frames.size()) << "no white frame after " << at << " s";
      double pictureAt = static_cast<double>(n) / f.fps;
      // The first loud sample from 50 ms before the onset on.
      size_t i = static_cast<size_t>((at - 0.05) * kRate);
      while (i < sound.size() && std::abs(sound[i]) < 4000) ++i;
      ASSERT_LT(i, sound.size()) << "no sound after " << at << " s";
      double soundAt = static_cast<double>(i) / kRate;
      EXPECT_NEAR(pictureAt, at, frame / 2 + 1e-6) << "picture of the onset at " << at << " s";
      EXPECT_NEAR(soundAt, at, frame / 2) << "sound of the onset at " << at << " s";
      EXPECT_EQ(static_cast<int64_t>(std::floor(soundAt * f.fps + 0.5)), static_cast<int64_t>(n))
          << "onset at " << at << " s: sound at " << soundAt << " s, picture at frame " << n;
    }
  }
}

TEST(VideoExport, BadOptionsAndFailedWrites) {
  TempDir dir;
  struct Case {
    const char* name;
    int width, height, fps;
    std::optional<int> crf;
    bool webm;
    std::string path;
    const char* error;  // a part of the expected error
  } cases[] = {
      {"odd width", 641, 400, 60, {}, false, (dir.path / "a.mp4").string(), "must be even"},
      {"no size", 0, 0, 60, {}, true, (dir.path / "a.webm").string(), "out of range"},
      {"frame rate 0", 640, 400, 0, {}, false, (dir.path / "a.mp4").string(), "--fps 0"},
      {"crf above H.264's range", 640, 400, 60, 52, false, (dir.path / "a.mp4").string(), "--crf 52 is out of range for H.264"},
      {"crf above VP9's range", 640, 400, 60, 64, true, (dir.path / "a.webm").string(), "--crf 64 is out of range for VP9"},
      {"missing folder", 640, 400, 60, {}, false, (dir.path / "none" / "a.mp4").string(), "cannot create"},
  };
  for (const Case& c : cases) {
    VideoOptions o;
    o.path = c.path;
    o.width = c.width;
    o.height = c.height;
    o.fps = c.fps;
    o.crf = c.crf;
    o.webm = c.webm;
    VideoEncoder v;
    std::string error;
    EXPECT_FALSE(VideoOpen(v, o, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
  }

  // A full disk: some call fails, and the error says why.
  if (!std::filesystem::exists("/dev/full")) return;
  for (bool webm : {false, true}) {
    VideoOptions o;
    o.path = "/dev/full";
    o.webm = webm;
    o.width = 64;
    o.height = 64;
    std::vector<uint8_t> picture(64 * 64 * 3, 200);
    std::vector<int16_t> sound = Tone(kRate, 3000);
    VideoEncoder v;
    std::string error;
    bool ok = VideoOpen(v, o, error);
    if (ok) {
      ok = VideoPicture(v, picture.data(), 0, error) && VideoAudio(v, sound.data(), sound.size(), error);
      std::string closing;
      if (!VideoClose(v, 1000 * kMs, closing) && ok) ok = false, error = closing;
    }
    EXPECT_FALSE(ok) << (webm ? "webm" : "mp4") << " on a full disk";
    EXPECT_NE(error.find("No space left"), std::string::npos) << (webm ? "webm" : "mp4") << ": " << error;
  }
}

// A file name is a file name, even where FFmpeg would read a protocol in it.
TEST(VideoExport, FileNamesAreNotProtocols) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  TempDir dir;
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  VideoOptions o;
  o.path = "pipe:1";
  o.width = o.height = 32;
  std::vector<uint8_t> picture(32 * 32 * 3, 90);
  VideoEncoder v;
  std::string error;
  bool ok = VideoOpen(v, o, error) && VideoPicture(v, picture.data(), 0, error) && VideoClose(v, 500 * kMs, error);
  std::filesystem::current_path(before);
  ASSERT_TRUE(ok) << error;
  ASSERT_TRUE(std::filesystem::exists(dir.path / "pipe:1"));
  EXPECT_EQ(Probe(dir.path / "pipe:1")["video.codec_name"], "h264");
}

}  // namespace
}  // namespace textshow
