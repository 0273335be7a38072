// Speaker sound: the ten built-in effects, music strings and music files.
#pragma once

#include <string>

#include "console/machine.h"

namespace textshow {

// Plays built-in speaker effect n (1-10) after waiting for the next tick;
// any other number only waits.
void SpeakerTune(Machine& m, int n);

// Plays a music string of the music macro language.
void MusicPlayer(Machine& m, const std::string& music);

// Plays the music strings of a file count times; ESC between lines stops.
void PlayMusicFile(Machine& m, const std::string& fileName, int count);

}  // namespace textshow
