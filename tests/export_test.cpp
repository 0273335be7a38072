// textshow export, read back by tools we did not write: GIFs by giflib and
// gifsicle, PNGs by libpng, asciicasts by asciinema played into libvterm,
// WAV against the headless --wav; and the command line's checks, statuses
// and file handling.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "base/cp437.h"
#include "export_support.h"
#include "frontends/export/pdf.h"
#include "frontends/raster.h"
#include "frontends/terminal_colors.h"
#include "frontends/terminal_render.h"

#ifdef TEXTSHOW_HAVE_VTERM
#include <vterm.h>
#endif

namespace textshow {
namespace {

using testing::CliRun;
using testing::PackShow;
using testing::ReadText;
using testing::RecordedFrame;
using testing::RunCli;
using testing::TempDir;

// A show that changes fast (a wipe), slowly, blinks, and ends at the end
// of its script; the last line is a comment, so that the trace's last line
// is the end.
const std::vector<std::string> kAnimatedShow = {
    "COLOR 14,1", "CLS", "AT 3,5", "PRINT \"Export\"", "DELAY .5", "BOX 5,10,12,60,2,79", "FXDELAY 2",
    "CLR 7",      "DELAY .3", "COLOR 30,4", "AT 14,5", "PRINT \"blinks\"", "DELAY 1.2", "COLOR 7,0", "CLS",
    "AT 2,2",     "PRINT \"end\"", "DELAY .4", "' the end"};

// Three pages the viewer pages through; the last one ends with PAUSE and
// the show ends after it.
const std::vector<std::string> kPagedShow = {
    ":ONE",   "COLOR 15,1", "CLS", "AT 2,2", "PRINT \"page one\"",   "WAIT",
    ":TWO",   "COLOR 14,4", "CLS", "AT 3,3", "PRINT \"page two\"",   "WAIT",
    ":THREE", "COLOR 0,7",  "CLS", "AT 4,4", "PRINT \"page three\"", "PAUSE"};

// What one headless run left behind. The tests use it as the reference that an export of the same
// carrier is compared with, so both runs must get the same keys and mouse options.
struct Headless {
  int status = -1;
  std::vector<RecordedFrame> frames;  // the frames recorded
  // In milliseconds of show time; it stays 0 when the trace holds no line that starts with a time.
  double endMs = 0;  // the time of the trace's last line
  Frame dump;
};

// Runs the carrier headless and reads its three output files back into memory. The file names are
// the same at each call, so calls that share a dir must follow one another. A result stays good
// after the next call because it holds copies. The files stay in dir, so a test that counts what
// is in a folder has to export into another one.
Headless RunHeadless(const TempDir& dir, const std::string& carrier, std::vector<std::string> extra = {}) {
  std::string frames = (dir.path / "h-frames.jsonl").string(), trace = (dir.path / "h-trace.jsonl").string(),
              dump = (dir.path / "h-dump.hex").string();
  std::vector<std::string> args = {"--headless", carrier, "--frames", frames, "--trace", trace, "--dump-screen", dump};
  args.insert(args.end(), extra.begin(), extra.end());
  Headless h;
  h.status = RunCli(args).status;
  h.frames = testing::ParseFrames(ReadText(frames));
  std::string t = ReadText(trace);
  // Searching backwards gives the last trace line that starts with a time. The pattern is 6
  // characters long, so for {"t": 2400.5, ...} the parse below starts at the 2 and stops at the
  // comma, which gives 2400.5.
  size_t last = t.rfind("{\"t\": ");
  if (last != std::string::npos) h.endMs = std::strtod(t.c_str() + last + 6, nullptr);
  h.dump = testing::FrameOfDump(ReadText(dump));
  return h;
}

// The frame a headless run showed at a time: the last one recorded at or
// before it, or nothing.
std::optional<Frame> ShownAt(const std::vector<RecordedFrame>& frames, int64_t ns) {
  // FrameAt gives a null pointer when nothing was recorded by that time. It becomes an empty
  // optional here, which a caller must check unless the show is known to have drawn something by
  // then.
  const RecordedFrame* r = testing::FrameAt(frames, testing::Ms(ns));
  if (!r) return std::nullopt;
  return testing::FrameOf(*r);
}

// --- GIF ------------------------------------------------------------------

struct GifFrame {
  // In hundredths of a second, the unit the GIF format stores, so 2 means 20 ms. Times built from
  // it are multiples of 10 ms.
  int delayCs = 0;
  std::vector<uint8_t> rgb;  // the whole canvas after this frame, 3 bytes a pixel
};

// The result of ReadGif. The sizes and frames count only when ok is true; on a failed read they
// keep the defaults or are incomplete.
struct GifRead {
  bool ok = false;
  int width = 0, height = 0;
  int colours = 0;
  std::vector<GifFrame> frames;
};

// Decodes every frame with giflib and composes it onto the canvas.
GifRead ReadGif(const std::string& path) {
  GifRead r;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return r;
  // DGifSlurp loads all images into gif->SavedImages. A file without a global colour table is
  // treated as unreadable, because the pixel lookup below uses no other table. The handle has to
  // be closed on this path too.
  if (DGifSlurp(gif) != GIF_OK || !gif->SColorMap) {
    DGifCloseFile(gif, &error);
    return r;
  }
  r.width = gif->SWidth;
  r.height = gif->SHeight;
  // The size of the colour table, not the number of colours the pictures use.
  r.colours = gif->SColorMap->ColorCount;
  // The canvas holds colour indices, not RGB, and lives across the loop. An image that covers only
  // part of the screen therefore leaves the rest as the earlier images drew it.
  std::vector<uint8_t> canvas(static_cast<size_t>(r.width) * r.height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    // Zeroed first, so an image without timing data comes out with a delay of 0, which the check
    // for at least 20 ms then reports.
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    const GifImageDesc& d = img.ImageDesc;
    // x and y count inside the image's own rectangle. For an image 24 wide at Left 8, Top 16 on a
    // 720 wide canvas, the pixel x = 1, y = 2 is read from RasterBits[2 * 24 + 1 = 49] and goes to
    // canvas index (16 + 2) * 720 + 8 + 1 = 12969.
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x)
        canvas[static_cast<size_t>(d.Top + y) * r.width + d.Left + x] = img.RasterBits[y * d.Width + x];
    GifFrame f;
    f.delayCs = gcb.DelayTime;
    f.rgb.resize(canvas.size() * 3);
    // The whole canvas is turned into RGB after each image, including the pixels that image did
    // not touch, so a frame can be compared with a complete rasterized picture by ==.
    for (size_t p = 0; p < canvas.size(); ++p) {
      const GifColorType& c = gif->SColorMap->Colors[canvas[p]];
      f.rgb[3 * p] = c.Red;
      f.rgb[3 * p + 1] = c.Green;
      f.rgb[3 * p + 2] = c.Blue;
    }
    r.frames.push_back(std::move(f));
  }
  // Closing frees SavedImages and the colour table, so it must come after the loop, whose
  // references point into both.
  DGifCloseFile(gif, &error);
  r.ok = true;
  return r;
}

// Rebuilds each GIF frame's start time by adding up the delays before it, then looks for a picture
// from the headless run that equals the frame and was on screen around that moment. The order of
// the pictures, their times and their pixels are thus checked together, and the sum of the delays
// gives the total length.
TEST(ExportGif, FramesAreTheRasterizersPicturesAtTheirTimes) {
  TempDir dir;
  std::string carrier = PackShow(dir, kAnimatedShow);
  Headless h = RunHeadless(dir, carrier);
  ASSERT_EQ(h.status, 0);
  ASSERT_FALSE(h.frames.empty());
  std::string gif = (dir.path / "show.gif").string();
  CliRun r = RunCli({"export", carrier, "-o", gif});
  ASSERT_EQ(r.status, 0) << r.err;
  GifRead g = ReadGif(gif);
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.width, kRasterWidth);
  EXPECT_EQ(g.height, kRasterHeight);
  EXPECT_EQ(g.colours, 16);
  ASSERT_GT(g.frames.size(), 5u);

