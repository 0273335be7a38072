// Reading PNG files in memory with libpng.
#include "authoring/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace textshow {

namespace {

// The place libpng has reached in the caller's bytes. The span only borrows them, and
// ReadFromMemory keeps at from passing their end.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

// Called by libpng whenever it wants more input; it must deliver exactly length bytes or not
// return.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Compared with what is left rather than by adding to at: since at never passes the size, the
  // subtraction cannot wrap, whatever length is asked.
  if (length > r->bytes.size() - r->at) png_error(png, "the file ends early");
  std::memcpy(out, r->bytes.data() + r->at, length);
  r->at += length;
}

// libpng reports errors through longjmp; the message is kept for the
// caller.
void OnError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message;
  // libpng needs its error handler not to return. The jump lands at the setjmp in ReadPng with 1,
  // which skips the decoding and leads to the cleanup.
  png_longjmp(png, 1);
}

// Given to libpng so that it does not print warnings to stderr; a warning alone does not refuse a
// picture.
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

std::optional<RgbImage> ReadPng(std::span<const uint8_t> bytes, std::string& error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    error = "not a PNG file";
    return std::nullopt;
  }
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnError, OnWarning);
  if (!png) {
    error = "cannot read PNG files (libpng)";
    return std::nullopt;
  }
  png_infop info = png_create_info_struct(png);
  MemoryReader reader{bytes, 0};
  // Everything the jump can skip lives outside this frame or is plain.
  RgbImage* image = new RgbImage();
  std::vector<png_bytep>* rows = new std::vector<png_bytep>();
  // Volatile, because a local changed after setjmp has no certain value once longjmp returns
  // there. It turns true only after the last libpng read.
  volatile bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &reader, ReadFromMemory);
    // A wider or taller picture then fails in png_read_info, before any pixel memory is sized from
    // it.
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int type = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if ((type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) && depth < 8)
      png_set_expand_gray_1_2_4_to_8(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Transparency given by a tRNS chunk first becomes an alpha channel, so that one strip removes
    // either kind.
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(png);
    if ((type & PNG_COLOR_MASK_ALPHA) || transparency) png_set_strip_alpha(png);
    png_set_interlace_handling(png);
    // Applies the transformations asked for above to info; the row size checked next is that of
    // the converted rows.
    png_read_update_info(png, info);
    // libpng writes whole rows through bare pointers, so a row must be exactly three bytes a
    // pixel: 720 pixels take 2160 bytes.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3) png_error(png, "unexpected pixel layout");
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->rgb.resize(static_cast<size_t>(width) * height * 3);
    rows->resize(height);
    // The row pointers point into rgb, which must not be resized until the image is read.
    for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = image->rgb.data() + static_cast<size_t>(y) * width * 3;
    png_read_image(png, rows->data());
    // Reads on to the closing chunk, so damage found after the pixels refuses the picture too.
    png_read_end(png, nullptr);
    ok = true;
  }
  // Reached both after a full read and after a jump.
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  std::optional<RgbImage> result;
  if (ok)
    result = std::move(*image);
  else
    error = "a damaged PNG file" + (message.empty() ? std::string() : " (" + message + ")");
  delete image;
  delete rows;
  return result;
}

}  // namespace textshow
