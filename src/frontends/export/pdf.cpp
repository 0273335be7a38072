// The PDF handout through cairo's PDF surface. Each picture becomes an
// image drawn with the nearest filter, which cairo writes as an image
// that viewers must not smooth, so the text's pixels stay sharp at every
// zoom. cairo writes through our own file, so that a failed write is
// reported with its cause.
#include "frontends/export/pdf.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontends/export/pdf_library.h"

namespace textshow {

struct HandoutState {
  HandoutOptions options;
  std::FILE* file = nullptr;
  cairo_surface_t* surface = nullptr;
  int pages = 0;
  int writeErrno = 0;  // of the first failed write
};

namespace {

constexpr double kA4LongSide = 841.89;  // 297 mm in points
constexpr double kA4ShortSide = 595.28; // 210 mm
constexpr double kMargin = 36;          // half an inch

// cairo's output: the bytes go to the file, and the first failure is kept.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* s = static_cast<HandoutState*>(closure);
  if (std::fwrite(data, 1, length, s->file) == length) return CAIRO_STATUS_SUCCESS;
  if (s->writeErrno == 0) s->writeErrno = errno ? errno : EIO;
  return CAIRO_STATUS_WRITE_ERROR;
}

// The title with every byte that is not part of valid UTF-8 replaced by '?'.
std::string ValidUtf8(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = length > 0 && i + length <= text.size() && !(c == 0xC0 || c == 0xC1 || c > 0xF4);
    for (size_t k = 1; ok && k < length; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (ok && c < 0x20) ok = false;  // control characters
    if (ok) {
      out.append(text, i, length);
      i += length;
    } else {
      out.push_back('?');
      ++i;
    }
  }
  return out;
}

// The error of a surface that failed: the write's cause where it was a
// write, else cairo's words.
std::string SurfaceError(const HandoutState& s, cairo_status_t status) {
  if (status == CAIRO_STATUS_WRITE_ERROR && s.writeErrno != 0)
    return "cannot write " + s.options.path + ": " + std::strerror(s.writeErrno);
  return "cannot write " + s.options.path + ": " + cairo_lib::cairo_status_to_string(status);
}

// The largest factor (up to 4) by which the picture is a nearest-neighbour
// enlargement of a smaller one, every k x k block one colour; 1 if none.
int WholeScale(const uint8_t* rgb, int width, int height) {
  for (int k = 4; k >= 2; --k) {
    if (width % k || height % k) continue;
    bool whole = true;
    for (int y = 0; whole && y < height; ++y) {
      const uint8_t* row = rgb + static_cast<size_t>(y) * width * 3;
      const uint8_t* top = rgb + static_cast<size_t>(y - y % k) * width * 3;
      for (int x = 0; whole && x < width; x += k)
        for (int i = 0; whole && i < k; ++i) whole = std::memcmp(row + (x + i) * 3, top + x * 3, 3) == 0;
    }
    if (whole) return k;
  }
  return 1;
}

void FreeState(HandoutState& s) {
  if (s.surface) cairo_lib::cairo_surface_destroy(s.surface);
  s.surface = nullptr;
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

}  // namespace

Handout::Handout() = default;

Handout::~Handout() {
  if (state) FreeState(*state);
}

HandoutLayout LayOutHandoutPage(int pictureWidth, int pictureHeight) {
  HandoutLayout l;
  bool landscape = pictureWidth >= pictureHeight;
  l.pageWidth = landscape ? kA4LongSide : kA4ShortSide;
  l.pageHeight = landscape ? kA4ShortSide : kA4LongSide;
  double scale = std::min((l.pageWidth - 2 * kMargin) / pictureWidth, (l.pageHeight - 2 * kMargin) / pictureHeight);
  l.width = pictureWidth * scale;
  l.height = pictureHeight * scale;
  l.x = (l.pageWidth - l.width) / 2;
  l.y = (l.pageHeight - l.height) / 2;
  return l;
}

bool HandoutOpen(Handout& h, const HandoutOptions& o, std::string& error) {
  if (h.state) FreeState(*h.state);
  h.state.reset();
  if (o.path.empty()) return error = "no output file given", false;
  if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384)
    return error = "picture size " + std::to_string(o.width) + " x " + std::to_string(o.height) + " is out of range",
           false;
  if (!OpenCairoLibrary(error)) return false;
  auto s = std::make_unique<HandoutState>();
  s->options = o;
  s->file = std::fopen(o.path.c_str(), "wb");
  if (!s->file) return error = "cannot create " + o.path + ": " + std::strerror(errno), false;
  HandoutLayout l = LayOutHandoutPage(o.width, o.height);
  s->surface = cairo_lib::cairo_pdf_surface_create_for_stream(WriteToFile, s.get(), l.pageWidth, l.pageHeight);
  cairo_status_t status = cairo_lib::cairo_surface_status(s->surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = SurfaceError(*s, status);
    FreeState(*s);
    return false;
  }
  cairo_lib::cairo_pdf_surface_set_metadata(s->surface, CAIRO_PDF_METADATA_TITLE, ValidUtf8(o.title).c_str());
  cairo_lib::cairo_pdf_surface_set_metadata(s->surface, CAIRO_PDF_METADATA_CREATOR, "textshow");
  h.state = std::move(s);
  return true;
}

