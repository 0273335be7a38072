// The audio timeline of the emulated PC: the records of the speaker (timer
// channel 2 and port 61h), the Sound Blaster's sample stream, the sound
// kit's buffer record, and the one mixer that renders them at 48 kHz in
// step with machine time. Rendered blocks go down to the WAV writer and to
// the frontend.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "frontends/wav_writer.h"

namespace textshow {

struct Machine;

inline constexpr int kAudioRate = 48000;

// On the real clock the mixer renders this far behind machine time, so
// that a sound whose moment has just passed (a note due where the last wait
// ended, its wake-up a little late) can still begin exactly at its moment
// instead of at the late now. The virtual clock renders up to now.
inline constexpr int64_t kAudioLatencyNs = 10000000;

// The sample that belongs to a time: round(ns * 48000 / 1e9). A run of T
// nanoseconds has SampleAt(T) samples.
int64_t SampleAt(int64_t ns);

// --- Band-limited steps -------------------------------------------------
// Every edge of the speaker's square wave is a band-limited step (an
// integrated windowed sinc) placed at its exact sub-sample position. A step
// reaches kStepHalfWidth samples to each side, so a sample is final only
// once every edge up to that many samples after it is known.
inline constexpr int kStepHalfWidth = 16;
inline constexpr int kStepRing = 2048;  // samples a render pass may look ahead

struct StepBuffer {
  std::array<float, kStepRing> residue{};  // band-limiting corrections at each sample
  std::array<float, kStepRing> change{};   // changes of the plain level at each sample
  float level = 0;                         // the plain level before the next sample taken
  int64_t next = 0;                        // the next sample to be taken
};

// Adds a step of delta at sample position whole + fraction (0 <= fraction
// < 1). The parts of it that fall on samples already taken are left out
// (only at the very start of a run can a step come that early); a position
// too far ahead for the ring is moved back.
void AddStep(StepBuffer& b, int64_t whole, double fraction, float delta);

// The band-limited value of sample n (taken in order, each once).
float TakeStep(StepBuffer& b, int64_t n);

// --- The speaker ---------------------------------------------------------

// Timer channel 2 and the speaker bits of port 61h as a program sets them.
struct SpeakerPorts {
  uint8_t control = 0;       // the last control word for channel 2
  bool highByteNext = false; // low/high byte access: the next data byte is the high one
  uint8_t lowByte = 0;
  uint32_t count = 0;        // the count loaded (1-65536; 0 until one is written)
  bool controlWritten = false; // a control word came since the last count
  uint8_t port61 = 0;        // bit 0 timer 2 gate, bit 1 speaker data
  uint32_t told = 0;         // what the timeline was last told (0 silent)
};

// One change of the speaker at a machine time: from then on the square
// wave of a timer count (1-65536), or silence (0). With restart the count
// starts afresh at that moment, output high (the timer was given a control
// word); without, a new count while the speaker sounds is loaded at the
// end of the current half-cycle.
struct SpeakerEvent {
  int64_t atNs = 0;
  uint32_t divisor = 0;
  bool restart = true;
};

// The speaker as the mixer renders it.
struct SpeakerVoice {
  uint32_t requested = 0;      // what the last event asked for (0 silent)
  uint32_t divisor = 0;        // the count of the square wave being produced
  uint32_t pendingDivisor = 0; // a new count, loaded at the next edge
  bool sounding = false;       // a square wave is being produced
  bool high = false;           // the half-cycle it is in
  int64_t nextEdgePit = 0;     // timer clock count of its next edge
  float level = 0;             // the plain level: +A, -A or 0
};

// --- The Sound Blaster ---------------------------------------------------

enum class CardPacking : uint8_t { Pcm8, Adpcm4, Adpcm26, Adpcm2 };

// One transfer the card's DSP plays: samples of one packing at one time
// constant (rate 1 000 000 / (256 - time constant)), or silence.
struct CardTransfer {
  bool silence = false;
  uint8_t timeConstant = 0;
  CardPacking packing = CardPacking::Pcm8;
  bool reference = false;  // ADPCM: the first byte is the reference sample
  uint32_t offset = 0;     // its bytes in the sound's data
  uint32_t length = 0;
  uint32_t samples = 0;    // sample periods it lasts
};

// The DSP's ADPCM decoder: the current sample and the step multiplier's
// index.
struct AdpcmState {
  int sample = 128;
  int step = 0;
};

// Where the card's playback of a sound stands: the reader's place in the
// transfers, the current run of equal samples (one sample of data, or a
// whole silence) and the run after it.
struct CardCursor {
  size_t transfer = 0;     // the reader's transfer, sample, byte and code in it
  uint32_t index = 0;
  uint32_t byte = 0;
  int code = 0;
  AdpcmState adpcm;
  bool begun = false;
  bool ended = false;      // past the last run
  double runStartNs = 0;   // from the sound's start
  double periodNs = 0;
  int64_t runCount = 0;
  int value = 0;           // centred, -128..127
  bool haveNext = false;
  int nextValue = 0;
  double nextPeriodNs = 0;
  int64_t nextCount = 0;
};

// A sound handed to the card, with its own copy of the data.
struct CardSound {
  int64_t startNs = 0;
  int64_t durationNs = 0;
  std::vector<uint8_t> data;
  std::vector<CardTransfer> transfers;
  CardCursor cursor;
};

// --- The sound kit's record ---------------------------------------------

// The record the kit binds a sound buffer to. The player only passes it.
struct SoundRecord {
  bool valid = false;          // a buffer is bound to it
  std::vector<uint8_t> buffer; // sized to the file
  size_t loadedBytes = 0;
  bool loaded = false;         // a file passed the header check
};

// --- The timeline -------------------------------------------------------

struct AudioTimeline {
  bool recording = false;        // someone takes the audio (a WAV file, a sound device)
  int64_t startNs = 0;           // the machine time the timeline started at
  WavWriter* wav = nullptr;      // --wav, not owned
  int64_t renderedSamples = 0;   // samples handed down so far
  StepBuffer steps;
  std::deque<SpeakerEvent> speaker;  // changes not rendered yet, in time order
  SpeakerVoice voice;
  std::deque<CardSound> card;        // sounds not rendered to their end yet
  // Every speaker change of the run, kept only when asked for (the tests
  // read what was played from it).
  bool keepHistory = false;
  std::vector<SpeakerEvent> history;
};

// Starts the timeline for a run at machine time now: recorded when a WAV
// writer is given or the frontend plays audio for a person.
void AudioStart(Machine& m, WavWriter* wav);

// Starts the timeline again at the machine time now, for a show that
// starts again in the same frontend (--watch): nothing before now is
// rendered, nothing of the last run sounds on.
void AudioRestart(Machine& m, WavWriter* wav);

// The earliest machine time at which a sound queued now can still begin
// exactly: now on the virtual clock; on the real clock kAudioLatencyNs
// before now (what the mixer has not rendered yet), but not before the
// timeline started. It does not depend on whether anyone takes the audio,
// so a show without a sound device keeps the same timing.
int64_t AudioOpenFromNs(Machine& m);

// Renders and hands down every sample that is final at machine time ns
// (all but the last few, which later edges may still shape); on the real
// clock only those kAudioLatencyNs older than that.
void AudioRenderTo(Machine& m, int64_t ns);

// At the end of a run: renders everything up to now, SampleAt(now) samples
// in all.
void AudioFinish(Machine& m);

// The deadline a wait should hand the frontend: a wait is cut into short
// slices while a sound device plays, so that audio keeps flowing.
int64_t AudioWaitSlice(Machine& m, int64_t deadlineNs);

}  // namespace textshow
