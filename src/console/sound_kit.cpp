// The sound kit over the emulated card and the DOS file services.
#include "console/sound_kit.h"

#include <algorithm>

#include "console/clock.h"
#include "console/files.h"
#include "console/soundcard.h"
#include "console/voc.h"

namespace textshow {

namespace {

// The kit's failure codes; only their sign matters to the player.
enum : int16_t {
  kNoCard = -1,
  kNoSuchDevice = -2,
  kCannotOpen = -3,
  kBadType = -4,
  kBadSize = -5,
  kInvalidRecord = -6,
  kCannotRead = -7,
  kBadHeader = -8,
  kNotInstalled = -9,
  kNoBackgroundPlay = -10,
};

}  // namespace

int16_t SoundDeviceDetect(Machine& m) { return m.soundCard ? 0 : kNoCard; }

int16_t SoundDeviceInstall(Machine& m, int device) {
  if (device != 1 || !m.soundCard) return kNoSuchDevice;
  m.soundCardReady = true;
  return 0;
}

int32_t SoundBufferSize(Machine& m, const std::string& name, int type) {
  if (type != kVocSoundType) return kBadType;
  // The kit opens the file: a search pattern names no file to open.
  if (name.find_first_of("?*") != std::string::npos) return kCannotOpen;
  int32_t size = FileSize(m, name);
  return size < 0 ? kCannotOpen : size;
}

int16_t SoundBufferCreate(Machine& m, SoundRecord& r, int type, int32_t size) {
  r.valid = false;
  r.loaded = false;
  std::vector<uint8_t>().swap(r.buffer);
  if (type != kVocSoundType) return kBadType;
  if (size < 0 || size >= kMaxSoundBufferBytes) return kBadSize;
  r.buffer.assign(static_cast<size_t>(size), 0);
  r.valid = true;
  return 0;
}

int16_t SoundBufferLoad(Machine& m, const std::string& name, SoundRecord& r) {
  if (!r.valid) return kInvalidRecord;
  r.loaded = false;
  FileRead f = ReadDosFile(m, name, r.buffer.size());
  if (f.error != FileError::None) return kCannotRead;
  std::copy(f.bytes.begin(), f.bytes.end(), r.buffer.begin());
  r.loadedBytes = f.bytes.size();
  if (!VocHeaderValid(std::span<const uint8_t>(r.buffer.data(), r.loadedBytes))) return kBadHeader;
  r.loaded = true;
  return 0;
}

int16_t SoundBufferPlay(Machine& m, SoundRecord& r, int32_t start, int16_t repeats, int16_t waitFlag) {
  if (!r.valid || !r.loaded) return kInvalidRecord;
  if (!m.soundCardReady) return kNotInstalled;
  if (waitFlag != 0) return kNoBackgroundPlay;
  std::span<const uint8_t> file(r.buffer.data(), r.loadedBytes);
  VocSound sound = ReadVocBlocks(file);
  // The sound plays whole from where the last wait ended (or from the
  // earliest moment the audio is still open, after a stall), and the
  // show's time goes on from there, so that late wake-ups do not add up.
  int64_t from = WaitStartNs(m);
  if (sound.durationNs > 0) {
    SoundCardPlay(m, std::max(from, AudioOpenFromNs(m)), file, sound.transfers, sound.durationNs);
  }
  WaitUntil(m, from + sound.durationNs);
  return 0;
}

int16_t SoundBufferDestroy(Machine& m, SoundRecord& r) {
  if (!r.valid) return kInvalidRecord;
  std::vector<uint8_t>().swap(r.buffer);
  r.valid = false;
  r.loaded = false;
  r.loadedBytes = 0;
  return 0;
}

}  // namespace textshow
