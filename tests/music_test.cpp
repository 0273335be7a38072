// The music macro language: the reader's table of commands and errors, the
// player's foreground and background modes and its queue, PLAY and XPLAY
// in whole shows, measured from the WAV samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_support.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/errors.h"
#include "console/speaker.h"
#include "sound/music.h"
#include "sound/sound.h"

namespace textshow {
namespace {

using testing::CrLf;
using testing::MakeTestMachine;
using testing::PeakAbs;
using testing::SampleOfNs;
using testing::TempDir;
using testing::ToneFrequency;
using testing::WavCapture;
using testing::WavShow;

// Nanoseconds in a millisecond. Times in these tests are whole nanoseconds in int64_t, so they can
// be compared exactly.
constexpr int64_t kMs = 1000000;

// The parts of a MusicStep the tests compare, in an order that lets the tables write them as short
// braces.
struct Step {
  bool rest;
  int note;
  // The time until the next step begins, including the silence after the tone.
  int64_t durationNs;
  // The part of durationNs in which the tone is heard: 7/8 of it normally, 3/4 for MS, all of it
  // for ML, nothing for a rest.
  int64_t soundNs;
};

// Reads a whole string as the player would, but without sound or clock. NextMusicStep moves pos on
// and returns false at the end; an illegal command leaves by exception and the steps read so far
// are lost. Changes to the state stay in s for the caller.
std::vector<Step> ReadSteps(MusicState& s, std::string_view text) {
  std::vector<Step> out;
  size_t pos = 0;
  MusicStep step;
  while (NextMusicStep(s, text, pos, step)) out.push_back({step.rest, step.note, step.durationNs, step.soundNs});
  return out;
}

// A note in normal articulation. The division drops the fraction, so the expected value has to be
// worked out in integers as well.
Step N(int note, int64_t ns) { return {false, note, ns, ns * 7 / 8}; }
Step R(int64_t ns) { return {true, 0, ns, 0}; }

// Octave 4's C is note 48; octave 2's A (440 Hz) is note 33.
TEST(MusicReader, CommandsGiveNotesAndPauses) {
  struct Case {
    const char* text;
    std::vector<Step> steps;
  };
  // The state starts at T120 L4, where a quarter note lasts 500 ms. Each dot multiplies by 1.5 and
  // does not add half of the last addition: A... is 500 * 1.5 * 1.5 * 1.5 = 1687.5 ms. N counts
  // from 1, so N34 is note 33, and N0 is a rest. T255 L64 gives 240 s / (255 * 64) = 14705882 ns,
  // cut to whole nanoseconds. > at octave 6 and < at octave 0 change nothing, yet C- in octave 0
  // and B# in octave 6 may go one past the ends, to -1 and 84.
  const Case cases[] = {
      {"T120 L4 O2 A", {N(33, 500 * kMs)}},
      {"a", {N(57, 500 * kMs)}},
      {"c#8 d-16. E+", {N(49, 250 * kMs), N(49, 187500000), N(53, 500 * kMs)}},
      {"O0 C- O6 B#", {N(-1, 500 * kMs), N(84, 500 * kMs)}},
      {"N34 N0 N1 N84.", {N(33, 500 * kMs), R(500 * kMs), N(0, 500 * kMs), N(83, 750 * kMs)}},
      {"P4. P16 p1", {R(750 * kMs), R(125 * kMs), R(2000 * kMs)}},
      {"L8 A L1 A", {N(57, 250 * kMs), N(57, 2000 * kMs)}},
      {"O6 > C O0 < C", {N(72, 500 * kMs), N(0, 500 * kMs)}},
      {"O3 >> C < C", {N(60, 500 * kMs), N(48, 500 * kMs)}},
      {"MS A ML A MN A", {{false, 57, 500 * kMs, 375 * kMs}, {false, 57, 500 * kMs, 500 * kMs}, N(57, 500 * kMs)}},
      {"T255 L64 A", {N(57, 14705882)}},
      {"T32 L1 A", {N(57, 7500 * kMs)}},
      {"A...", {N(57, 1687500000)}},
      {"A 8 B\t16", {N(57, 250 * kMs), N(59, 125 * kMs)}},
      {"L1 6 A", {N(57, 125 * kMs)}},  // blanks inside a number are skipped
      {"C;D ; E;", {N(48, 500 * kMs), N(50, 500 * kMs), N(52, 500 * kMs)}},
      {"MB C MF mn", {N(48, 500 * kMs)}},
      {"  \t ", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // A new state for each row, so no octave, length or tempo carries over from the row before.
    MusicState s;
    std::vector<Step> got = ReadSteps(s, c.text);
    // Must be fatal, as the loop below uses the same index for both lists.
    ASSERT_EQ(got.size(), c.steps.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].rest, c.steps[i].rest) << c.text << " #" << i;
      // A rest has no meaningful note number, so it is not compared.
      if (!got[i].rest) {
        EXPECT_EQ(got[i].note, c.steps[i].note) << c.text << " #" << i;
      }
      EXPECT_EQ(got[i].durationNs, c.steps[i].durationNs) << c.text << " #" << i;
      EXPECT_EQ(got[i].soundNs, c.steps[i].soundNs) << c.text << " #" << i;
    }
  }
}

TEST(MusicReader, StateCommandsChangeTheState) {
  MusicState s;
  // The defaults are checked first, because the tables in this file count on them wherever a
  // string sets no octave, length or tempo.
  EXPECT_EQ(s.octave, 4);
  EXPECT_EQ(s.length, 4);
  EXPECT_EQ(s.tempo, 120);
  EXPECT_FALSE(s.background);
  // Commands that only set state give no steps, and small letters work like capitals.
  EXPECT_TRUE(ReadSteps(s, "o1 l16 t200 mb ms").empty());
  EXPECT_EQ(s.octave, 1);
  EXPECT_EQ(s.length, 16);
  EXPECT_EQ(s.tempo, 200);
  EXPECT_TRUE(s.background);
  EXPECT_EQ(s.articulation, MusicArticulation::Staccato);
  ReadSteps(s, "ML MF");
  EXPECT_FALSE(s.background);
  EXPECT_EQ(s.articulation, MusicArticulation::Legato);
}

TEST(MusicReader, ManyDotsStopAtTheLongestEntry) {
  MusicState s;
  // Multiplying by 1.5 for 500 dots gives a number far beyond int64_t, and 100 dots on P1 do so
  // too. The reader has to stop at the limit while it counts, for notes as for pauses.
  std::vector<Step> got = ReadSteps(s, "C" + std::string(500, '.') + " P1" + std::string(100, '.'));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].durationNs, kMaxMusicEntryNs);
  EXPECT_EQ(got[1].durationNs, kMaxMusicEntryNs);
}

