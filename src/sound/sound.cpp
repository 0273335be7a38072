// The speaker effects, the music player and music files.
#include "sound/sound.h"

#include <algorithm>
#include <cstdint>

#include "console/clock.h"
#include "console/errors.h"
#include "console/files.h"
#include "console/input.h"
#include "console/speaker.h"
#include "sound/music.h"

namespace textshow {

namespace {

// The effect table: for effect n the word -n, the tone count, then pairs of
// frequency (Hz) and duration (ticks). Exactly 100 words.
constexpr int16_t kEffectTable[100] = {
    -1, 1, 100, 5,
    -2, 1, 200, 5,
    -3, 1, 400, 5,
    -4, 1, 800, 5,
    -5, 1, 1600, 5,
    -6, 4, 659, 1, 523, 1, 659, 1, 523, 1,
    -7, 10, 300, 1, 350, 1, 400, 1, 450, 1, 500, 1, 550, 1, 600, 1, 650, 1, 700, 1, 750, 1,
    -8, 8, 1000, 1, 1100, 1, 1200, 1, 1300, 1, 1400, 1, 1500, 1, 1600, 1, 1700, 1,
    -9, 6, 200, 1, 400, 1, 800, 1, 1600, 1, 3200, 1, 6400, 1,
    -10, 7, 220, 1, 330, 1, 440, 1, 660, 1, 880, 1, 1319, 1, 1760, 1,
};
static_assert(sizeof(kEffectTable) / sizeof(kEffectTable[0]) == 100);

// Music files are read whole, each time they are played; one this large is
// refused as DOS would refuse the memory ("Out of memory").
constexpr size_t kMaxMusicFileBytes = 16u << 20;
// The longest line a BASIC string holds; a longer one is read in pieces.
constexpr size_t kMaxMusicLine = 32767;

// The next line of a music file from pos: up to a CR (a LF after it is
// part of the line end) or a LF; the end of the text ends the last line.
std::string NextLine(const std::vector<uint8_t>& text, size_t end, size_t& pos) {
  size_t start = pos;
  while (pos < end && pos - start < kMaxMusicLine && text[pos] != '\r' && text[pos] != '\n') ++pos;
  std::string line(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(pos));
  if (pos < end && text[pos] == '\r') {
    ++pos;
    if (pos < end && text[pos] == '\n') ++pos;
  } else if (pos < end && text[pos] == '\n') {
    ++pos;
  }
  return line;
}

}  // namespace

int SpeakerDivisor(int frequency) { return 1190000 / frequency; }

void SpeakerTune(Machine& m, int n) {
  // Kept: every SOUND waits for one tick change first, even one that plays
  // nothing (SOUND 6 or SOUND -5).
  WaitTicks(m, 1);
  uint16_t effect = static_cast<uint16_t>(n);
  if (effect == 0 || effect > 10) return;
  int at = -1;
  for (int i = 0; i < 100; ++i) {
    if (kEffectTable[i] == -static_cast<int>(effect)) {
      at = i;
      break;
    }
  }
  if (at < 0 || at + 1 >= 100) return;
  // Timer channel 2, low byte then high byte, square wave, binary.
  PortWrite(m, 0x43, 0xB6);
  int count = kEffectTable[at + 1];
  for (int k = 0; k < count && at + 3 + 2 * k < 100; ++k) {
    int frequency = kEffectTable[at + 2 + 2 * k];
    int duration = kEffectTable[at + 3 + 2 * k];
    int divisor = SpeakerDivisor(frequency);
    PortWrite(m, 0x42, static_cast<uint8_t>(divisor & 0xFF));
    PortWrite(m, 0x42, static_cast<uint8_t>(divisor >> 8));
    PortWrite(m, 0x61, PortRead(m, 0x61) | 3);
    WaitTicks(m, duration);
  }
  PortWrite(m, 0x61, PortRead(m, 0x61) & ~3);
}

void MusicPlayer(Machine& m, const std::string& music) {
  MusicState& s = m.music;
  size_t pos = 0;
  MusicStep step;
  while (NextMusicStep(s, music, pos, step)) {
    // In background mode the queue holds 32 entries that have not begun;
    // the next one waits for room.
    if (s.background) WaitUntil(m, s.queuedStarts[s.nextQueued]);
    // The note begins where the queued ones end, or where the last wait
    // ended when they have ended (after a stall, late: the notes after it
    // move with it).
    int64_t start = ToneStartNs(m);
    if (!step.rest) SpeakerToneFor(m, start, step.soundNs, TimerCountFor(NoteFrequency(step.note)));
    m.clock.tonesEndNs = start + step.durationNs;
    s.queuedStarts[s.nextQueued] = start;
    s.nextQueued = (s.nextQueued + 1) % MusicState::kQueueEntries;
    // In the foreground the next note is queued just before this one ends.
    if (!s.background) WaitForToneQueue(m);
  }
  if (!s.background) WaitUntilTonesEnd(m, m.clock.tonesEndNs);
}

void PlayMusicFile(Machine& m, const std::string& fileName, int count) {
  for (int r = 0; r < count; ++r) {
    int64_t start = NowNs(m);
    int64_t tonesEnd = m.clock.tonesEndNs;
    bool keyTaken = false;
    FileRead f = ReadDosFile(m, fileName, kMaxMusicFileBytes);
    if (f.error != FileError::None) Fatal(FileErrorText(f.error));
    // A Ctrl-Z marks the end of a DOS text file.
    size_t end = static_cast<size_t>(std::find(f.bytes.begin(), f.bytes.end(), 0x1A) - f.bytes.begin());
    size_t pos = 0;
    while (pos < end) {
      std::string line = NextLine(f.bytes, end, pos);
      // Kept: only a line that begins with the apostrophe is a comment (not
      // one with a blank before it); each line played takes at most one key,
      // and a key other than ESC has no effect.
      if (line.empty() || line[0] != '\'') MusicPlayer(m, line);
      std::string key = ReadKey(m);
      if (key == "\x1b") return;
      keyTaken = keyTaken || !key.empty();
    }
    // A repetition that let no time pass, queued no note and took no key (a
    // file of comments and empty lines, on the virtual clock) leaves
    // everything as it was: the ones after it would do just the same, so
    // they are not run.
    if (NowNs(m) == start && m.clock.tonesEndNs == tonesEnd && !keyTaken) return;
  }
}

}  // namespace textshow
