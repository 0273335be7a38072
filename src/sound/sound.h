// Speaker sound: the ten built-in effects, music strings and music files.
#pragma once

#include <string>

#include "console/machine.h"

namespace textshow {

// The divisor the effects write to timer channel 2 for a frequency: the
// player divides 1 190 000, not the timer's 1 193 182 (the tones come out
// a quarter of a percent high, as they always did).
int SpeakerDivisor(int frequency);

// Plays built-in speaker effect n (1-10) after waiting for the next tick,
// driving timer channel 2 and port 61h directly; any other number (taken
// as unsigned 16-bit) only waits. The speaker is off when it returns.
void SpeakerTune(Machine& m, int n);

// Plays a music string of the music macro language (see sound/music.h) on
// the speaker. In foreground mode it returns when every queued note has
// been played; in background mode as soon as the last note is queued
// (waiting only while the queue's 32 entries are all still to begin). The
// notes share the queue of the console's tones: each starts when the one
// before has ended. A bad command is "Illegal function call", after the
// notes before it.
void MusicPlayer(Machine& m, const std::string& music);

// Plays the music strings of a file count times (not at all for 0 or
// less), the file opened anew each time. Lines end with CR LF (a lone CR or
// LF ends one too); a Ctrl-Z ends the file; a line whose first character
// is an apostrophe is a comment; every other line, the empty one included,
// goes to MusicPlayer. After each line one pending key is taken; ESC stops
// the whole command (and does not end the show). A file that cannot be
// opened is a fatal error with the fault's text ("File not found").
void PlayMusicFile(Machine& m, const std::string& fileName, int count);

}  // namespace textshow
