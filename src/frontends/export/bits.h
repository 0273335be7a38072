// Bit-level reading and writing, most significant bit first, with the
// Exp-Golomb codes of H.264 headers: what the video encoder needs to read
// and write the few header fields of repeated frames.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace textshow {

struct BitReader {
  const uint8_t* data = nullptr;
  size_t size = 0;      // bytes
  size_t position = 0;  // bits read so far
  bool overrun = false; // a read went past the end (it gave zeros)
};

inline uint32_t ReadBits(BitReader& r, int count) {
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) {
    uint32_t bit = 0;
    if (r.position < r.size * 8) {
      bit = (r.data[r.position / 8] >> (7 - r.position % 8)) & 1u;
    } else {
      r.overrun = true;
    }
    ++r.position;
    v = (v << 1) | bit;
  }
  return v;
}

// ue(v): an unsigned Exp-Golomb code (up to 31 leading zeros).
inline uint32_t ReadUe(BitReader& r) {
  int zeros = 0;
  while (ReadBits(r, 1) == 0) {
    if (++zeros > 31 || r.overrun) {
      r.overrun = true;
      return 0;
    }
  }
  if (zeros == 0) return 0;
  return ((1u << zeros) - 1) + ReadBits(r, zeros);
}

// se(v): a signed Exp-Golomb code.
inline int32_t ReadSe(BitReader& r) {
  uint32_t k = ReadUe(r);
  return (k & 1) ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
}

struct BitWriter {
  std::vector<uint8_t> bytes;
  int used = 8;  // bits used in the last byte
};

inline void WriteBits(BitWriter& w, uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (w.used == 8) {
      w.bytes.push_back(0);
      w.used = 0;
    }
    if ((value >> i) & 1u) w.bytes.back() |= static_cast<uint8_t>(0x80 >> w.used);
    ++w.used;
  }
}

inline void WriteUe(BitWriter& w, uint32_t value) {
  uint64_t code = uint64_t{value} + 1;
  int length = std::bit_width(code);
  WriteBits(w, 0, length - 1);
  for (int i = length - 1; i >= 0; --i) WriteBits(w, static_cast<uint32_t>((code >> i) & 1u), 1);
}

inline void WriteSe(BitWriter& w, int32_t value) {
  WriteUe(w, value > 0 ? static_cast<uint32_t>(2 * value - 1) : static_cast<uint32_t>(-2 * int64_t{value}));
}

// Overwrites count bits at bit position in bytes (which holds them).
inline void PutBitsAt(std::vector<uint8_t>& bytes, size_t position, uint32_t value, int count) {
  for (int i = 0; i < count; ++i, ++position) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (position % 8));
    if ((value >> (count - 1 - i)) & 1u) {
      bytes[position / 8] |= mask;
    } else {
      bytes[position / 8] &= static_cast<uint8_t>(~mask);
    }
  }
}

}  // namespace textshow
