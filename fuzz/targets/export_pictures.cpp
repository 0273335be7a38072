// Fuzz target: the export frontend and its picture encoders fed a random
// sequence of frames (cells, colours, cursor, border, mouse, monochrome),
// waits and pages: the first byte picks GIF, PNG (the end, --at MS,
// --at :LABEL or --pages), asciicast or the PDF handout. What is written
// is read back: the GIF decoded frame by frame into the last picture
// drawn, the PNG into the picture it shows, the asciicast's lines as JSON
// events in time order, the PDF's pages counted; a failed or abandoned
// export leaves nothing behind.
#include <gif_lib.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/png_file.h"
#include "export_input.h"

namespace {

using namespace textshow;
using textshow::fuzz::ExportCheckFailed;
using textshow::fuzz::ReadWholeFile;

// The GIF composed frame by frame (each frame only its rectangle, nothing
// disposed) equals the last picture the writer wrote; every frame lasts.
void CheckGif(const std::string& path, const IndexedPicture& last) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (!gif) ExportCheckFailed("the GIF does not open");
  if (DGifSlurp(gif) != GIF_OK) ExportCheckFailed("the GIF does not decode");
  if (gif->SWidth != last.width || gif->SHeight != last.height || gif->ImageCount < 1)
    ExportCheckFailed("the GIF's size or frame count");
  std::vector<uint8_t> canvas(static_cast<size_t>(last.width) * last.height, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    if (d.Left < 0 || d.Top < 0 || d.Width < 1 || d.Height < 1 || d.Left + d.Width > last.width ||
        d.Top + d.Height > last.height)
      ExportCheckFailed("a GIF frame outside the picture");
    GraphicsControlBlock gcb{};
    if (DGifSavedExtensionToGCB(gif, i, &gcb) != GIF_OK || gcb.DelayTime < 1)
      ExportCheckFailed("a GIF frame without its delay");
    for (int y = 0; y < d.Height; ++y)
      std::memcpy(&canvas[static_cast<size_t>(d.Top + y) * last.width + d.Left], &image.RasterBits[y * d.Width],
                  static_cast<size_t>(d.Width));
  }
  if (canvas != last.pixels) ExportCheckFailed("the GIF's frames do not make the last picture");
  DGifCloseFile(gif, &code);
}

// The PNG shows the picture, pixel by pixel.
void CheckPng(const std::string& path, const IndexedPicture* picture) {
  std::string error;
  std::optional<RgbImage> image = ReadPng(ReadWholeFile(path), error);
  if (!image) ExportCheckFailed("the PNG does not read");
  if (!picture) return;
  if (image->width != picture->width || image->height != picture->height)
    ExportCheckFailed("the PNG's size");
  std::vector<uint8_t> rgb;
  PictureToRgb(*picture, rgb);
  if (image->rgb != rgb) ExportCheckFailed("the PNG is not the picture");
}

// Whether text is valid UTF-8 (JSON's encoding).
bool ValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A JSON string literal starting at text[i]: true with i after it.
bool SkipJsonString(std::string_view text, size_t& i) {
  if (i >= text.size() || text[i] != '"') return false;
  for (++i; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20) return false;
    if (c == '"') {
      ++i;
      return true;
    }
    if (c != '\\') continue;
    if (++i >= text.size()) return false;
    if (text[i] == 'u') {
      for (int k = 0; k < 4; ++k)
        if (++i >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    } else if (std::string_view("\"\\/bfnrt").find(text[i]) == std::string_view::npos) {
      return false;
    }
  }
  return false;
}

// The asciicast: its header line, then events [seconds, "o" or "m",
// "text"] whose times never go back, the last one the end.
void CheckCast(const std::string& path) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!ValidUtf8(text)) ExportCheckFailed("the asciicast is not UTF-8");
  if (text.substr(0, 14) != "{\"version\": 2," || text.empty() || text.back() != '\n')
    ExportCheckFailed("the asciicast's header or its last line");
  size_t at = text.find('\n') + 1;
  double last = 0;
  int events = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++events;
    if (line.size() < 2 || line[0] != '[' || line.back() != ']') ExportCheckFailed("an asciicast event's brackets");
    std::string number(line.substr(1, line.find(',') - 1));
    char* stop = nullptr;
    double t = std::strtod(number.c_str(), &stop);
    if (number.empty() || *stop != 0 || t < last) ExportCheckFailed("an asciicast event's time");
    last = t;
    size_t i = line.find(',') + 2;
    if (line.substr(i, 5) != "\"o\", " && line.substr(i, 5) != "\"m\", ") ExportCheckFailed("an asciicast event's code");
    i += 5;
    if (!SkipJsonString(line, i) || i != line.size() - 1) ExportCheckFailed("an asciicast event's text");
  }
  if (events < 2) ExportCheckFailed("the asciicast has no events");
}

// The PDF: its header, its end, and one page for each page written.
void CheckPdf(const std::string& path, int pages) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.substr(0, 5) != "%PDF-" || text.find("%%EOF", text.size() > 16 ? text.size() - 16 : 0) == std::string_view::npos)
    ExportCheckFailed("the PDF's header or end");
  int found = 0;
  for (size_t i = text.find("/Type /Page"); i != std::string_view::npos; i = text.find("/Type /Page", i + 1))
    if (i + 11 >= text.size() || text[i + 11] != 's') ++found;
  if (found != pages) ExportCheckFailed("the PDF's pages");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace textshow::fuzz;
  if (size < 1) return 0;
  InputBytes in{data, size, 0};
  static const ExportFormat kFormats[] = {ExportFormat::Gif, ExportFormat::Png, ExportFormat::Cast, ExportFormat::Pdf};
  static const char* const kNames[] = {"out.gif", "out.png", "out.cast", "out.pdf"};
  int which = in.Byte() % 4;
  const std::string path = ExportFolder() + "/" + kNames[which];
  ExportOptions o = ReadExportOptions(in, kFormats[which], path);
  ExportState e;
  ExportRun run = DriveExport(in, e, o);
  std::vector<std::string> written;
  if (run.finished) {
    switch (o.format) {
      case ExportFormat::Gif:
        CheckGif(path, e.gif.canvas);
        break;
      case ExportFormat::Png:
        if (o.pages) {
          for (int page = 1; page <= e.pagesWritten; ++page) {
            std::string name = PageFileName(path, page);
            CheckPng(name, page == e.pagesWritten ? &e.picture : nullptr);
            written.push_back(name.substr(ExportFolder().size() + 1));
          }
        } else {
          CheckPng(path, &e.picture);
        }
        break;
      case ExportFormat::Cast:
        CheckCast(path);
        break;
      default:
        CheckPdf(path, e.pagesWritten);
        break;
    }
    if (!o.pages) written.push_back(kNames[which]);
  }
  std::sort(written.begin(), written.end());
  CheckExportFolder(written);
  ClearExportFolder();
  return 0;
}