  // The start of the current frame, as the sum of the delays before it. Kept in whole hundredths,
  // so no rounding error builds up over the frames.
  int64_t startCs = 0;
  bool sawBlinkOff = false;
  for (size_t i = 0; i < g.frames.size(); ++i) {
    const GifFrame& f = g.frames[i];
    EXPECT_GE(f.delayCs, 2) << "frame " << i << " lasts under 20 ms";
    // Some moment within 10 ms of the frame's start shows this picture
    // (the frames hold no cursor: the show hides it at start-up, and only
    // the screen of the booted PC shows it, at row 1, column 1).
    bool matched = false;
    // Tries 21 moments, 1 ms apart, and stops at the first match. GIF times come in steps of 10 ms
    // while the show changes at any millisecond. A frame at startCs = 50 is compared with what was
    // shown from 490 to 510 ms.
    for (int64_t dt = -10; dt <= 10 && !matched; ++dt) {
      int64_t ns = startCs * 10000000 + dt * 1000000;
      // For the first frame the negative offsets fall before the show's start; they are clamped to
      // time 0.
      std::optional<Frame> at = ShownAt(h.frames, std::max<int64_t>(0, ns));
      if (!at) continue;
      // Blinking changes the picture without a new recorded frame, so the phase has to be taken at
      // the same moment as the cells.
      BlinkPhase phase = BlinkPhaseAt(std::max<int64_t>(0, ns));
      matched = RasterizeFrame(*at, phase).rgb == f.rgb;
      // FrameOf hides the cursor in what ShownAt returns, so the picture is tried once more with
      // it on. This is limited to the first 10 ms, so a cursor that shows up later in the GIF
      // still counts as an error.
      if (!matched && ns <= 10000000) {
        at->cursorVisible = true;
        matched = RasterizeFrame(*at, phase).rgb == f.rgb;
      }
      // Only a matched frame counts, so the flag means that the GIF itself holds an off-phase
      // picture. Frames without blinking text look the same in both phases and prove nothing.
      if (matched && !phase.textOn && FrameHasBlinkingText(*at)) sawBlinkOff = true;
    }
    EXPECT_TRUE(matched) << "frame " << i << " at " << startCs * 10 << " ms is no picture the show showed then";
    startCs += f.delayCs;
  }
  EXPECT_TRUE(sawBlinkOff) << "no frame shows blinking text in its off phase";
  // startCs now holds the sum of all delays. Times 10 it is in milliseconds like endMs, and the
  // tolerance of 10 is one GIF time step.
  EXPECT_NEAR(static_cast<double>(startCs) * 10, h.endMs, 10.0) << "the delays do not add up to the show's length";
}

// Reads the same file with a second decoder, so that a mistake shared by the exporter and giflib's
// reading of it would still show. The frame count is compared with ReadGif's, the delays with the
// headless run.
TEST(ExportGif, GifsicleAgreesOnFramesAndDelays) {
  if (!testing::HaveTool("gifsicle")) GTEST_SKIP() << "gifsicle is not installed";
  TempDir dir;
  std::string carrier = PackShow(dir, kAnimatedShow);
  std::string gif = (dir.path / "show.gif").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* loop;  // what gifsicle says about looping ("" for nothing)
  };
  // --loop counts plays, while the file stores the repeats after the first play: 3 plays are
  // reported as a loop count of 2. One play needs no repeat, so gifsicle should not mention
  // looping.
  const Case cases[] = {
      {"default", {}, "loop forever"},
      {"plays three times", {"--loop", "3"}, "loop count 2"},
      {"plays once", {"--loop", "1"}, ""},
  };
  // One reference run serves all cases, since the loop option does not change the length of one
  // pass.
  Headless h = RunHeadless(dir, carrier);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", carrier, "-o", gif, "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = RunCli(args);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    bool ok = false;
    std::string info = testing::Shell("gifsicle --info " + testing::Quoted(gif), &ok);
    ASSERT_TRUE(ok) << c.name;
    // "* FILE N images", then "delay 0.02s" for each image.
    size_t images = info.find(" images");
    ASSERT_NE(images, std::string::npos) << c.name << ": " << info;
    // Finds the space in front of the count. In "* show.gif 42 images" the count's neighbours are
    // at 10 and 13, so the substring below starts at 11 and has 13 - 10 - 1 = 2 characters, "42".
    size_t number = info.rfind(' ', images - 1);
    GifRead g = ReadGif(gif);
    EXPECT_EQ(std::stoul(info.substr(number + 1, images - number - 1)), g.frames.size()) << c.name;
    double sum = 0;
    // "delay " has 6 characters, so the number starts at at + 6, and strtod stops at the unit:
    // "delay 0.02s" adds 20 ms. Searching on from at + 1 moves past the match just read.
    for (size_t at = info.find("delay "); at != std::string::npos; at = info.find("delay ", at + 1))
      sum += std::strtod(info.c_str() + at + 6, nullptr) * 1000;
    EXPECT_NEAR(sum, h.endMs, 10.0) << c.name;
    // gifsicle decodes every frame (strictly: a code of the wrong width is
    // an error) and says nothing.
    std::string complaints =
        testing::Shell("sh -c \"gifsicle -o /dev/null " + testing::Quoted(gif) + " 2>&1\"", &ok);
    // Status and output are both checked, since a tool can print a warning and still exit with 0.
    EXPECT_TRUE(ok && complaints.empty()) << c.name << ": " << complaints;
    // An empty expectation turns the check round: the word "loop" may not occur at all. The output
    // names the file, so the path of the GIF must not contain that word either.
    if (*c.loop) {
      EXPECT_NE(info.find(c.loop), std::string::npos) << c.name << ": " << info;
    } else {
      EXPECT_EQ(info.find("loop"), std::string::npos) << c.name << ": " << info;
    }
  }
}

