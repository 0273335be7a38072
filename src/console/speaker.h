// The PC speaker as the console's tones drive it: each change of the
// speaker is stamped with machine time on the audio timeline.
#pragma once

#include <cstdint>

#include "console/machine.h"

namespace textshow {

// From atNs on the speaker sounds the frequency (0: silent).
void SpeakerSet(Machine& m, int64_t atNs, double frequency);

}  // namespace textshow
