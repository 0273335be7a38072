// The music string reader.
#include "sound/music.h"

#include <algorithm>
#include <cmath>

#include "console/errors.h"

namespace textshow {

namespace {

// Turns a music string into timed steps, one per call of NextMusicStep. State commands change the
// MusicState and the loop reads on; a note or pause fills the step from that state and returns.
// The helpers share pos: Peek moves it over blanks only, and whoever accepts a character moves it
// on. The state outlives the call, so octave, length, tempo and articulation carry over to later
// steps.
constexpr int kNoNumber = -1;
constexpr int kNumberCap = 1000000;  // numbers stop growing here; every range is far below

bool Skipped(char c) { return c == ' ' || c == '\t'; }

// The next character that counts, in capitals; -1 at the end.
int Peek(std::string_view text, size_t& pos) {
  while (pos < text.size() && Skipped(text[pos])) ++pos;
  if (pos >= text.size()) return -1;
  unsigned char c = static_cast<unsigned char>(text[pos]);
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// Returns kNoNumber when no digit comes first, so a missing number stays distinct from a written
// 0. Stops on the first non-digit without consuming it.
int Number(std::string_view text, size_t& pos) {
  int value = kNoNumber;
  while (true) {
    int c = Peek(text, pos);
    if (c < '0' || c > '9') return value;
    // The cap is applied at each digit, so the product stays near ten million and cannot overflow
    // an int.
    value = std::min(kNumberCap, (value == kNoNumber ? 0 : value) * 10 + (c - '0'));
    ++pos;
  }
}

int RequiredNumber(std::string_view text, size_t& pos, int low, int high) {
  int n = Number(text, pos);
  if (n == kNoNumber || n < low || n > high) Fatal(kIllegalFunctionCall);
  return n;
}

int Dots(std::string_view text, size_t& pos) {
  int dots = 0;
  while (Peek(text, pos) == '.') {
    ++pos;
    dots = std::min(dots + 1, kNumberCap);
  }
  return dots;
}

// At tempo 120, length 4 gives 240e9 / 480, or 0.5 s; one dot makes it 0.75 s. Tempo and length
// must not be 0.
int64_t EntryNs(const MusicState& s, int length, int dots) {
  double ns = 240e9 / (static_cast<double>(s.tempo) * length) * std::pow(1.5, dots);
  // Limit before rounding: with enough dots the power becomes infinite, which llround could not
  // convert.
  return std::llround(std::min(ns, static_cast<double>(kMaxMusicEntryNs)));
}

int64_t SoundingNs(const MusicState& s, int64_t entryNs) {
  switch (s.articulation) {
    case MusicArticulation::Normal:
      // Multiplying first keeps the precision; the entry limit keeps the product well inside 64
      // bits.
      return entryNs * 7 / 8;
    case MusicArticulation::Legato:
      return entryNs;
    case MusicArticulation::Staccato:
      return entryNs * 3 / 4;
  }
  return entryNs;
}

void Note(const MusicState& s, int note, int length, int dots, MusicStep& step) {
  step.rest = false;
  step.note = note;
  step.durationNs = EntryNs(s, length, dots);
  step.soundNs = SoundingNs(s, step.durationNs);
}

void Rest(const MusicState& s, int length, int dots, MusicStep& step) {
  step.rest = true;
  step.note = 0;
  step.durationNs = EntryNs(s, length, dots);
  step.soundNs = 0;
}

// Expects a capital A to G, as the caller's case labels ensure; the default then means B.
int Semitone(int letter) {
  switch (letter) {
    case 'C':
      return 0;
    case 'D':
      return 2;
    case 'E':
      return 4;
    case 'F':
      return 5;
    case 'G':
      return 7;
    case 'A':
      return 9;
    default:
      return 11;  // B
  }
}

}  // namespace

bool NextMusicStep(MusicState& s, std::string_view text, size_t& pos, MusicStep& step) {
  while (true) {
    int c = Peek(text, pos);
    if (c < 0) return false;
    ++pos;
    switch (c) {
      case ';':
        break;
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G': {
        // A in octave 2 gives 2 * 12 + 9 = 33, the note NoteFrequency maps to 440 Hz.
        int note = s.octave * 12 + Semitone(c);
        int accidental = Peek(text, pos);
        if (accidental == '#' || accidental == '+') {
          ++note;
          ++pos;
        } else if (accidental == '-') {
          --note;
          ++pos;
        }
        int length = Number(text, pos);
        // A length written after the letter serves this note only; s.length stays as L set it.
        if (length == kNoNumber)
          length = s.length;
        else if (length < 1 || length > 64)
          Fatal(kIllegalFunctionCall);
        Note(s, note, length, Dots(text, pos), step);
        return true;
      }
      case 'N': {
        int n = RequiredNumber(text, pos, 0, 84);
        int dots = Dots(text, pos);
        if (n == 0)
          Rest(s, s.length, dots, step);
        else
          Note(s, n - 1, s.length, dots, step);
        return true;
      }
      case 'P': {
        int length = RequiredNumber(text, pos, 1, 64);
        Rest(s, length, Dots(text, pos), step);
        return true;
      }
      case 'O':
        s.octave = RequiredNumber(text, pos, 0, 6);
        break;
      case '<':
        // Stepping below the lowest octave is clamped, whereas O with a number out of range is an
        // error.
        s.octave = std::max(s.octave - 1, 0);
        break;
      case '>':
        s.octave = std::min(s.octave + 1, 6);
        break;
      case 'L':
        s.length = RequiredNumber(text, pos, 1, 64);
        break;
      case 'T':
        s.tempo = RequiredNumber(text, pos, 32, 255);
        break;
      case 'M': {
        int mode = Peek(text, pos);
        // At the end of the string mode is -1, which falls to the default case like a wrong
        // letter.
        ++pos;
        switch (mode) {
          case 'F':
            s.background = false;
            break;
          case 'B':
            s.background = true;
            break;
          case 'N':
            s.articulation = MusicArticulation::Normal;
            break;
          case 'L':
            s.articulation = MusicArticulation::Legato;
            break;
          case 'S':
            s.articulation = MusicArticulation::Staccato;
            break;
          default:
            Fatal(kIllegalFunctionCall);
        }
        break;
      }
      default:
        Fatal(kIllegalFunctionCall);
    }
  }
}

double NoteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 33) / 12.0); }

}  // namespace textshow