// Checks the size each option gives, then compares one enlarged, bordered picture pixel by pixel,
// so that a picture of the right size with wrong contents does not pass.
TEST(ExportGif, PictureOptionsSetTheSize) {
  TempDir dir;
  std::string carrier = PackShow(dir, {"COLOR 15,2", "CLS", "AT 2,2", "PRINT \"x\"", "DELAY .2", "' end"});
  Headless h = RunHeadless(dir, carrier);
  // A time far beyond the end of the show, which makes ShownAt return the last frame recorded.
  std::optional<Frame> last = ShownAt(h.frames, INT64_MAX / 2);
  ASSERT_TRUE(last);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int width, height;
  };
  // The margin adds 36 pixels left and right (720 + 72 = 792) and 20 above and below (400 + 40 =
  // 440). --aspect brings the height to three quarters of the width: 720 gives 540, and 792 gives
  // 594. All three together give 792 * 3 = 2376 by 594 * 3 = 1782.
  const Case cases[] = {
      {"plain", {}, 720, 400},
      {"scale 2", {"--scale", "2"}, 1440, 800},
      {"border", {"--border"}, 792, 440},
      {"aspect", {"--aspect"}, 720, 540},
      {"border, aspect, scale 3", {"--border", "--aspect", "--scale", "3"}, 2376, 1782},
  };
  for (const Case& c : cases) {
    std::string gif = (dir.path / "size.gif").string();
    std::vector<std::string> args = {"export", carrier, "-o", gif, "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = RunCli(args);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    GifRead g = ReadGif(gif);
    ASSERT_TRUE(g.ok) << c.name;
    EXPECT_EQ(g.width, c.width) << c.name;
    EXPECT_EQ(g.height, c.height) << c.name;
  }
  // With the margin and enlarged twice, each pixel is a 2 x 2 block of the
  // rasterizer's picture with its margin in the border colour.
  std::string gif = (dir.path / "big.gif").string();
  ASSERT_EQ(RunCli({"export", carrier, "-o", gif, "--quiet", "--border", "--scale", "2"}).status, 0);
  GifRead g = ReadGif(gif);
  ASSERT_TRUE(g.ok);
  // FrameOf copied only the cells, so the border here is the default of Frame. The script sets no
  // border colour; if it did, the margin would have to be set on f before the comparison.
  Frame f = *last;
  RgbImage want = RasterizePicture(f, BlinkPhaseAt(0));
  const std::vector<uint8_t>& got = g.frames.back().rgb;
  // Stops after three wrong pixels. A picture shifted by one pixel could otherwise give a message
  // for a large part of its 1584 x 880 pixels.
  int bad = 0;
  for (int y = 0; y < g.height && bad < 3; ++y)
    for (int x = 0; x < g.width && bad < 3; ++x) {
      size_t i = (static_cast<size_t>(y) * g.width + x) * 3;
      // Packs the bytes as 0xRRGGBB, the form in which RgbImage::Pixel is compared here.
      uint32_t px = (uint32_t{got[i]} << 16) | (uint32_t{got[i + 1]} << 8) | got[i + 2];
      // The integer division maps columns 0 and 1 to source column 0, 2 and 3 to source column 1,
      // and rows likewise, so all four pixels of a block are checked against the same source
      // pixel.
      if (px != want.Pixel(x / 2, y / 2)) {
        ++bad;
        ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
}

// --- PNG ------------------------------------------------------------------

struct PngRead {
  bool ok = false;
  // colorType starts at -1 because 0 is a valid PNG colour type (greyscale).
  int width = 0, height = 0, bitDepth = 0, colorType = -1;
  std::vector<uint8_t> rgb;
};

// Reads the header's bit depth and colour type from the file's bytes (the
// IHDR chunk comes first), and the pixels as RGB through libpng.
PngRead ReadPng(const std::string& path) {
  PngRead r;
  std::string bytes = ReadText(path);
  // The file starts with an 8-byte signature, then the chunk length (4 bytes) and the chunk name
  // at offset 12. The data starts at 16 with width and height, 4 bytes each, so the depth is at 24
  // and the colour type at 25. 33 bytes are the signature and the whole chunk: 8 + 4 + 4 + 13 + 4.
  if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) return r;
  r.bitDepth = static_cast<uint8_t>(bytes[24]);
  r.colorType = static_cast<uint8_t>(bytes[25]);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return r;
  // libpng converts a palette picture to RGB while reading, which is why the depth and type are
  // taken from the raw bytes above. The format has to be set before PNG_IMAGE_SIZE, which computes
  // the buffer size from it.
  image.format = PNG_FORMAT_RGB;
  r.width = static_cast<int>(image.width);
  r.height = static_cast<int>(image.height);
  r.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, the layout of the rasterizer's rgb vector
  // that the result is compared with.
  if (!png_image_finish_read(&image, nullptr, r.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return r;
  }
  r.ok = true;
  return r;
}

// Exports the same shows in each way of choosing a picture, by time, by label, at the end and for
// all pages, and compares the files with screens that headless runs produced without the export
// code.
TEST(ExportPng, PicturesAtATimeAPageAndEveryPage) {
  TempDir dir;
  std::string animated = PackShow(dir, kAnimatedShow, "ANIM.EXE");
  std::string paged = PackShow(dir, kPagedShow, "PAGED.EXE");
  Headless anim = RunHeadless(dir, animated);
  // The screens of the paged show's pages, from headless runs that end at them.
  std::vector<Frame> pages;
  // The number of PgDn keys is the index of the page, so pages[1] is the screen of :TWO. Each
  // screen takes a run of its own, because a dump holds only the screen at the end of a run.
  for (const char* keys : {"", "PgDn", "PgDn,PgDn"}) pages.push_back(RunHeadless(dir, paged, {"--keys", keys, "--no-mouse"}).dump);

  struct Case {
    const char* name;
    std::string carrier;
    std::vector<std::string> args;
    std::vector<std::string> files;  // written, in page order
    std::vector<Frame> want;
  };
  // The label is given as :two while the script says :TWO, so this also checks that case does not
  // matter. ShownAt is dereferenced while the table is built, so the animated show must have drawn
  // something by 700 ms.
  const Case cases[] = {
      {"at 700 ms", animated, {"--at", "700"}, {"one.png"}, {*ShownAt(anim.frames, int64_t{700000000})}},
      {"at the end (no --at)", animated, {}, {"one.png"}, {*ShownAt(anim.frames, INT64_MAX / 2)}},
      {"at page :TWO", paged, {"--at", ":two", "--no-mouse"}, {"one.png"}, {pages[1]}},
      {"every page", paged, {"--pages", "--no-mouse"}, {"one-001.png", "one-002.png", "one-003.png"}, pages},
  };
  for (const Case& c : cases) {
    // A new folder for each case holds nothing but the export's own files, so they can simply be
    // counted. Carriers and headless files stay in dir.
    TempDir outDir;
    std::vector<std::string> args = {"export", c.carrier, "-o", (outDir.path / "one.png").string(), "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = RunCli(args);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(outDir.path)) {
      (void)entry;
      ++written;
    }
    // The count also catches a file too many, such as a one.png left beside the numbered files of
    // --pages.
    EXPECT_EQ(written, c.files.size()) << c.name << ": files in the folder";
    for (size_t i = 0; i < c.files.size(); ++i) {
      PngRead p = ReadPng((outDir.path / c.files[i]).string());
      ASSERT_TRUE(p.ok) << c.name << ": " << c.files[i];
      // Four bits a pixel are enough for the 16 screen colours. ReadPng hands back RGB whatever
      // the file holds, so a picture stored as true colour would pass the pixel check and fail
      // only here.
      EXPECT_EQ(p.bitDepth, 4) << c.name;
      EXPECT_EQ(p.colorType, PNG_COLOR_TYPE_PALETTE) << c.name;
      ASSERT_EQ(p.width, kRasterWidth) << c.name;
      ASSERT_EQ(p.height, kRasterHeight) << c.name;
      // The still picture is expected in the blink phase of time 0, whatever moment of the show it
      // was taken from.
      EXPECT_TRUE(p.rgb == RasterizeFrame(c.want[i], BlinkPhaseAt(0)).rgb) << c.name << ": " << c.files[i];
    }
  }
}

// --- asciicast --------------------------------------------------------------

struct CastEvent {
  // Seconds from the start of the recording.
  double t = 0;
  std::string code;
  // Keeps its surrounding quotes and any escapes, so the marker ONE is compared as "\"ONE\"" and a
  // marker without a name as "\"\"".
  std::string data;  // the JSON string as written
  size_t end = 0;    // offset just after its line
};

// A small parser for the exact layout the export writes, not for JSON in general. Lines of another
// layout are skipped without a message, so the callers check the number and names of the events
// themselves.
std::vector<CastEvent> CastEvents(const std::string& cast) {
  // Each line after the header: [TIME, "CODE", "DATA"].
  std::vector<CastEvent> out;
  // Starts behind the header line. In a text without a newline, npos + 1 wraps to 0 and the only
  // line is looked at; a header does not start with '[' and is dropped.
  size_t start = cast.find('\n') + 1;
  while (start < cast.size()) {
    size_t nl = cast.find('\n', start);
    // A last line without a newline runs to the end of the text. start then becomes size + 1,
    // which ends the loop.
    if (nl == std::string::npos) nl = cast.size();
    std::string line = cast.substr(start, nl - start);
    // In [1.5, "m", "ONE"] the first comma is at 4. The code is the character at 4 + 3 = 7, the
    // text from 8 on has to be the closing quote, comma and space, and the data starts at 4 + 7 =
    // 11. Its length is 17 - 4 - 8 = 5, which is "ONE" with its quotes and without the final
    // bracket.
    size_t comma = line.find(", \"");
    if (line.size() > 8 && line[0] == '[' && line.back() == ']' && comma != std::string::npos &&
        line.compare(comma + 4, 3, "\", ") == 0)
      out.push_back({std::strtod(line.c_str() + 1, nullptr), line.substr(comma + 3, 1),
                     line.substr(comma + 7, line.size() - comma - 8), nl + 1});
    start = nl + 1;
  }
  return out;
}

// The show waits for a key on each page, so the distance between two markers is just the time the
// export stays on a page, after --speed and --idle-limit have acted on it.
TEST(ExportCast, MarkersComeAtEveryPageAtTheAdvancedTimes) {
  TempDir dir;
  std::string carrier = PackShow(dir, kPagedShow);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    double spacing;  // seconds between the markers
  };
  // The default stay is 4 s. --speed divides it, so 4 / 2 = 2 s and 1000 ms / 0.5 = 2 s;
  // --idle-limit 700 cuts the pause to 0.7 s.
  const Case cases[] = {
      {"default advance", {}, 4.0},
      {"--advance 1500", {"--advance", "1500"}, 1.5},
      {"--speed 2", {"--speed", "2"}, 2.0},
      {"--idle-limit 700", {"--idle-limit", "700"}, 0.7},
      {"--advance 1000 --speed 0.5", {"--advance", "1000", "--speed", "0.5"}, 2.0},
  };
  for (const Case& c : cases) {
    std::string out = (dir.path / "show.cast").string();
    std::vector<std::string> args = {"export", carrier, "-o", out, "--quiet", "--no-mouse"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = RunCli(args);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::string cast = ReadText(out);
    // The header is compared as a whole, so a field that changes from run to run, such as a time
    // stamp, would fail here.
    EXPECT_EQ(cast.substr(0, cast.find('\n')),
              "{\"version\": 2, \"width\": 80, \"height\": 25, \"title\": \"SHOW.EXE\", \"env\": {\"TERM\": "
              "\"xterm-256color\"}}")
        << c.name;
    std::vector<double> markers;
    std::vector<std::string> names;
    std::vector<CastEvent> events = CastEvents(cast);
    for (const CastEvent& e : events)
      if (e.code == "m") {
        markers.push_back(e.t);
        names.push_back(e.data);
      }
    // An ASSERT, because the lines below call back() on markers and events; three names found
    // means that neither is empty.
    ASSERT_EQ(names, (std::vector<std::string>{"\"ONE\"", "\"TWO\"", "\"THREE\""})) << c.name;
    for (size_t i = 1; i < markers.size(); ++i) EXPECT_NEAR(markers[i] - markers[i - 1], c.spacing, 0.002) << c.name;
    // The recording lasts until the last page's advance is over.
    EXPECT_NEAR(events.back().t - markers.back(), c.spacing, 0.002) << c.name;
    // Equal times are allowed, as several events may belong to one moment; going back in time is
    // not.
    for (size_t i = 1; i < events.size(); ++i) EXPECT_GE(events[i].t, events[i - 1].t) << c.name << ": event " << i;
  }
}

// A show that would go round for ever once the export pages on from its last
// WAIT (paging on from the last page starts the script again; a GOTO back)
// ends with its file written, instead of growing it until --stop-after.
TEST(ExportEnds, AShowThatComesRoundToTheSameWaitEndsThere) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    // Counted from 1, label lines included.
    int waitLine;
  };
  const Case cases[] = {
      {"the last line is WAIT", {"CLS", "AT 1,1", "PRINT \"hi\"", "WAIT"}, 4},
      {"a WAIT before a GOTO back",
       {"CLS", "AT 1,1", "PRINT \"hi\"", "WAIT", ":TWO", "AT 2,1", "PRINT \"two\"", "WAIT", "GOTO :TWO"}, 8},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string carrier = PackShow(dir, c.lines);
    std::string gif = (dir.path / "show.gif").string();
    // --stop-after is only a backstop: if the return to the WAIT went unnoticed, the test would
    // still finish, and fail on the length.
    CliRun r = RunCli({"export", carrier, "-o", gif, "--advance", "1000", "--stop-after", "120000"});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("came back to the WAIT of script line " + std::to_string(c.waitLine)), std::string::npos)
        << c.name << ": " << r.err;
    GifRead g = ReadGif(gif);
    ASSERT_TRUE(g.ok) << c.name;
    // Hundredths of a second: the bound of 500 below is 5 s, while a show cut off only by
    // --stop-after would come to 12000.
    int totalCs = 0;
    for (const GifFrame& f : g.frames) totalCs += f.delayCs;
    // At most two rounds of one-second advances, far from the two minutes
    // the show would run to without the end.
    EXPECT_GT(totalCs, 0) << c.name;
    EXPECT_LE(totalCs, 500) << c.name;
  }
}

