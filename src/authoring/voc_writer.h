// Writing Creative Voice Files: the header with its version check word,
// and sound data blocks.
#pragma once

#include <cstdint>
#include <vector>

namespace textshow {

// The packing byte of a sound data block.
enum class VocPacking : uint8_t { Pcm8 = 0, Adpcm4 = 1 };

// The time constant for a sample rate: 256 - 1 000 000 / rate, rounded,
// kept to 0..255 (rates from about 3.9 kHz to 1 MHz are exact enough).
uint8_t VocTimeConstant(int rate);

// The rate a time constant plays at: 1 000 000 / (256 - tc), rounded.
int VocRate(uint8_t timeConstant);

// A whole file with one sound data block (type 1: time constant, packing,
// the data bytes) and the end block. The header: "Creative Voice File",
// 1Ah, the data offset 1Ah, version 010Ah and its check word
// (~version + 1234h). Throws std::invalid_argument when the data do not
// fit a block's 24-bit length.
std::vector<uint8_t> VocFileBytes(uint8_t timeConstant, VocPacking packing, const std::vector<uint8_t>& data);

}  // namespace textshow
