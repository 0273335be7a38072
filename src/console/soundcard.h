// The Sound Blaster's DSP as the sound kit drives it: transfers of 8-bit
// samples or of Creative ADPCM (4, 2.6 and 2 bits a sample), silences, each
// at its own time constant, played from a machine time on and resampled
// into the mixer's 48 kHz.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "console/machine.h"

namespace textshow {

// The sample period of a time constant: 256 - tc microseconds (the rate is
// 1 000 000 / (256 - tc) samples a second).
int64_t TimeConstantPeriodNs(uint8_t timeConstant);

// How long a transfer plays.
int64_t CardTransferNs(const CardTransfer& t);

// Codes in one byte of a packing (1 for 8-bit samples).
int CodesPerByte(CardPacking p);

// Decodes one ADPCM code (the code's bits as they stand in the byte, the
// sign in the top bit) and adapts the step; returns the new sample 0-255.
uint8_t AdpcmDecode(AdpcmState& s, CardPacking p, int code);

// Decodes the bytes of a transfer to 8-bit samples (at most maxSamples).
// With reference the first byte sets the sample and the step starts at its
// smallest; without, decoding goes on from the state as it is.
std::vector<uint8_t> DecodeCardBytes(CardPacking p, bool reference, std::span<const uint8_t> bytes, AdpcmState& s,
                                     size_t maxSamples);

// Plays a sound from atNs on (when the timeline is recorded; it keeps its
// own copy of the data). Transfers whose bytes do not lie in the data are
// left out.
void SoundCardPlay(Machine& m, int64_t atNs, std::span<const uint8_t> data,
                   const std::vector<CardTransfer>& transfers, int64_t durationNs);

// Mixer: adds the card's output for samples from, from + 1, ... (count of
// them) to mix.
void SoundCardRender(AudioTimeline& a, int64_t from, int count, int32_t* mix);

}  // namespace textshow