// The export ends the first time the show comes back to a WAIT looking as
// it did, even where the cells differ in what does not show: a show's
// first CLS blanks the screen in light grey on black, later ones in the
// black that PRINT before any COLOR leaves, the same picture. Each page is
// in the file once: its marker in the recording, its page in the handout.
TEST(ExportEnds, AtTheFirstReturnToAPageThatLooksTheSame) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    // Together with markers and advances this pins down the moment of the end: the script line
    // returned to, the pages written before it, and the time they took.
    int waitLine;                     // the WAIT it comes back to
    std::vector<std::string> markers; // the pages in the file, in order
    int advances;                     // one-second advances from the first page to the end
  };
  const Case cases[] = {
      {"the last line is WAIT", {"CLS", "AT 1,1", "PRINT \"hi\"", "WAIT"}, 4, {"\"\""}, 1},
      {"a WAIT before a GOTO back",
       {"CLS", "AT 1,1", "PRINT \"hi\"", "WAIT", ":TWO", "AT 2,1", "PRINT \"two\"", "WAIT", "GOTO :TWO"}, 8,
       {"\"\"", "\"TWO\""}, 2},
      {"two pages after the first CLS",
       {"CLS", "COLOR 15", ":ONE", "AT 1,1", "PRINT \"one\"", "WAIT", ":TWO", "CLS", "AT 2,1", "PRINT \"two\"",
        "WAIT"},
       6, {"\"ONE\"", "\"TWO\""}, 2},
      {"coloured blanks, the same cells each round",
       {"COLOR 15,1", "CLS", "AT 1,1", "PRINT \"hi\"", "WAIT"}, 5, {"\"\""}, 1},
      {"a page that looks different the second time",
       {":A", "COLOR 15,1", "AT 1,1", "PRINT \"x\"", "WAIT", ":B", "AT 2,1", "PRINT \"y\"", "WAIT"}, 9,
       {"\"A\"", "\"B\"", "\"A\""}, 3},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string carrier = PackShow(dir, c.lines);
    std::string cast = (dir.path / "show.cast").string();
    CliRun r = RunCli({"export", carrier, "-o", cast, "--advance", "1000", "--stop-after", "120000"});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("came back to the WAIT of script line " + std::to_string(c.waitLine) + " "),
              std::string::npos)
        << c.name << ": " << r.err;
    std::vector<CastEvent> events = CastEvents(ReadText(cast));
    std::vector<std::string> markers;
    // Set at the first marker. The length is measured from there, so the time the show takes to
    // draw its first page does not count.
    double first = -1;
    for (const CastEvent& e : events)
      if (e.code == "m") {
        if (markers.empty()) first = e.t;
        markers.push_back(e.data);
      }
    EXPECT_EQ(markers, c.markers) << c.name;
    ASSERT_FALSE(events.empty()) << c.name;
    // With --advance 1000 each advance lasts one second, so the number of advances can be compared
    // directly with a time in seconds.
    EXPECT_NEAR(events.back().t - first, c.advances, 0.002) << c.name << ": the recording's end";
    // Leaves out only the handout part of this case; the recording has been checked by now and the
    // other cases still run.
    if (!testing::HaveTool("pdfinfo")) continue;
    std::string pdf = (dir.path / "show.pdf").string();
    // Takes the same timing options as the recording, so that both exports end at the same return
    // and hold the same pages.
    r = RunCli({"export", carrier, "-o", pdf, "--advance", "1000", "--stop-after", "120000", "--quiet"});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    bool ok = false;
    std::string info = testing::RunTool("pdfinfo " + testing::Quoted(pdf), &ok);
    ASSERT_TRUE(ok) << c.name;
    // The line breaks on both sides make the match exact, so 1 page is not found in "10" or "11".
    EXPECT_NE(info.find("\nPages:           " + std::to_string(c.markers.size()) + "\n"), std::string::npos)
        << c.name << ": " << info;
  }
}

