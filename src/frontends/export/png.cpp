// The PNG writer through libpng, for indexed and RGB pictures, into a file
// or memory.
#include "frontends/export/png.h"

#include <png.h>

#include <csetjmp>

namespace textshow {

namespace {

// What one PNG holds and where it goes: a file, or else memory.
struct PngOutput {
  std::FILE* file = nullptr;
  std::vector<uint8_t>* memory = nullptr;
  int width = 0;
  int height = 0;
  int depth = 8;  // bits a pixel in the file
  int colorType = PNG_COLOR_TYPE_RGB;
  const png_color* palette = nullptr;  // the colours of an indexed picture
  int colours = 0;                     // how many
  const uint8_t* pixels = nullptr;     // rows one after the other
  size_t rowBytes = 0;                 // the bytes of one row of pixels
};

// libpng reports errors by a long jump back into WritePicture; the message
// is kept for the caller.
void OnPngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = message ? message : "libpng error";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// Writes the whole PNG. False with libpng's message (empty when it could
// not start at all or ran out of memory).
bool WritePicture(const PngOutput& o, std::string& message) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  volatile bool ok = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    if (o.file)
      png_init_io(png, o.file);
    else
      png_set_write_fn(png, o.memory, WriteToMemory, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(o.width), static_cast<png_uint_32>(o.height), o.depth,
                 o.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (o.palette) png_set_PLTE(png, info, o.palette, o.colours);
    png_write_info(png, info);
    if (o.depth < 8) png_set_packing(png);  // rows are given one index a byte
    for (int y = 0; y < o.height; ++y)
      png_write_row(png, const_cast<png_bytep>(o.pixels + static_cast<size_t>(y) * o.rowBytes));
    png_write_end(png, info);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace

bool WritePng(std::FILE* file, const IndexedPicture& picture, std::string& error) {
  // 4 bits a pixel for the 16 colours, 8 for the 4:3 stretch's blends.
  const int colours = picture.colours > 16 ? 256 : 16;
  png_color palette[256];
  for (int i = 0; i < colours; ++i) {
    uint8_t rgb[3];
    PaletteRgb(i, rgb);
    palette[i] = png_color{rgb[0], rgb[1], rgb[2]};
  }
  PngOutput o;
  o.file = file;
  o.width = picture.width;
  o.height = picture.height;
  o.depth = colours > 16 ? 8 : 4;
  o.colorType = PNG_COLOR_TYPE_PALETTE;
  o.palette = palette;
  o.colours = colours;
  o.pixels = picture.pixels.data();
  o.rowBytes = static_cast<size_t>(picture.width);
  std::string message;
  if (WritePicture(o, message)) return true;
  error = "cannot write a PNG file: " + (message.empty() ? std::string("out of memory") : message);
  return false;
}

std::vector<uint8_t> WritePng(const RgbImage& image) {
  std::vector<uint8_t> out;
  PngOutput o;
  o.memory = &out;
  o.width = image.width;
  o.height = image.height;
  o.pixels = image.rgb.data();
  o.rowBytes = static_cast<size_t>(image.width) * 3;
  std::string message;
  if (!WritePicture(o, message)) out.clear();
  return out;
}

}  // namespace textshow
