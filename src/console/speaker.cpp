// Speaker changes on the audio timeline.
#include "console/speaker.h"

namespace textshow {

void SpeakerSet(Machine& m, int64_t atNs, double frequency) {
  if (!m.audio.recording) return;
  m.audio.speaker.push_back(SpeakerEvent{atNs, frequency});
}

}  // namespace textshow