TEST(MusicReader, WhatIsNotACommandIsIllegal) {
  // Many entries lie just outside a range: L0 and L65, T31 and T256, N85, O7. Others lack their
  // number, or hold a byte that is no blank to the reader, such as CR. The long run of nines must
  // be refused without overflowing, and the last entry has good notes before the bad letter.
  const char* cases[] = {
      "X",    "H",    "z",    "=",   "L0",  "L65", "O7",  "T31", "T256", "N85", "P0", "P65",
      "P",    "L",    "O",    "T",   "N",   "M",   "MX",  "M1",  "C65",  "C0",  "\"C\"", "$",
      "1",    ",",    "\x01", "\xC8", "C\r", "XC;", "O=A;", "L99999999999999999999999999",
      "T120 L4 C D Q",
  };
  for (const char* text : cases) {
    MusicState s;
    try {
      // Reaching the line after this call means that nothing was thrown, and that is the failure.
      ReadSteps(s, text);
      ADD_FAILURE() << "no error for \"" << text << "\"";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.text, kIllegalFunctionCall) << text;
    }
  }
}

TEST(MusicPlayer, ForegroundPlaysEachNoteAndReturnsAtTheEnd) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  MusicPlayer(m, "T120 L4 O2 A B");
  // The machine's clock moves only as far as the music makes it wait, so the time is exact: two
  // quarter notes of 500 ms.
  EXPECT_EQ(NowNs(m), 1000 * kMs);
  std::vector<int16_t> s = w.Finish(m);
  // The speaker's frequency is 1193182 Hz divided by a whole number, so the nearest to 440 Hz is
  // 1193182 / 2712 = 439.96. At 48000 samples a second the first note has samples 0 to 24000; the
  // window keeps clear of its start and of the silence at its end.
  EXPECT_NEAR(ToneFrequency(s, 480, 20000), 1193182.0 / 2712, 0.02);  // A: 440 Hz
  EXPECT_NEAR(ToneFrequency(s, 24480, 44000), 1193182.0 / 2416, 0.02);  // B: 493.9 Hz
  auto st = testing::SoundingStretches(s);
  ASSERT_EQ(st.size(), 2u);
  EXPECT_NEAR(static_cast<double>(st[0].begin), 0, 2);
  EXPECT_NEAR(static_cast<double>(st[0].Length()), 21000, 3);  // 7/8 of half a second
  EXPECT_NEAR(static_cast<double>(st[1].begin), 24000, 2);
  EXPECT_NEAR(static_cast<double>(st[1].Length()), 21000, 3);
}

