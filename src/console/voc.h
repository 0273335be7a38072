// Creative Voice Files as the sound kit reads them: the header's version
// check, and the data blocks turned into the card's transfers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "console/audio.h"

namespace textshow {

inline constexpr size_t kVocHeaderBytes = 26;

// The longest sound the kit plays from one file: more than the longest
// that a file under 1 MB can hold in samples (2-bit ADPCM at the lowest
// rate, about 18 minutes). Silence blocks could otherwise ask for weeks.
inline constexpr int64_t kMaxVocSoundNs = 20LL * 60 * 1000000000;

// Whether the header is whole and its version equals 1233h minus its check
// word, in 16-bit arithmetic.
bool VocHeaderValid(std::span<const uint8_t> file);

struct VocSound {
  std::vector<CardTransfer> transfers;  // offsets into the file
  int64_t durationNs = 0;
};

// The blocks from the offset the header gives, in order, up to block type 0
// or the end of the file: type 1 (time constant, packing, samples), 2 (more
// samples in the format of the last type 1), 3 (silence: a word of sample
// periods less one, a time constant), 4 (a marker: nothing). Every other
// type is passed over by its length, so repeat blocks repeat nothing. A
// block cut short by the end of the file plays what is there, and the sound
// ends with it; a type 1 with an unknown packing, and the type 2 blocks
// after it, play nothing; a type 2 before any type 1 plays nothing. The
// sound is cut at kMaxVocSoundNs.
VocSound ReadVocBlocks(std::span<const uint8_t> file);

}  // namespace textshow
