// Digitized sound through the emulated Sound Blaster.
#include "sound/sbsound.h"

namespace textshow {

void StartDigitizedSound(Machine& m) {
  // The card answers unless the run was started without one.
  m.soundCardReady = m.soundCard;
}

void PlayVocFile(Machine& m, const std::string& fileName) {
  // VOC playback is not built yet: nothing sounds.
}

}  // namespace textshow
