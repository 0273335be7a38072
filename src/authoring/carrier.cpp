// The carrier image.
#include "authoring/carrier.h"

#include <algorithm>
#include <cstring>

namespace textshow {

namespace {

void PutWord(std::vector<uint8_t>& v, size_t at, uint16_t w) {
  v[at] = static_cast<uint8_t>(w & 0xFF);
  v[at + 1] = static_cast<uint8_t>(w >> 8);
}

}  // namespace

std::vector<uint8_t> MinimalMzImage() {
  static const char kMessage[] = "This file holds a textshow show: play it with textshow.\r\n$";
  // push cs; pop ds; mov dx,14; mov ah,9; int 21h; mov ax,4C00h; int 21h
  const uint8_t code[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
  const size_t messageLength = std::strlen(kMessage);
  std::vector<uint8_t> image(32 + sizeof code + messageLength, 0);
  std::copy(code, code + sizeof code, image.begin() + 32);
  std::copy(kMessage, kMessage + messageLength, image.begin() + 32 + static_cast<std::ptrdiff_t>(sizeof code));
  size_t size = image.size();
  image[0] = 'M';
  image[1] = 'Z';
  PutWord(image, 0x02, static_cast<uint16_t>(size % 512));          // bytes in the last page
  PutWord(image, 0x04, static_cast<uint16_t>((size + 511) / 512));  // pages, the last one counted
  PutWord(image, 0x06, 0);       // relocations
  PutWord(image, 0x08, 2);       // header paragraphs
  PutWord(image, 0x0A, 0x20);    // minimum extra paragraphs: room for the stack
  PutWord(image, 0x0C, 0xFFFF);  // maximum extra paragraphs
  PutWord(image, 0x0E, 0);       // SS
  PutWord(image, 0x10, 0x200);   // SP
  PutWord(image, 0x14, 0);       // IP
  PutWord(image, 0x16, 0);       // CS
  PutWord(image, 0x18, 0x1C);    // relocation table
  return image;
}

std::vector<uint8_t> PackCarrier(const std::vector<uint8_t>& script) {
  std::vector<uint8_t> out = MinimalMzImage();
  out.insert(out.end(), script.begin(), script.end());
  return out;
}

bool HasBareLineFeeds(const std::vector<uint8_t>& script) {
  for (size_t i = 0; i < script.size(); ++i)
    if (script[i] == '\n' && (i == 0 || script[i - 1] != '\r')) return true;
  return false;
}

std::vector<uint8_t> WithCrLf(const std::vector<uint8_t>& script) {
  std::vector<uint8_t> out;
  out.reserve(script.size() + script.size() / 16);
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\n' && (i == 0 || script[i - 1] != '\r')) out.push_back('\r');
    out.push_back(script[i]);
  }
  return out;
}

}  // namespace textshow
