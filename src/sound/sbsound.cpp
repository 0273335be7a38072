// Digitized sound through the sound kit, in the kit's calling order.
#include "sound/sbsound.h"

#include "console/sound_kit.h"

namespace textshow {

void StartDigitizedSound(Machine& m) {
  int16_t r = SoundDeviceDetect(m);
  if (r == 0) m.soundStatus = SoundDeviceInstall(m, 1);
}

void PlayVocFile(Machine& m, const std::string& fileName) {
  // On DOS the program first hands 256 000 bytes of its far-memory reserve
  // back to the system for the kit's buffer and takes them back at the end;
  // there is no such reserve here.
  int32_t size = SoundBufferSize(m, fileName, kVocSoundType);
  m.soundStatus = SoundBufferCreate(m, m.soundRecord, kVocSoundType, size);
  if (m.soundStatus == 0) m.soundStatus = SoundBufferLoad(m, fileName, m.soundRecord);
  if (m.soundStatus == 0) m.soundStatus = SoundBufferPlay(m, m.soundRecord, 0, 1, 0);
  m.soundStatus = SoundBufferDestroy(m, m.soundRecord);
}

}  // namespace textshow