TEST(MusicPlayer, AnIllegalLetterStopsAfterTheNotesBeforeIt) {
  Machine m = MakeTestMachine();
  // The notes are played as they are read, not after a check of the whole string: C and D take
  // their 1000 ms, K throws, and E is never reached.
  EXPECT_THROW(MusicPlayer(m, "L4 C D K E"), FatalError);
  EXPECT_EQ(NowNs(m), 1000 * kMs);
}

TEST(MusicPlayer, BackgroundReturnsAtOnceAndTheNotesPlayOn) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  MusicPlayer(m, "MB T120 L4 O2 A A A");
  // The notes are queued and the call returns with no time gone.
  EXPECT_EQ(NowNs(m), 0);
  // Three quarter notes end at 1500 ms. The clock has to be moved past that, or the recording
  // would stop before they are over.
  WaitUntil(m, 2000 * kMs);
  std::vector<int16_t> s = w.Finish(m);
  auto st = testing::SoundingStretches(s);
  ASSERT_EQ(st.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(static_cast<double>(st[i].begin), 24000.0 * static_cast<double>(i), 2) << i;
    EXPECT_NEAR(static_cast<double>(st[i].Length()), 21000, 3) << i;
  }
}

TEST(MusicPlayer, TheBackgroundQueueHoldsThirtyTwoEntries) {
  Machine m = MakeTestMachine();
  std::string tune = "MB T255 L64 ";
  // 40 entries are 8 more than the queue holds. The sounding one takes no place, so the last fits
  // in once the 8th has started, which is 7 entries after the first.
  for (int i = 0; i < 40; ++i) tune += "C";
  MusicPlayer(m, tune);
  // The 40th entry waits until the 8th has begun.
  EXPECT_EQ(NowNs(m), 7 * 14705882);
  // The end of all queued sound, which is later than the clock: 40 entries of 14705882 ns each.
  EXPECT_EQ(m.clock.tonesEndNs, 40 * 14705882);
}

TEST(MusicPlayer, ForegroundAfterBackgroundWaitsForTheQueue) {
  Machine m = MakeTestMachine();
  MusicPlayer(m, "MB L4 C D");
  EXPECT_EQ(NowNs(m), 0);
  // A string without a note still waits. Switching to the foreground lets the queue run out first,
  // here two quarter notes.
  MusicPlayer(m, "MF");
  EXPECT_EQ(NowNs(m), 1000 * kMs);
}

TEST(MusicPlayer, ConsoleTonesQueueBehindTheMusic) {
  Machine m = MakeTestMachine();
  MusicPlayer(m, "MB L4 C");
  // An ordinary tone joins the same queue: it begins when C's 500 ms are over, silent part
  // included. The call returns as the tone begins, so only tonesEndNs contains its one tick.
  PlayTone(m, 1000, 1);
  EXPECT_EQ(NowNs(m), 500 * kMs);
  EXPECT_EQ(m.clock.tonesEndNs, 500 * kMs + TicksToNs(1));
}

TEST(MusicPlayer, StateIsKeptFromOneStringToTheNext) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  // The first string plays nothing and only sets the state kept in the machine. An eighth at T240
  // is 240 s / (240 * 8) = 125 ms, which the second string's lone note must show.
  MusicPlayer(m, "O2 L8 T240 MS");
  MusicPlayer(m, "a");
  EXPECT_EQ(NowNs(m), 125 * kMs);
  std::vector<int16_t> s = w.Finish(m);
  auto st = testing::SoundingStretches(s);
  ASSERT_EQ(st.size(), 1u);
  EXPECT_NEAR(static_cast<double>(st[0].Length()), 4500, 3);  // 3/4 of 125 ms
  EXPECT_NEAR(ToneFrequency(s, 100, 4400), 1193182.0 / 2712, 0.05);
}

