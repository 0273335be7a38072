// The PDF handout, read back with poppler's tools: pdfinfo for the pages,
// their size and the title, pdftoppm for a page's picture. Skipped where
// poppler-utils is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "export_support.h"
#include "frontends/export/pdf.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::HaveTool;
using testing::Quoted;
using testing::RunTool;
using testing::TempDir;
using testing::TextPage;

// pdfinfo's value of a field ("Pages", "Title", "Page size").
std::string Info(const std::string& info, const std::string& field) {
  // Scans the report line by line and returns the first match's value, or a visible marker such as
  // "<no Title>", so a missing field fails a comparison with readable text.
  std::istringstream in(info);
  std::string line;
  while (std::getline(in, line)) {
    // The colon is part of the match and must follow the name at the start of the line, so "Page
    // size" cannot be taken for "Pages".
    if (line.rfind(field + ":", 0) != 0) continue;
    // Skips the padding that lines up the values; a field with nothing after it gives an empty
    // string, not the marker.
    size_t at = line.find_first_not_of(' ', field.size() + 1);
    return at == std::string::npos ? "" : line.substr(at);
  }
  return "<no " + field + ">";
}

// Three bytes a pixel, row after row with no padding. A width of 0 with empty rgb means the read
// failed.
struct Ppm {
  int width = 0, height = 0;
  std::string rgb;
};

// A binary PPM as pdftoppm writes it.
Ppm ReadPpm(const std::string& bytes) {
  Ppm p;
  std::istringstream in(bytes);
  std::string magic;
  int maxValue = 0;
  in >> magic >> p.width >> p.height >> maxValue;
  // Exactly one whitespace byte separates the header from the pixels. Left in place, it would
  // become the first colour byte and make the size check below fail.
  in.get();
  if (magic != "P6" || maxValue != 255) return {};
  p.rgb.assign(std::istreambuf_iterator<char>(in), {});
  // A truncated or overlong picture counts as a failure, so callers can index rgb by width and
  // height.
  if (p.rgb.size() != static_cast<size_t>(p.width) * p.height * 3) return {};
  return p;
}

// Stops at the first step that fails, leaving its message in error. Only a bare pointer goes to
// HandoutPage, so each picture must have the width and height given in the options.
bool WriteHandout(const HandoutOptions& o, const std::vector<RgbImage>& pages, std::string& error) {
  Handout h;
  if (!HandoutOpen(h, o, error)) return false;
  for (const RgbImage& page : pages)
    if (!HandoutPage(h, page.rgb.data(), error)) return false;
  return HandoutClose(h, error);
}