#ifdef TEXTSHOW_HAVE_VTERM

// Lets a unique_ptr release the terminal with vterm_free, which objects from vterm_new need
// instead of delete.
struct VTermFree {
  void operator()(VTerm* vt) const { vterm_free(vt); }
};

// The terminal screen after the bytes: whether it shows the page exactly as
// the terminal renderer means it (glyphs and 24-bit colours).
void ExpectTerminalShows(const std::string& bytes, const Frame& page, const std::string& name) {
  // vterm_new takes the rows first, then the columns.
  std::unique_ptr<VTerm, VTermFree> vt(vterm_new(25, 80));
  // Has to be on before any input is written; otherwise the bytes of one UTF-8 glyph would be read
  // as separate characters.
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  // The reset prepares the screen layer's cells and has to come before the input, as it clears
  // them.
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt.get(), bytes.data(), bytes.size());
  // Composed at the page's own size of 80 by 25, so row * 80 + col below is the same cell in both
  // screens.
  TermScreen want = ComposeScreen(page, 80, 25, true);
  int bad = 0;
  for (int row = 0; row < 25 && bad < 3; ++row)
    for (int col = 0; col < 80 && bad < 3; ++col) {
      const TermCell& w = want.cells[static_cast<size_t>(row * 80 + col)];
      // libvterm may hold a colour as a palette index or as the default colour. The two
      // conversions below turn it into RGB; without them the rgb members would not be valid to
      // read.
      VTermScreenCell got{};
      vterm_screen_get_cell(screen, VTermPos{row, col}, &got);
      vterm_screen_convert_color_to_rgb(screen, &got.bg);
      vterm_screen_convert_color_to_rgb(screen, &got.fg);
      // libvterm reports a cell that was never written as character 0. It looks like a blank, so
      // it is compared as a space.
      char32_t glyph = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
      Rgb bg = VgaRgb(w.bg);
      bool ok = glyph == w.glyph && got.bg.rgb.red == bg.r && got.bg.rgb.green == bg.g && got.bg.rgb.blue == bg.b;
      // kAnyColor marks a cell whose text colour the renderer leaves open, so only its glyph and
      // background are compared.
      if (ok && w.fg != kAnyColor) {
        Rgb fg = VgaRgb(w.fg);
        ok = got.fg.rgb.red == fg.r && got.fg.rgb.green == fg.g && got.fg.rgb.blue == fg.b;
      }
      if (!ok) {
        ++bad;
        ADD_FAILURE() << name << ": cell " << row + 1 << "," << col + 1 << " shows U+" << std::hex
                      << static_cast<uint32_t>(glyph) << ", the page has U+" << static_cast<uint32_t>(w.glyph);
      }
    }
}

