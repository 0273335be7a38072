// Fuzz target: the VOC reader and the card's decoders: the header check,
// the blocks turned into transfers, every transfer's bytes decoded (8-bit,
// ADPCM 4, 2.6 and 2 bits), and the start of the sound played through the
// mixer.
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/audio.h"
#include "console/soundcard.h"
#include "console/voc.h"
#include "frontends/frontend_records.h"

namespace {
// Samples decoded and mixed per input at most: enough for every decoder
// path, short enough for thousands of inputs a second.
constexpr size_t kMaxDecoded = 1024;
constexpr int64_t kMaxPlayedNs = 5'000'000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> file(data, size);
  textshow::VocHeaderValid(file);
  textshow::VocSound sound = textshow::ReadVocBlocks(file);
  textshow::AdpcmState state;
  size_t decoded = 0;
  for (const textshow::CardTransfer& t : sound.transfers) {
    if (t.silence || decoded >= kMaxDecoded) continue;
    if (t.offset > size || t.length > size - t.offset) continue;
    if (t.reference) state = textshow::AdpcmState{};
    decoded += textshow::DecodeCardBytes(t.packing, t.reference, file.subspan(t.offset, t.length), state,
                                         kMaxDecoded - decoded)
                   .size();
  }
  static textshow::Machine m;
  m.audio = textshow::AudioTimeline{};
  m.audio.recording = true;
  m.frontend->kind = textshow::FrontendKind::Headless;
  textshow::SoundCardPlay(m, 0, file, sound.transfers, sound.durationNs);
  textshow::AudioRenderTo(m, std::min(sound.durationNs, kMaxPlayedNs));
  return 0;
}
