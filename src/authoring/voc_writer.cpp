// The VOC writer.
#include "authoring/voc_writer.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace textshow {

namespace {

// Converts between sample rates and one-byte time constants, and builds a whole file in memory in
// file order. Multi-byte numbers go low byte first.
constexpr uint16_t kVersion = 0x010A;

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w & 0xFF));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

}  // namespace

uint8_t VocTimeConstant(int rate) {
  if (rate <= 0) return 0;
  // For 11025 Hz this is 256 - 90.70 = 165.30, so 165, which VocRate turns back into 10989 Hz.
  long tc = std::lround(256.0 - 1000000.0 / rate);
  if (tc < 0) tc = 0;
  if (tc > 255) tc = 255;
  return static_cast<uint8_t>(tc);
}

// The divisor runs from 1 to 256, so it is never zero.
int VocRate(uint8_t timeConstant) { return static_cast<int>(std::lround(1000000.0 / (256 - timeConstant))); }

std::vector<uint8_t> VocFileBytes(uint8_t timeConstant, VocPacking packing, const std::vector<uint8_t>& data) {
  size_t length = data.size() + 2;  // time constant and packing, then the data
  if (length > 0xFFFFFF) throw std::invalid_argument("a VOC block holds at most 16 MiB");
  static const char kSignature[] = "Creative Voice File";
  std::vector<uint8_t> out(kSignature, kSignature + std::strlen(kSignature));
  out.push_back(0x1A);
  // 19 signature letters, the 1Ah byte and three words make 26 = 1Ah bytes.
  PutWord(out, 0x1A);  // the first block follows the header
  PutWord(out, kVersion);
  // The sum is wider than a word; the cast keeps its low 16 bits: FEF5h + 1234h = 11129h, stored
  // as 1129h.
  PutWord(out, static_cast<uint16_t>(~kVersion + 0x1234));
  out.push_back(1);  // sound data
  out.push_back(static_cast<uint8_t>(length & 0xFF));
  out.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(length >> 16));
  out.push_back(timeConstant);
  out.push_back(static_cast<uint8_t>(packing));
  out.insert(out.end(), data.begin(), data.end());
  out.push_back(0);  // the end
  return out;
}

}  // namespace textshow