// Plays the recording as far as each marker and compares the terminal with the page a headless run
// reaches. This relies on the marker coming after the output that draws its page: up to the
// marker's line, the page must be complete.
TEST(ExportCast, AsciinemaShowsEachPageAtItsMarker) {
  if (!testing::HaveTool("asciinema") || !testing::HaveTool("script")) GTEST_SKIP() << "asciinema or script is missing";
  TempDir dir;
  std::string carrier = PackShow(dir, kPagedShow);
  std::string out = (dir.path / "show.cast").string();
  CliRun r = RunCli({"export", carrier, "-o", out, "--quiet", "--no-mouse"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string cast = ReadText(out);
  std::vector<CastEvent> events = CastEvents(cast);
  const char* keys[] = {"", "PgDn", "PgDn,PgDn"};
  size_t page = 0;
  for (const CastEvent& e : events) {
    if (e.code != "m") continue;
    // More markers than pages would read past the end of keys, so the test stops here instead.
    ASSERT_LT(page, std::size(keys));
    Frame want = RunHeadless(dir, carrier, {"--keys", keys[page], "--no-mouse"}).dump;
    // The recording up to the marker, played by asciinema.
    std::string part = (dir.path / "part.cast").string(), bytes = (dir.path / "part.out").string();
    // e.end lies just after the marker's line, so the part is a complete recording with the
    // header, all earlier events and the marker.
    testing::WriteBytes(part, cast.substr(0, e.end));
    bool ok = false;
    // script gives asciinema a terminal to run on, while the inner redirection sends the played
    // bytes to a file. Anything script itself prints goes to /dev/null and cannot mix with them.
    testing::Shell("script -qc \"asciinema cat " + testing::Quoted(part) + " > " + testing::Quoted(bytes) +
                       "\" /dev/null < /dev/null > /dev/null",
                   &ok);
    ASSERT_TRUE(ok) << "asciinema cat failed";
    ExpectTerminalShows(ReadText(bytes), want, "marker " + e.data);
    ++page;
  }
  // Catches a recording with too few markers, which would run the loop less often and otherwise
  // pass.
  EXPECT_EQ(page, 3u);
}

#endif  // TEXTSHOW_HAVE_VTERM

// --- WAV ----------------------------------------------------------------------

TEST(ExportWav, TheSoundAsHeadlessWavWritesIt) {
  // Both ways of writing the sound have to agree to the byte, header included. The sleeps put
  // silence between and after the sounds, so a tail cut short would show as well.
  TempDir dir;
  std::string carrier = PackShow(dir, {"SOUND 5", "SLEEP 1", "PLAY T160L8O2CEG", "SLEEP 1", "' end"});
  std::string headless = (dir.path / "headless.wav").string(), exported = (dir.path / "export.wav").string();
  ASSERT_EQ(RunCli({"--headless", carrier, "--wav", headless}).status, 0);
  CliRun r = RunCli({"export", carrier, "-o", exported});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string want = ReadText(headless);
  // Guards against a comparison of two empty or nearly empty files, which would be equal too.
  EXPECT_GT(want.size(), 48000u);
  // Compared inside EXPECT_TRUE rather than EXPECT_EQ, so that a failure does not print the bytes
  // of both files.
  EXPECT_TRUE(ReadText(exported) == want) << "the exported WAV differs from --wav's";
}

// --- MP4, WebM and PDF ---------------------------------------------------------

// ffprobe's "key=value" lines of the streams and the format, in order.
std::vector<std::string> ProbeLines(const std::string& file) {
  // The streams are asked only for codec and frame rate and the format only for the duration, so
  // there is a single duration line, that of the whole file. If ffprobe fails, the list is empty
  // and the codec checks of the caller fail.
  std::istringstream in(testing::RunTool("ffprobe -v error -show_entries stream=codec_name,r_frame_rate:format=duration "
                                         "-of default=nw=1 " + testing::Quoted(file)));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Checks the container through ffprobe and one decoded picture through ffmpeg. The codecs lose
// detail, so the picture is compared by distance, not for equality.
TEST(ExportVideo, StreamsLengthAndAPictureOfTheShow) {
  if (!testing::HaveTool("ffprobe") || !testing::HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  TempDir dir;
  std::vector<std::string> script = kAnimatedShow;
  // A sound at the start gives the export something to put on an audio track, which the codec
  // checks below expect.
  script.insert(script.begin(), "SOUND 5");
  std::string carrier = PackShow(dir, script);
  Headless h = RunHeadless(dir, carrier);
  ASSERT_EQ(h.status, 0);
  struct Case {
    const char* file;
    const char* video;
    const char* audio;
  };
  const Case cases[] = {{"show.mp4", "h264", "aac"}, {"show.webm", "vp9", "opus"}};
  for (const Case& c : cases) {
    std::string out = (dir.path / c.file).string();
    CliRun r = RunCli({"export", carrier, "-o", out, "--quiet"});
    ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
    std::vector<std::string> probe = ProbeLines(out);
    auto has = [&](const std::string& line) { return std::find(probe.begin(), probe.end(), line) != probe.end(); };
    EXPECT_TRUE(has(std::string("codec_name=") + c.video)) << c.file;
    EXPECT_TRUE(has(std::string("codec_name=") + c.audio)) << c.file << ": no sound";
    EXPECT_TRUE(has("r_frame_rate=60/1")) << c.file;
    // Stays at -1 when no duration is reported or, as -1 is far from any real length, lets the
    // check below fail.
    double duration = -1;
    for (const std::string& line : probe)
      if (line.rfind("duration=", 0) == 0) duration = std::strtod(line.c_str() + 9, nullptr) * 1000;
    // The video can only end on a frame boundary, so one frame at 60 a second (16.7 ms) is
    // allowed, plus 1 ms for rounding.
    EXPECT_NEAR(duration, h.endMs, 1000.0 / 60 + 1) << c.file << ": the video's length against the show's";
    // Frame 15 (250 ms) shows the first screen, enlarged twice.
    std::string frame = testing::RunTool("ffmpeg -v error -i " + testing::Quoted(out) +
                                         " -vf 'select=eq(n\\,15)' -vsync 0 -f rawvideo -pix_fmt rgb24 -");
    std::vector<uint8_t> want = testing::Enlarge(RasterizeFrame(*ShownAt(h.frames, 250000000), BlinkPhaseAt(0)), 2);
    // An empty or short result means that ffmpeg failed or the size is wrong; the test stops
    // before two unlike buffers are compared.
    ASSERT_EQ(frame.size(), want.size()) << c.file;
    // A pixel counts as far off when a channel differs by more than 48. At 1440 x 800 pixels the
    // share of 0.002 allows about 2300 of them, while the low mean rules out a colour shift over
    // the whole picture.
    testing::PictureDistance d = testing::Distance(std::vector<uint8_t>(frame.begin(), frame.end()), want, 48);
    EXPECT_LT(d.mean, 2.0) << c.file;
    EXPECT_LT(d.farShare, 0.002) << c.file;
  }
}

// The picture pixels of handout page `page` (pdftoppm at 300 dpi, each
// picture pixel's centre) that differ from the rasterizer's picture;
// -1 when the page cannot be read.
long PdfPageMismatches(const std::string& out, int page, const RgbImage& want) {
  // Takes the picture's place on the page from the layout function itself, so a change of margins
  // does not break the test. It checks the pixels, not whether the layout is a good one.
  HandoutLayout l = LayOutHandoutPage(want.width, want.height);
  std::string ppm = testing::RunTool("pdftoppm -f " + std::to_string(page) + " -l " + std::to_string(page) + " -r 300 " + testing::Quoted(out));
  std::istringstream in(ppm);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Exactly one whitespace byte separates the PPM header from the pixels, and >> leaves it in the
  // stream. Without this the pixels would be shifted by one byte.
  in.get();
  std::string pixels(std::istreambuf_iterator<char>(in), {});
  // Also covers a failed pdftoppm, whose empty output leaves magic empty. The size check makes
  // sure that each channel takes one byte, as the lookup below assumes.
  if (magic != "P6" || pixels.size() != static_cast<size_t>(width) * height * 3) return -1;
  // The layout is in points, 72 to the inch, and the page was rendered at 300 dots to the inch.
  // With a layout width of 540 points for 720 pixels, a picture pixel is 540 / 720 * 300 / 72 =
  // 3.125 dots wide.
  double scale = 300.0 / 72, pixel = l.width / want.width * scale;
  long wrong = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      // Adding 0.5 aims at the middle of a picture pixel, away from edges where rendering may
      // round either way. With l.x = 36 and 3.125 dots a pixel, the first column is read at 150 +
      // 1.56, which is dot 151.
      int px = static_cast<int>(l.x * scale + (x + 0.5) * pixel), py = static_cast<int>(l.y * scale + (y + 0.5) * pixel);
      const char* got = &pixels[(static_cast<size_t>(py) * width + px) * 3];
      // The bytes are plain char; without the cast to uint8_t a value above 127 could turn
      // negative and fill the higher bits.
      uint32_t colour = (uint32_t{static_cast<uint8_t>(got[0])} << 16) | (uint32_t{static_cast<uint8_t>(got[1])} << 8) |
                        static_cast<uint8_t>(got[2]);
      if (colour != want.Pixel(x, y)) ++wrong;
    }
  return wrong;
}

TEST(ExportPdf, OnePagePerPageWithTheShowsName) {
  if (!testing::HaveTool("pdfinfo") || !testing::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  TempDir dir;
  std::string carrier = PackShow(dir, kPagedShow);
  std::string out = (dir.path / "handout.pdf").string();
  CliRun r = RunCli({"export", carrier, "-o", out, "--quiet", "--no-mouse"});
  ASSERT_EQ(r.status, 0) << r.err;
  bool ok = false;
  std::string info = testing::RunTool("pdfinfo " + testing::Quoted(out), &ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(info.find("\nPages:           3\n"), std::string::npos) << info;
  // The title is the carrier's file name, which PackShow sets to SHOW.EXE unless told otherwise.
  EXPECT_NE(info.find("Title:           SHOW.EXE\n"), std::string::npos) << info;
  // Page 2 at 300 dpi: the centre of every picture pixel has the colour of
  // the rasterizer's picture of the second page.
  Frame page = RunHeadless(dir, carrier, {"--keys", "PgDn", "--no-mouse"}).dump;
  RgbImage want = RasterizeFrame(page, BlinkPhaseAt(0));
  // No tolerance is needed, since the handout has to keep the exact colours. An unreadable page
  // gives -1 and fails here as well.
  EXPECT_EQ(PdfPageMismatches(out, 2, want), 0);
}

// A page whose text blinks, reached in the off half of the blink cycle: its
// still pictures show the text, as the page looks to the viewer.
TEST(ExportPages, BlinkingTextShowsOnAPagesStillPicture) {
  // The test means something only if the page is reached while its text is hidden, so two
  // assertions on the show come before the exports.
  TempDir dir;
  std::string carrier = PackShow(dir, {":BLINK", "COLOR 30,1", "CLS", "AT 5,5", "PRINT \"blinks\"", "DELAY .3", "WAIT"});
  Headless h = RunHeadless(dir, carrier, {"--no-mouse"});
  // With no keys the headless run ends at the WAIT, so endMs is the time the page is reached;
  // times 1e6 it is in nanoseconds. If the timing of DELAY or the blink cycle changes, the delay
  // in the script has to be adjusted.
  ASSERT_FALSE(BlinkPhaseAt(static_cast<int64_t>(h.endMs * 1e6)).textOn) << "the wait must come in the off half";
  RgbImage shown = RasterizeFrame(h.dump, BlinkPhase{true, true});
  // If both phases gave the same picture, the exports below would match whichever phase they used.
  ASSERT_FALSE(shown.rgb == RasterizeFrame(h.dump, BlinkPhase{false, true}).rgb) << "the page has no blinking text";

  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* file;  // the picture written
  };
  const Case cases[] = {
      {"every page", {"--pages"}, "p-001.png"},
      {"at the page's label", {"--at", ":BLINK"}, "p.png"},
      {"handout", {}, "p.pdf"},
  };
  for (const Case& c : cases) {
    TempDir outDir;
    const bool pdf = std::string(c.file).ends_with(".pdf");
    // Skips just the handout when the tool is missing; the PNG cases still run.
    if (pdf && !testing::HaveTool("pdftoppm")) continue;
    // --pages is given p.png as well and numbers its files from that name, so the file read back
    // (c.file) can differ from the one on the command line.
    std::string out = (outDir.path / (pdf ? "p.pdf" : "p.png")).string();
    std::vector<std::string> args = {"export", carrier, "-o", out, "--quiet", "--no-mouse"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = RunCli(args);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::string written = (outDir.path / c.file).string();
    if (pdf) {
      EXPECT_EQ(PdfPageMismatches(written, 1, shown), 0) << c.name;
    } else {
      PngRead p = ReadPng(written);
      ASSERT_TRUE(p.ok) << c.name << ": " << c.file;
      EXPECT_TRUE(p.rgb == shown.rgb) << c.name << ": the blinking text is not on the picture";
    }
  }
}

// --- The command line and how an export ends -------------------------------------

TEST(ExportCommand, BadCommandLinesAreRefusedAndWriteNothing) {
  // All cases share one folder that holds just the carrier at the start, so a file left by any of
  // them is seen at once.
  TempDir dir;
  std::string carrier = PackShow(dir, kAnimatedShow);
  std::string gif = (dir.path / "x.gif").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  // Each message is only a part of the expected error text, long enough to tell that the command
  // was refused for the intended reason and not for another one.
  const Case cases[] = {
      {"unknown extension", {carrier, "-o", (dir.path / "x.jpg").string()}, "cannot tell the format"},
      {"unknown format", {carrier, "-o", gif, "--format", "bmp"}, "unknown format \"bmp\""},
      {"missing folder", {carrier, "-o", (dir.path / "no" / "x.gif").string()}, "does not exist"},
      {"PNG option on a GIF", {carrier, "-o", gif, "--at", "100"}, "--at does not apply to gif"},
      {"GIF option on a PNG", {carrier, "-o", (dir.path / "x.png").string(), "--loop", "2"},
       "--loop does not apply to png"},
      {"picture option on a cast", {carrier, "-o", (dir.path / "x.cast").string(), "--scale", "2"},
       "--scale does not apply to cast"},
      {"speed on a WAV", {carrier, "-o", (dir.path / "x.wav").string(), "--speed", "2"}, "--speed does not apply to wav"},
      {"--at with --pages", {carrier, "-o", (dir.path / "x.png").string(), "--at", "1", "--pages"}, "one of --at"},
      {"--at that is no time", {carrier, "-o", (dir.path / "x.png").string(), "--at", "soon"}, "--at wants"},
      {"keys in a page", {carrier, "-o", (dir.path / "x.html").string(), "--keys", "Space"}, "--keys does not apply to html"},
      {"video option on a GIF", {carrier, "-o", gif, "--crf", "20"}, "--crf does not apply to gif"},
      {"no output", {carrier}, "--output"},
      {"fps cap over 50", {carrier, "-o", gif, "--fps-cap", "60"}, "--fps-cap"},
      {"missing carrier", {(dir.path / "NONE.EXE").string(), "-o", gif}, "cannot open"},
      {"speed 0", {carrier, "-o", gif, "--speed", "0"}, "--speed: wants a number above 0, not 0"},
      {"negative speed", {carrier, "-o", gif, "--speed", "-1"}, "--speed: wants a number above 0, not -1"},
      {"speed that is no number", {carrier, "-o", gif, "--speed", "fast"}, "--speed: wants a number above 0"},
      {"negative idle limit", {carrier, "-o", gif, "--idle-limit", "-5"}, "--idle-limit: wants a number above 0"},
      {"negative advance", {carrier, "-o", gif, "--advance", "-1"}, "--advance: wants a number, 0 or more, not -1"},
      {"negative stop", {carrier, "-o", gif, "--stop-after", "-5"}, "--stop-after: wants milliseconds"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = RunCli(args);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    size_t files = 0;
    // Adds 1 for each entry other than the carrier, so a half-written output and a temporary file
    // under another name are both found.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) files += entry.path() != carrier;
    EXPECT_EQ(files, 0u) << c.name << ": a file was left behind";
  }
  // Root may write in spite of the permission bits, so for root this part would not be refused and
  // is left out.
  if (::access(dir.path.c_str(), W_OK) == 0 && ::geteuid() != 0) {
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    CliRun r = RunCli({"export", carrier, "-o", gif});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    // The folder gets its write permission back so that its contents can be removed. The checks in
    // between are EXPECTs, which do not leave the test early, so this line is still reached when
    // they fail.
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
}

// The finished file is renamed over OUT: where OUT is a pipe (or a device,
// or a socket) that would put a file in its place, so the tools refuse it
// and leave it as it was; - (standard output) is no file to rename either,
// for an export and for the tools.
TEST(ExportCommand, OutputsThatAreNoFilesAreRefusedAndKept) {
  TempDir dir;
  std::string carrier = PackShow(dir, kAnimatedShow);
  std::filesystem::path pipe = dir.path / "OUT.PIPE";
  testing::WriteBytes(dir.path / "S.TXT", "CLS\r\n");
  // One screen of 80 x 25 cells at 2 bytes each, the input for the screen and library tools.
  testing::WriteBytes(dir.path / "S.BIN", std::string(4000, '\x07'));
  const std::string library = (dir.path / "S.LBR").string();
  ASSERT_EQ(RunCli({"lib", "build", (dir.path / "S.BIN").string(), "-o", library}).status, 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "@" is the pipe
    const char* message;
  };
  const Case cases[] = {
      {"GIF export", {"export", "--quiet", carrier, "-o", "@", "--format", "gif"}, "is not a regular file"},
      {"PNG pages", {"export", "--quiet", carrier, "-o", "@", "--format", "png", "--pages"}, "is not a regular file"},
      {"HTML export", {"export", "--quiet", carrier, "-o", "@", "--format", "html"}, "is not a regular file"},
      {"pack", {"pack", (dir.path / "S.TXT").string(), "-o", "@"}, "is not a regular file"},
      {"screen convert", {"screen", "convert", (dir.path / "S.BIN").string(), "@", "--to", "ans"},
       "is not a regular file"},
      {"export to -", {"export", "--quiet", carrier, "-o", "-", "--format", "cast"}, "not -"},
      {"pack to -", {"pack", (dir.path / "S.TXT").string(), "-o", "-"}, "cannot write to -"},
      {"screen convert to -", {"screen", "convert", (dir.path / "S.BIN").string(), "-", "--to", "ans"},
       "cannot write to -"},
      {"lib build to -", {"lib", "build", (dir.path / "S.BIN").string(), "-o", "-"}, "cannot write to -"},
      {"lib extract to -", {"lib", "extract", library, "-"}, "cannot write to -"},
  };
  // A tool that took - for a file name would create it in the current folder. RunCli works inside
  // the test process, so changing the folder here makes such a file appear where the loop looks
  // for it.
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  for (const Case& c : cases) {
    // Each case starts with a new pipe and without a file named -, so that damage done in one case
    // is not blamed on the next.
    std::filesystem::remove(pipe);
    std::filesystem::remove(dir.path / "-");
    // Nothing reads from this pipe, and opening a pipe for writing normally waits for a reader, so
    // the refusal has to come before the output is opened.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << c.name;
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "@" ? pipe.string() : a);
    CliRun r = RunCli(args);
    EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    // A rename over the path would leave a regular file here, whatever the status and message say.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << c.name << ": the pipe was replaced";
    EXPECT_FALSE(std::filesystem::exists(dir.path / "-")) << c.name << ": a file named - was written";
  }
  // Goes back before dir goes out of scope, so that the process is not left in the temporary
  // folder for the tests that follow.
  std::filesystem::current_path(before);
}

// A show that ends badly still gives a file: each case expects a readable GIF, and only the status
// and the message tell how the show ended.
TEST(ExportCommand, HowTheShowEndsDecidesTheStatus) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> script;
    std::vector<std::string> args;
    int status;
    const char* message;  // on standard error ("" for none expected)
    bool written;
  };
  // Status 1 goes with a message from the show itself, 4 with a show left waiting for a key it
  // does not get, and 0 with a normal end, which includes --stop-after. The line numbers are those
  // of the waiting statement: INPUT is the fourth line of its script, WAIT the third of its own.
  const Case cases[] = {
      {"a show message", {"AT 2,2", "PRINT \"before\"", "SLEEP 1", "LOAD NOPE.SCR 0", "SLEEP 1"}, {}, 1, "NOPE", true},
      {"a menu with no key left", {"AT 2,2", "PRINT \"menu\"", "SLEEP 1", "INPUT", "IF 1 GOTO :X"}, {}, 4, "script line 4", true},
      {"a wait with --advance 0", {"AT 2,2", "PRINT \"page\"", "WAIT"}, {"--advance", "0"}, 4, "script line 3", true},
      {"--stop-after", {"AT 2,2", "PRINT \"page\"", "SLEEP 100"}, {"--stop-after", "1500"}, 0, "", true},
      {"keys walk the menu", {":M", "AT 2,2", "PRINT \"menu\"", "INPUT", "IF 1 GOTO :A", ":A", "SLEEP 1"}, {"--keys", "1"}, 0, "",
       true},
  };
  for (const Case& c : cases) {
    std::string carrier = PackShow(dir, c.script);
    std::string gif = (dir.path / "end.gif").string();
    // Removes the file of the previous case, so that the check for existence speaks about this
    // run.
    std::filesystem::remove(gif);
    std::vector<std::string> args = {"export", carrier, "-o", gif, "--quiet"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CliRun r = RunCli(args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    // An empty message means that standard error is not looked at for this case.
    if (*c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
    EXPECT_EQ(std::filesystem::exists(gif), c.written) << c.name;
    if (c.written) {
      EXPECT_TRUE(ReadGif(gif).ok) << c.name;
    }
  }
}

// Names a page the show does not have. That is known only after the show has run, so this failure
// comes later than those of a bad command line.
TEST(ExportCommand, AFailedExportKeepsTheOldFile) {
  TempDir dir;
  std::string carrier = PackShow(dir, kPagedShow);
  std::string png = (dir.path / "keep.png").string();
  testing::WriteBytes(png, "the old picture");
  CliRun r = RunCli({"export", carrier, "-o", png, "--at", ":NOWHERE", "--quiet"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("never waited on the page :NOWHERE"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(png), "the old picture");
  size_t files = 0;
  // The two files expected are the carrier and the old picture.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) (void)entry, ++files;
  EXPECT_EQ(files, 2u) << "a temporary file was left behind";
}

// The summary's count agrees with its noun: "1 frame", "2 frames".
TEST(ExportCommand, SummaryCountsInTheRightNumber) {
  TempDir dir;
  std::string still = PackShow(dir, {"COLOR 15,1", "CLS", "AT 2,2", "PRINT \"still\""}, "STILL.EXE");
  std::string animated = PackShow(dir, kAnimatedShow, "ANIM.EXE");
  struct Case {
    const char* name;
    std::string carrier;
    const char* file;
    const char* singular;  // the noun for one
  };
  const Case cases[] = {
      {"a still GIF", still, "x.gif", "frame"},
      {"an animated GIF", animated, "x.gif", "frame"},
      {"a still cast", still, "x.cast", "event"},
      {"an animated cast", animated, "x.cast", "event"},
  };
  // Collects the counts of all cases; the check after the loop uses it to make sure that both the
  // singular and the plural were tried.
  std::set<long> counts;
  for (const Case& c : cases) {
    std::string out = (dir.path / c.file).string();
    CliRun r = RunCli({"export", c.carrier, "-o", out});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    // "textshow: wrote OUT (SIZE, N NOUN): ..."
    size_t open = r.err.find(out + " (");
    ASSERT_NE(open, std::string::npos) << c.name << ": " << r.err;
    // Starts behind the path, so a comma in the path cannot be taken for the one after the size.
    size_t comma = r.err.find(", ", open + out.size());
    size_t close = r.err.find(')', open);
    ASSERT_TRUE(comma != std::string::npos && comma < close) << c.name << ": " << r.err;
    // Cuts out the count and noun between comma and bracket. With the comma at 20 and the bracket
    // at 29 that is 29 - 20 - 2 = 7 characters from 22 on, such as "1 frame".
    std::istringstream in(r.err.substr(comma + 2, close - comma - 2));
    // If no number can be read, noun stays empty and the comparison below fails.
    long n = -1;
    std::string noun;
    in >> n >> noun;
    std::string want = std::string(c.singular) + (n == 1 ? "" : "s");
    EXPECT_EQ(noun, want) << c.name << ": " << r.err;
    counts.insert(n);
  }
  EXPECT_TRUE(counts.count(1) && counts.size() > 1) << "the cases must count one and more than one";
}

// The demo needs no carrier on the command line, and --export takes the place of the export
// command's output option; --at works as it does there.
TEST(ExportCommand, TheDemoExportsWithOneCommand) {
  TempDir dir;
  std::string png = (dir.path / "demo.png").string();
  CliRun r = RunCli({"demo", "--export", png, "--at", ":TITLE"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("wrote " + png), std::string::npos) << r.err;
  EXPECT_TRUE(ReadPng(png).ok);
}

}  // namespace
}  // namespace textshow
