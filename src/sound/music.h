// The music macro language of the PC speaker (BASIC's PLAY strings): the
// reader that turns a music string into notes and pauses, updating the
// music player's state as it goes.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/machine.h"

namespace textshow {

// One entry for the speaker's queue: a note or a pause.
struct MusicStep {
  bool rest = false;
  int note = 0;            // octave * 12 + semitone (C = 0); -1 (C- in octave 0) to 84 (B# in octave 6)
  int64_t durationNs = 0;  // the whole entry
  int64_t soundNs = 0;     // the part of it that sounds (the rest is silence)
};

// The longest entry: a note or pause with many dots stops growing here.
inline constexpr int64_t kMaxMusicEntryNs = 3600LL * 1000000000;

// Reads the string from pos on. Commands that change the state (O, <, >,
// L, T, MF, MB, MN, ML, MS) are applied as they are read; the next note (A
// to G with # or + for sharp, - for flat, a length 1-64 and dots; N 1-84) or
// pause (P 1-64 with dots; N0) is returned in step with true. False at the
// end of the string. Letters count in either case; blanks, tabs and, between
// commands, semicolons are skipped; blanks inside a number too, as BASIC's
// scanner skipped them. Everything else is the fatal error "Illegal
// function call": a letter or character that is not a command (X and = as
// well: there are no variables to substitute), a command without its
// number, a number outside its range (O 0-6, L and P and note lengths
// 1-64, T 32-255, N 0-84; however many digits it has), M followed by
// anything but F, B, N, L or S. < and > stop at octaves 0 and 6. An entry
// lasts 240 / (tempo * length) seconds, times 1.5 for each dot; a note
// sounds 7/8 of it (MN), all of it (ML) or 3/4 (MS); pauses are silent
// throughout.
bool NextMusicStep(MusicState& state, std::string_view text, size_t& pos, MusicStep& step);

// The frequency of a note: 440 * 2^((note - 33) / 12), so octave 2's A is
// 440 Hz.
double NoteFrequency(int note);

}  // namespace textshow
