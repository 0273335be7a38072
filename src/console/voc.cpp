// The VOC block reader.
#include "console/voc.h"

#include <algorithm>

#include "console/soundcard.h"

namespace textshow {

namespace {

// Reads a low-byte-first word; callers must have checked that at + 1 lies inside the file.
uint32_t Word(std::span<const uint8_t> f, size_t at) { return f[at] | (static_cast<uint32_t>(f[at + 1]) << 8); }

// Adds a transfer, cut to what the sound may still last; false when the
// sound has reached its longest.
bool Add(VocSound& sound, CardTransfer t) {
  int64_t period = TimeConstantPeriodNs(t.timeConstant);
  // Whole sample periods that still fit. The period is at least 1 microsecond, so the division is
  // sound. With time constant 156 (100 microseconds) and one second left, room is 10 000 samples.
  int64_t room = std::max<int64_t>((kMaxVocSoundNs - sound.durationNs) / period, 0);
  bool cut = static_cast<int64_t>(t.samples) > room;
  if (cut) t.samples = static_cast<uint32_t>(room);
  // A reference byte with no sample after it still sets the decoder.
  if (t.samples > 0 || t.reference) sound.transfers.push_back(t);
  sound.durationNs += static_cast<int64_t>(t.samples) * period;
  return !cut;
}

// A reference byte carries no codes: 5 bytes of 4-bit ADPCM with a reference give (5 - 1) * 2 = 8
// samples. An empty block stays at 0 instead of wrapping round.
uint32_t SampleCount(CardPacking p, bool reference, uint32_t bytes) {
  if (p == CardPacking::Pcm8) return bytes;
  if (reference) bytes = bytes > 0 ? bytes - 1 : 0;
  return bytes * static_cast<uint32_t>(CodesPerByte(p));
}

}  // namespace

bool VocHeaderValid(std::span<const uint8_t> file) {
  if (file.size() < kVocHeaderBytes) return false;
  uint16_t version = static_cast<uint16_t>(Word(file, 22));
  uint16_t check = static_cast<uint16_t>(Word(file, 24));
  // The subtraction runs in int and can go negative; the cast wraps it, so a check word of 1234h
  // asks for version FFFFh.
  return version == static_cast<uint16_t>(0x1233 - check);
}

VocSound ReadVocBlocks(std::span<const uint8_t> file) {
  VocSound sound;
  if (file.size() < kVocHeaderBytes) return sound;
  const uint64_t size = file.size();
  uint64_t pos = Word(file, 20);
  bool haveFormat = false;  // a type 1 block has set the format
  bool knownPacking = false;
  uint8_t timeConstant = 0;
  CardPacking packing = CardPacking::Pcm8;
  while (pos < size) {
    uint8_t type = file[pos];
    // Type 0 is a lone byte without a length, so it is tested before the four-byte block header is
    // required.
    if (type == 0 || pos + 4 > size) break;
    uint64_t length = file[pos + 1] | (static_cast<uint64_t>(file[pos + 2]) << 8) |
                      (static_cast<uint64_t>(file[pos + 3]) << 16);
    uint64_t body = pos + 4;
    // The test above keeps body within size, so this subtraction cannot wrap.
    uint64_t available = std::min(length, size - body);
    bool more = true;
    switch (type) {
      case 1:
        if (available >= 2) {
          timeConstant = file[body];
          uint8_t pack = file[body + 1];
          haveFormat = true;
          knownPacking = pack <= 3;
          if (knownPacking) {
            packing = static_cast<CardPacking>(pack);
            CardTransfer t;
            t.timeConstant = timeConstant;
            t.packing = packing;
            t.reference = packing != CardPacking::Pcm8;
            t.offset = static_cast<uint32_t>(body + 2);
            t.length = static_cast<uint32_t>(available - 2);
            t.samples = SampleCount(packing, t.reference, t.length);
            more = Add(sound, t);
          }
        }
        break;
      case 2:
        if (haveFormat && knownPacking) {
          CardTransfer t;
          t.timeConstant = timeConstant;
          t.packing = packing;
          // The reference flag stays false: all bytes are codes, decoded on from the state the
          // earlier transfer left.
          t.offset = static_cast<uint32_t>(body);
          t.length = static_cast<uint32_t>(available);
          t.samples = SampleCount(packing, false, t.length);
          more = Add(sound, t);
        }
        break;
      case 3:
        if (available >= 3) {
          CardTransfer t;
          t.silence = true;
          t.samples = Word(file, body) + 1;
          // The silence's own time constant goes into the transfer alone; a later type 2 block
          // still uses the one from type 1.
          t.timeConstant = file[body + 2];
          more = Add(sound, t);
        }
        break;
      default:
        break;  // 4: a marker; any other type is passed over
    }
    if (!more || available < length) break;
    // Moves on at least four bytes even for an empty block, so the loop ends.
    pos = body + length;
  }
  return sound;
}

}  // namespace textshow