bool HandoutPage(Handout& h, const uint8_t* rgb, std::string& error) {
  if (!h.state) return error = "the handout is not open", false;
  HandoutState& s = *h.state;
  const HandoutOptions& o = s.options;
  // An enlarged picture is embedded at its own size: the page looks the
  // same (the viewer enlarges it without smoothing), and the file is
  // smaller and quicker to write.
  int k = WholeScale(rgb, o.width, o.height);
  int width = o.width / k, height = o.height / k;
  cairo_surface_t* image = cairo_lib::cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_status_t status = cairo_lib::cairo_surface_status(image);
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_lib::cairo_surface_destroy(image);
    return error = std::string("cannot make a page: ") + cairo_lib::cairo_status_to_string(status), false;
  }
  cairo_lib::cairo_surface_flush(image);
  unsigned char* pixels = cairo_lib::cairo_image_surface_get_data(image);
  int stride = cairo_lib::cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    const uint8_t* from = rgb + static_cast<size_t>(y) * k * o.width * 3;
    for (int x = 0; x < width; ++x, from += 3 * k)
      row[x] = (uint32_t{from[0]} << 16) | (uint32_t{from[1]} << 8) | from[2];
  }
  cairo_lib::cairo_surface_mark_dirty(image);

  HandoutLayout l = LayOutHandoutPage(o.width, o.height);
  cairo_t* cr = cairo_lib::cairo_create(s.surface);
  cairo_lib::cairo_translate(cr, l.x, l.y);
  cairo_lib::cairo_scale(cr, l.width / width, l.height / height);
  cairo_lib::cairo_set_source_surface(cr, image, 0, 0);
  cairo_lib::cairo_pattern_set_filter(cairo_lib::cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_lib::cairo_rectangle(cr, 0, 0, width, height);
  cairo_lib::cairo_fill(cr);
  cairo_lib::cairo_show_page(cr);
  status = cairo_lib::cairo_status(cr);
  cairo_lib::cairo_destroy(cr);
  cairo_lib::cairo_surface_destroy(image);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_lib::cairo_surface_status(s.surface);
  if (status != CAIRO_STATUS_SUCCESS) return error = SurfaceError(s, status), false;
  ++s.pages;
  return true;
}

bool HandoutClose(Handout& h, std::string& error) {
  if (!h.state) return error = "the handout is not open", false;
  HandoutState& s = *h.state;
  bool ok = true;
  if (s.pages == 0) {
    error = "the handout has no page: the show never stood still for the viewer";
    ok = false;
  }
  cairo_lib::cairo_surface_finish(s.surface);
  cairo_status_t status = cairo_lib::cairo_surface_status(s.surface);
  if (ok && status != CAIRO_STATUS_SUCCESS) error = SurfaceError(s, status), ok = false;
  cairo_lib::cairo_surface_destroy(s.surface);
  s.surface = nullptr;
  if (ok && std::fflush(s.file) != 0) error = "cannot write " + s.options.path + ": " + std::strerror(errno), ok = false;
  if (std::fclose(s.file) != 0 && ok) error = "cannot write " + s.options.path + ": " + std::strerror(errno), ok = false;
  s.file = nullptr;
  h.state.reset();
  return ok;
}

}  // namespace textshow