TEST(PdfHandout, PagesTitleAndSharpPictures) {
  if (!HaveTool("pdfinfo") || !HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  TempDir dir;
  std::vector<RgbImage> pages;
  for (int i = 1; i <= 3; ++i) pages.push_back(RasterizePicture(TextPage(i), {}));
  struct Case {
    const char* name;
    std::string title, shown;
  } cases[] = {
      {"plain title", "DEMO", "DEMO"},
      {"UTF-8 title", "D\xC3\xA9mo \xE2\x80\x93 tour", "D\xC3\xA9mo \xE2\x80\x93 tour"},
      {"invalid bytes", "BAD\xFFNAME\x01", "BAD?NAME?"},
  };
  // Every round overwrites the same handout.pdf; the picture check after the loop reads the one
  // left by the last case.
  for (const Case& c : cases) {
    std::filesystem::path file = dir.path / "handout.pdf";
    HandoutOptions o{file.string(), c.title, kPictureWidth, kPictureHeight};
    std::string error;
    ASSERT_TRUE(WriteHandout(o, pages, error)) << c.name << ": " << error;
    bool ok = false;
    std::string info = RunTool("pdfinfo " + Quoted(file), &ok);
    ASSERT_TRUE(ok) << c.name << ": pdfinfo cannot read the file";
    EXPECT_EQ(Info(info, "Pages"), "3") << c.name;
    EXPECT_EQ(Info(info, "Title"), c.shown) << c.name;
    // The 21 characters run up to and including the opening bracket, so the paper name that
    // follows it is not compared.
    EXPECT_EQ(Info(info, "Page size").substr(0, 21), "841.89 x 595.28 pts (") << c.name << ": A4 landscape";
  }

  // The second page rendered at 300 dpi (a picture pixel over 4 device
  // pixels): at the centre and the four quarter points of every picture
  // pixel the page shows that pixel's colour, so nothing is smoothed.
  std::filesystem::path file = dir.path / "handout.pdf";
  HandoutLayout l = LayOutHandoutPage(kPictureWidth, kPictureHeight);
  constexpr double kDpi = 300;
  // The layout is in points, 72 to the inch, so 300 dpi multiplies by 300/72. An x of 10.5 points
  // is 43.75 device pixels, and left becomes 43.
  int left = static_cast<int>(std::floor(l.x * kDpi / 72)), top = static_cast<int>(std::floor(l.y * kDpi / 72));
  // Two spare pixels make up for rounding left and top down: from 43.75, a width of 100 points
  // ends at 460.42, and the crop of 417 + 2 reaches 462.
  int width = static_cast<int>(std::ceil(l.width * kDpi / 72)) + 2, height = static_cast<int>(std::ceil(l.height * kDpi / 72)) + 2;
  std::string crop = " -f 2 -l 2 -r 300 -x " + std::to_string(left) + " -y " + std::to_string(top) + " -W " +
                     std::to_string(width) + " -H " + std::to_string(height) + " ";
  Ppm page = ReadPpm(RunTool("pdftoppm" + crop + Quoted(file)));
  ASSERT_GT(page.width, 0) << "pdftoppm gave no picture";
  const RgbImage& picture = pages[1];
  double pixel = l.width / picture.width * kDpi / 72;  // device pixels a picture pixel
  long wrong = 0, checked = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // A quarter of a picture pixel is more than one device pixel here, so the samples keep clear
      // of the edges where neighbouring colours meet.
      for (auto [fx, fy] : {std::pair{0.5, 0.5}, {0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
        int px = static_cast<int>(std::floor(l.x * kDpi / 72 + (x + fx) * pixel)) - left;
        int py = static_cast<int>(std::floor(l.y * kDpi / 72 + (y + fy) * pixel)) - top;
        // Points outside the crop are not counted, which is why checked needs its own test below.
        if (px < 0 || py < 0 || px >= page.width || py >= page.height) continue;
        const char* got = &page.rgb[(static_cast<size_t>(py) * page.width + px) * 3];
        // Plain char may be signed, so each byte goes through uint8_t first; otherwise 0xFF would
        // spread into the higher bits. Bytes FF 80 00 pack to 0xFF8000.
        uint32_t colour = (uint32_t{static_cast<uint8_t>(got[0])} << 16) | (uint32_t{static_cast<uint8_t>(got[1])} << 8) |
                          static_cast<uint8_t>(got[2]);
        ++checked;
        if (colour != picture.Pixel(x, y)) ++wrong;
      }
    }
  }
  // Five points are tried for each picture pixel, and more than four fifths must land in the crop;
  // otherwise wrong could be 0 with little compared.
  EXPECT_GT(checked, picture.width * picture.height * 4L);
  EXPECT_EQ(wrong, 0) << "of " << checked << " points";

  // The same pages enlarged 2 and 3 times (as the driver's --scale makes
  // them) give the same page.
  for (int scale : {2, 3}) {
    std::vector<RgbImage> enlarged;
    for (const RgbImage& p : pages) enlarged.push_back({p.width * scale, p.height * scale, testing::Enlarge(p, scale)});
    std::filesystem::path bigger = dir.path / ("enlarged" + std::to_string(scale) + ".pdf");
    std::string error;
    ASSERT_TRUE(WriteHandout({bigger.string(), "DEMO", enlarged[0].width, enlarged[0].height}, enlarged, error)) << error;
    Ppm same = ReadPpm(RunTool("pdftoppm" + crop + Quoted(bigger)));
    // page.rgb is known to be non-empty by now, so a failed read, which gives an empty string,
    // cannot pass as equal.
    EXPECT_TRUE(same.rgb == page.rgb) << "pictures enlarged " << scale << " times";
  }
}

TEST(PdfHandout, BadOptionsAndFailedWrites) {
  TempDir dir;
  std::vector<RgbImage> one = {RasterizeFrame(TextPage(1), {})};
  struct Case {
    const char* name;
    std::string path;
    int width, height;
    std::vector<RgbImage> pages;
    const char* error;  // a part of the expected error
  } cases[] = {
      {"missing folder", (dir.path / "none" / "a.pdf").string(), kRasterWidth, kRasterHeight, one, "cannot create"},
      {"no size", (dir.path / "a.pdf").string(), 0, 400, one, "out of range"},
      {"no page", (dir.path / "b.pdf").string(), kRasterWidth, kRasterHeight, {}, "no page"},
      {"full disk", "/dev/full", kRasterWidth, kRasterHeight, one, "No space left"},
  };
  for (const Case& c : cases) {
    // On Linux every write to this device fails with "no space left"; systems without it skip the
    // case.
    if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) continue;
    HandoutOptions o{c.path, "T", c.width, c.height};
    std::string error;
    EXPECT_FALSE(WriteHandout(o, c.pages, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // Messages must stay on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace textshow