TEST(MusicPlayer, LegatoNotesJoinWithoutAGap) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  // Two eighths of 12000 samples each sound as one stretch of 24000. The rest at the end puts
  // silence behind it, so that the stretch has an end to be measured.
  MusicPlayer(m, "ML T120 L8 O2 A B P8");
  std::vector<int16_t> s = w.Finish(m);
  auto st = testing::SoundingStretches(s, 4000, 200);
  ASSERT_EQ(st.size(), 1u);
  EXPECT_NEAR(static_cast<double>(st[0].Length()), 24000, 3);
  EXPECT_NEAR(ToneFrequency(s, 1000, 11000), 1193182.0 / 2712, 0.05);
  EXPECT_NEAR(ToneFrequency(s, 13000, 23000), 1193182.0 / 2416, 0.05);
}

// --- In whole shows --------------------------------------------------------

TEST(PlayCommand, PlaysTheStringOnTheSpeaker) {
  TempDir dir;
  WavShow r = testing::RunShowWithWav(dir, CrLf({"PLAY T120 L4 O2 A"}));
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  const int64_t start = 1248305;  // start-up's one delay unit
  // The recording runs to the end of the note's full 500 ms, although the tone itself stops after
  // 7/8 of it.
  EXPECT_EQ(static_cast<int64_t>(r.samples.size()), SampleOfNs(start + 500 * kMs));
  auto st = testing::SoundingStretches(r.samples);
  ASSERT_EQ(st.size(), 1u);
  EXPECT_NEAR(static_cast<double>(st[0].begin), static_cast<double>(SampleOfNs(start)), 2);
  EXPECT_NEAR(static_cast<double>(st[0].Length()), 21000, 3);
  EXPECT_NEAR(ToneFrequency(r.samples, st[0].begin + 100, st[0].end - 100), 439.96, 0.02);
}

TEST(PlayCommand, BackgroundLetsTheScriptRunOn) {
  TempDir dir;
  // SLEEP 2 keeps the show going longer than the 1.5 seconds of music, so all three notes are in
  // the recording.
  WavShow r = testing::RunShowWithWav(dir, CrLf({"PLAY MB T120 L4 O2 A B A", "CLS", "SLEEP 2"}));
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  auto lines = testing::TraceLines(r.run.trace);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].ns, lines[0].ns);  // PLAY returned at once
  EXPECT_EQ(lines[2].ns, lines[0].ns);
  auto st = testing::SoundingStretches(r.samples);
  ASSERT_EQ(st.size(), 3u);
  const double frequencies[] = {1193182.0 / 2712, 1193182.0 / 2416, 1193182.0 / 2712};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(static_cast<double>(st[i].begin), static_cast<double>(SampleOfNs(1248305)) + 24000.0 * i, 2);
    EXPECT_NEAR(ToneFrequency(r.samples, st[i].begin + 100, st[i].end - 100), frequencies[i], 0.05) << i;
  }
}

TEST(PlayCommand, BadMusicIsAFatalError) {
  // PLAY takes the rest of the line as music, so quotes are not stripped and are illegal
  // themselves. J fails after two good notes, and octave 9 is above the highest, 6.
  for (const char* line : {"PLAY \"CDE\"", "PLAY C D J", "PLAY O9 C"}) {
    testing::ShowRun r = testing::RunShow(CrLf({line, "PRINT \"not reached\""}));
    EXPECT_EQ(r.status, 3) << line;
    EXPECT_NE(r.err.find("Illegal function call"), std::string::npos) << line << ": " << r.err;
  }
}

// A show in dir that plays a music file TUNE.MUS with the given bytes.
WavShow RunXplay(const TempDir& dir, const std::string& tune, const std::vector<std::string>& lines,
                 std::vector<std::string> args = {}) {
  testing::WriteBytes(dir.path / "TUNE.MUS", tune);
  return testing::RunShowWithWav(dir, CrLf(lines), std::move(args));
}

// Measures each sounding stretch on its own, 50 samples in from both ends to leave out the edges.
// Equal notes in a row stay apart because of the silence after each; legato notes would run into
// one stretch.
std::vector<double> StretchFrequencies(const std::vector<int16_t>& s) {
  std::vector<double> out;
  for (const auto& st : testing::SoundingStretches(s, 4000, 500)) out.push_back(ToneFrequency(s, st.begin + 50, st.end - 50));
  return out;
}

const double kA = 1193182.0 / 2712, kB = 1193182.0 / 2416, kC = 1193182.0 / 2280;  // O2 A, B; O3 C

