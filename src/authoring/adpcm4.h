// Packing 8-bit sound into Creative's 4-bit ADPCM, the way the Sound
// Blaster's DSP unpacks it.
//
// The unpacking the codes are chosen for: the first byte is the reference
// sample s; then every byte holds two 4-bit codes, the high nibble first.
// For a code, sign = bit 3, m = bits 0-2, a = the step multiplier (1, 2, 4
// or 8; 1 at the start), delta = m * a + a / 2; s = s - delta for sign 1,
// else s + delta, kept to 0..255; s is the next sample; then a doubles
// when m >= 5 and halves when m = 0, staying within 1..8.
#pragma once

#include <cstdint>
#include <vector>

namespace textshow {

// The packed bytes of 8-bit unsigned samples: the first sample as the
// reference byte, then two codes a byte for the samples after it (a last
// odd sample is followed by a code that repeats it as closely as the
// step allows). Each code is chosen with one sample of lookahead to keep
// the unpacked sound close to the samples. No samples give no bytes.
std::vector<uint8_t> EncodeAdpcm4(const std::vector<uint8_t>& samples);

}  // namespace textshow
