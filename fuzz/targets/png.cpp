// Fuzz target: pictures of screens: the input decoded as a PNG and the
// picture read back as a text screen.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "authoring/png_file.h"
#include "authoring/screen_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::optional<textshow::RgbImage> image = textshow::ReadPng(std::span<const uint8_t>(data, size), error);
  if (image) textshow::ScreenFromPicture(*image, error);
  return 0;
}