void ExpectTones(const std::vector<int16_t>& s, const std::vector<double>& expected, const std::string& what) {
  // The ASSERT below returns only from this helper, not from the test that called it, so a
  // caller's later checks still run after a wrong count.
  std::vector<double> got = StretchFrequencies(s);
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 0.1) << what << " #" << i;
}

TEST(XplayCommand, PlaysTheLinesCountTimesSkippingComments) {
  TempDir dir;
  // The octave, length and tempo of the second line hold for the b in the last one and for the
  // second pass. Were the commented notes read, there would be more tones than the four expected.
  WavShow r = RunXplay(dir, CrLf({"' a tune", "T120 L8 O2 A", "", "'B B B", "b"}), {"XPLAY TUNE.MUS,2"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  ExpectTones(r.samples, {kA, kB, kA, kB}, "twice");
  // Four eighths of 250 ms, with no time added by comments, empty lines or the start of a
  // repetition.
  EXPECT_EQ(static_cast<int64_t>(r.samples.size()), SampleOfNs(1248305 + 1000 * kMs));
}

TEST(XplayCommand, LineEndsAndTheEndOfTheFile) {
  struct Case {
    const char* name;
    std::string tune;
    std::vector<double> tones;
  };
  // CR, LF and the pair all end a line, and the > raises the octave for C alone, giving octave 3.
  // After a Ctrl-Z nothing is read, even if it is the first byte. A file without music is no
  // error.
  const Case cases[] = {
      {"bare LF and CR", "T120 L8 O2 A\nB\r>C\r\n", {kA, kB, kC}},
      {"no line end at the end", "T120 L8 O2 A\r\nB", {kA, kB}},
      {"Ctrl-Z ends the file", std::string("T120 L8 O2 A\r\n\x1a" "B\r\n"), {kA}},
      {"Ctrl-Z first", std::string("\x1a" "T120 L8 O2 A"), {}},
      {"comments only", "'x\r\n'y\r\n", {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WavShow r = RunXplay(dir, c.tune, {"XPLAY TUNE.MUS,1"});
    ASSERT_EQ(r.run.status, 0) << c.name << ": " << r.run.err;
    ExpectTones(r.samples, c.tones, c.name);
  }
}

TEST(XplayCommand, FailuresAreFatal) {
  struct Case {
    const char* name;
    std::string line;
    std::string tune;  // empty: no file
    const char* error;
  };
  // An apostrophe marks a comment only as the first character of a line; after a blank it is read
  // as music and refused. A wildcard is turned down as a name, not looked up and reported as
  // missing.
  const Case cases[] = {
      {"missing file", "XPLAY NOSUCH.MUS,1", "", "File not found"},
      {"no comma", "XPLAY TUNE.MUS", "T120 A", "Illegal function call"},
      {"blank before the apostrophe", "XPLAY TUNE.MUS,1", "T120 A\r\n 'not a comment\r\n", "Illegal function call"},
      {"a letter that is not a command", "XPLAY TUNE.MUS,1", "T120 A\r\nKA\r\n", "Illegal function call"},
      {"a wildcard name", "XPLAY TUNE.*,1", "T120 A", "Bad file name"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The row with the missing file leaves tune empty, so nothing is written for it.
    if (!c.tune.empty()) testing::WriteBytes(dir.path / "TUNE.MUS", c.tune);
    testing::ShowRun r = testing::RunShowIn(dir, CrLf({c.line, "PRINT \"not reached\""}));
    EXPECT_EQ(r.status, 3) << c.name;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.name << ": " << r.err;
  }
}

TEST(XplayCommand, SilentFileWithAHugeCountEnds) {
  // A file of comments and empty lines lets no time pass: a headless run
  // must still end, and the line after XPLAY runs at the same moment.
  TempDir dir;
  std::string tune;
  // 4000 lines, repeated 32767 times, come to some 131 million reads if each pass is made, so
  // XPLAY must not need real time for passes that play nothing.
  for (int i = 0; i < 2000; ++i) tune += "' nothing\r\n\r\n";
  testing::WriteBytes(dir.path / "TUNE.MUS", tune);
  testing::ShowRun r = testing::RunShowIn(dir, CrLf({"XPLAY TUNE.MUS,32767", "' after"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.trace.find("{\"t\": 1.248, \"line\": 2"), std::string::npos) << r.trace;
}

TEST(XplayCommand, BackgroundNotesAreQueuedEveryRepetition) {
  // MB returns at once: no time passes while the file is read, but every
  // repetition still queues its note.
  TempDir dir;
  // PLAY MF holds the show until the queue has run out; without it the script would end before the
  // background notes had been recorded.
  WavShow r = RunXplay(dir, CrLf({"MB T120 L8 O2 A"}), {"XPLAY TUNE.MUS,3", "PLAY MF"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  ExpectTones(r.samples, {kA, kA, kA}, "three background notes");
}

TEST(XplayCommand, NoCountOpensNothing) {
  // A count below 1 is settled before the file is looked for: with a count of 1 the same missing
  // name is a fatal error.
  for (const char* line : {"XPLAY NOSUCH.MUS,0", "XPLAY NOSUCH.MUS,-3"}) {
    testing::ShowRun r = testing::RunShow(CrLf({line}));
    EXPECT_EQ(r.status, 0) << line << ": " << r.err;
  }
}

TEST(XplayCommand, BinaryFilesEndInAnErrorNotACrash) {
  std::string bytes;
  // A fixed seed gives the same bytes in each run, so a failure can be repeated. The unsigned
  // arithmetic wraps around by definition.
  uint32_t x = 12345;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1103515245 + 12345;
    bytes += static_cast<char>(x >> 24);
  }
  // Q is no music command, so the very first line is sure to fail, whatever the generator gave for
  // this byte.
  bytes[0] = 'Q';  // not a comment, not a Ctrl-Z
  TempDir dir;
  testing::WriteBytes(dir.path / "TUNE.MUS", bytes);
  testing::ShowRun r = testing::RunShowIn(dir, CrLf({"XPLAY TUNE.MUS,5"}));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Illegal function call"), std::string::npos) << r.err;
}

TEST(XplayCommand, EscBetweenLinesStopsItAndTheShowGoesOn) {
  TempDir dir;
  // Esc arrives while the first line's note is playing. The note is played to its end, and the
  // rest of the file and the other two repetitions are dropped.
  WavShow r = RunXplay(dir, CrLf({"T120 L4 O2 A", "B", "A"}), {"XPLAY TUNE.MUS,3", "SOUND 6"}, {"--keys", "@100:Esc"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  auto lines = testing::TraceLines(r.run.trace);
  ASSERT_EQ(lines.size(), 2u);  // the line after XPLAY runs
  // One quarter note after start-up: the stop comes at the end of the line, not at the moment of
  // the key.
  EXPECT_NEAR(static_cast<double>(lines[1].ns), 1248305.0 + 500 * kMs, 1000);
  ExpectTones(r.samples, {kA}, "stopped after the first line");
}

TEST(XplayCommand, EachLineTakesAtMostOneKey) {
  struct Case {
    const char* keys;
    int status;  // 4: SLEEP 0 found no key left and waited for ever
  };
  // Each of the two lines takes one key, the line loop one more after the
  // command; a fourth key is left for SLEEP.
  const Case cases[] = {
      {"@100:a", 4}, {"@100:a,@200:b", 4}, {"@100:a,@200:b,@300:c", 4}, {"@100:a,@200:b,@300:c,@400:d", 0}};
  for (const Case& c : cases) {
    TempDir dir;
    WavShow r = RunXplay(dir, CrLf({"T120 L4 O2 A", "B"}), {"XPLAY TUNE.MUS,1", "SLEEP 0"}, {"--keys", c.keys});
    EXPECT_EQ(r.run.status, c.status) << c.keys << ": " << r.run.err;
    // Keys other than Esc are taken but don't stop the music, so both notes sound in each case.
    ExpectTones(r.samples, {kA, kB}, c.keys);
  }
}

TEST(XplayCommand, SharesTheStateWithPlay) {
  TempDir dir;
  // The file holds just a letter, so its pitch, length and mode come from PLAY. A half note at T60
  // is 240 s / (60 * 2) = 2 s, and SLEEP 3 gives it time to finish.
  WavShow r = RunXplay(dir, "a\r\n", {"PLAY O2 L2 T60 MB", "XPLAY TUNE.MUS,1", "SLEEP 3"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  auto st = testing::SoundingStretches(r.samples);
  ASSERT_EQ(st.size(), 1u);
  EXPECT_NEAR(static_cast<double>(st[0].Length()), 84000, 3);  // 7/8 of a 2-second half note
  auto lines = testing::TraceLines(r.run.trace);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].ns, lines[1].ns);  // in background mode XPLAY returned at once
}

}  // namespace
}  // namespace textshow
