// The sound part of the GX Effects kit as the player calls it: detecting
// and setting up the Sound Blaster, and a VOC file read into a buffer,
// played from it to its end and freed. Results are 0 for success and a
// negative code for failure, as the kit gives them.
#pragma once

#include <cstdint>
#include <string>

#include "console/machine.h"

namespace textshow {

inline constexpr int kVocSoundType = 0x101;              // a VOC sound for the Sound Blaster
inline constexpr int32_t kMaxSoundBufferBytes = 1048576;  // 1 MB: buffers this large are refused

// 0 when a Sound Blaster answers (unless --no-sound-card), negative when
// none does.
int16_t SoundDeviceDetect(Machine& m);

// Sets up device 1, the Sound Blaster: 0 when it is ready to play.
int16_t SoundDeviceInstall(Machine& m, int device);

// The number of bytes the sound's buffer needs, the file's length;
// negative when the file cannot be opened (missing, a directory, a name
// with wildcards or one DOS refuses).
int32_t SoundBufferSize(Machine& m, const std::string& name, int type);

// Marks the record invalid, then allocates a buffer of size bytes and binds
// it to the record: 0, or negative for a negative size, one of 1 MB or
// more, or a type other than a VOC sound.
int16_t SoundBufferCreate(Machine& m, SoundRecord& r, int type, int32_t size);

// Reads the whole file into the record's buffer and checks the VOC header:
// 0, or negative for an invalid record, a file larger than the buffer, a
// read error or a header whose version check fails.
int16_t SoundBufferLoad(Machine& m, const std::string& name, SoundRecord& r);

// Plays the loaded sound from its start. With wait flag 0 it returns 0 when
// the sound has been played to its end, waiting meanwhile without looking
// at the keyboard; keys stay pending. Negative at once for an invalid or
// unloaded record, when no card was installed, or for a wait flag other
// than 0 (the player always waits, so the kit's background play is not
// provided).
int16_t SoundBufferPlay(Machine& m, SoundRecord& r, int32_t start, int16_t repeats, int16_t waitFlag);

// Frees the buffer and marks the record invalid: 0, or negative, freeing
// nothing, when the record is not valid.
int16_t SoundBufferDestroy(Machine& m, SoundRecord& r);

}  // namespace textshow
