// Indexed PNG through libpng.
#include "frontends/export/png.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace textshow {

namespace {

// libpng reports errors by a long jump back into WritePng; the message is
// kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message ? message : "libpng error";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(std::FILE* file, const IndexedPicture& picture, std::string& error) {
  std::string message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  if (!png) {
    error = "cannot start a PNG file";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // 4 bits a pixel for the 16 colours, 8 for the 4:3 stretch's blends.
  const int colours = picture.colours > 16 ? 256 : 16;
  png_color palette[256];
  for (int i = 0; i < colours; ++i) {
    uint8_t rgb[3];
    PaletteRgb(i, rgb);
    palette[i] = png_color{rgb[0], rgb[1], rgb[2]};
  }
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write a PNG file: " + (message.empty() ? std::string("out of memory") : message);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), colours > 16 ? 8 : 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, colours);
  png_write_info(png, info);
  if (colours == 16) png_set_packing(png);  // rows are given one index a byte
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, const_cast<png_bytep>(picture.pixels.data() + static_cast<size_t>(y) * picture.width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace textshow
