// The audio timeline and the speaker: sample-exact WAV output, the timer
// ports, the band-limited square wave, the console's tones, the ten
// built-in effects and SOUND in whole shows, measured from the samples.
#include <gtest/gtest.h>

#include <vector>

#include "audio_support.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/speaker.h"
#include "frontends/frontend_records.h"
#include "sound/sound.h"

namespace textshow {
namespace {

using testing::MakeTestMachine;
using testing::PeakAbs;
using testing::Rms;
using testing::SampleOfNs;
using testing::ToneAmplitude;
using testing::ToneFrequency;
using testing::WavCapture;

constexpr int64_t kMs = 1000000;

// The ten effects as the player's table gives them: frequency, ticks.
struct Tone {
  int hz;
  int ticks;
};
const std::vector<std::vector<Tone>> kEffects = {
    {{100, 5}},
    {{200, 5}},
    {{400, 5}},
    {{800, 5}},
    {{1600, 5}},
    {{659, 1}, {523, 1}, {659, 1}, {523, 1}},
    {{300, 1}, {350, 1}, {400, 1}, {450, 1}, {500, 1}, {550, 1}, {600, 1}, {650, 1}, {700, 1}, {750, 1}},
    {{1000, 1}, {1100, 1}, {1200, 1}, {1300, 1}, {1400, 1}, {1500, 1}, {1600, 1}, {1700, 1}},
    {{200, 1}, {400, 1}, {800, 1}, {1600, 1}, {3200, 1}, {6400, 1}},
    {{220, 1}, {330, 1}, {440, 1}, {660, 1}, {880, 1}, {1319, 1}, {1760, 1}},
};

int EffectTicks(int effect) {
  int ticks = 0;
  for (const Tone& t : kEffects[static_cast<size_t>(effect - 1)]) ticks += t.ticks;
  return ticks;
}

// Checks that effect n sounds from tick `firstTick` on: each tone's
// frequency (from the timer count the effect writes, 1 190 000 / f), and
// silence before and after.
void ExpectEffect(const std::vector<int16_t>& s, int effect, int64_t firstTick) {
  SCOPED_TRACE("effect " + std::to_string(effect));
  int64_t tick = firstTick;
  const int64_t margin = 4 * 48;  // a new count waits for the end of a half-cycle
  EXPECT_LT(PeakAbs(s, 0, SampleOfNs(TickStartNs(tick)) - 48), 50);
  for (const Tone& t : kEffects[static_cast<size_t>(effect - 1)]) {
    int64_t from = SampleOfNs(TickStartNs(tick)) + margin;
    int64_t to = SampleOfNs(TickStartNs(tick + t.ticks)) - margin;
    double expected = 1193182.0 / (1190000 / t.hz);
    EXPECT_NEAR(ToneFrequency(s, from, to), expected, expected * 2e-4) << t.hz << " Hz at tick " << tick;
    EXPECT_GT(Rms(s, from, to), 12000) << t.hz;
    tick += t.ticks;
  }
  EXPECT_LT(PeakAbs(s, SampleOfNs(TickStartNs(tick)) + 48, static_cast<int64_t>(s.size())), 50);
}

TEST(Audio, WavHoldsOneSampleForEachStepOfTheVirtualClock) {
  const int64_t cases[] = {0, 1, 10416, 10417, 1000000000, 54925402, 123456789, 7 * 54925402 + 3};
  for (int64_t end : cases) {
    Machine m = MakeTestMachine();
    WavCapture w;
    w.Start(m);
    // Several waits, and a tone that is still sounding at the end.
    WaitUntil(m, end / 3);
    PlayTone(m, 440, 100);
    WaitUntil(m, end);
    std::vector<int16_t> s = w.Finish(m);
    EXPECT_EQ(static_cast<int64_t>(s.size()), (end * 48000 + 500000000) / 1000000000) << end;
  }
}

TEST(Audio, NothingPlayedIsSilence) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  WaitTicks(m, 10);
  std::vector<int16_t> s = w.Finish(m);
  ASSERT_EQ(static_cast<int64_t>(s.size()), SampleOfNs(TickStartNs(10)));
  EXPECT_EQ(PeakAbs(s, 0, static_cast<int64_t>(s.size())), 0);
}

TEST(Audio, NotRecordedKeepsNoEvents) {
  Machine m = MakeTestMachine();
  PlayTone(m, 440, 1);
  SpeakerTune(m, 10);
  EXPECT_TRUE(m.audio.speaker.empty());
  EXPECT_EQ(m.audio.renderedSamples, 0);
  EXPECT_EQ(NowNs(m), TickStartNs(1 + 7));  // the timing is the same without audio
}

TEST(Audio, TonesAreStampedWithTheirMachineTimes) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  m.frontend->headless.nowNs = 5 * kMs;
  PlayTone(m, 50, 0.2);
  ASSERT_EQ(m.audio.speaker.size(), 2u);
  EXPECT_EQ(m.audio.speaker[0].atNs, 5 * kMs);
  EXPECT_EQ(m.audio.speaker[0].divisor, 23864u);  // 1 193 182 / 50, rounded
  EXPECT_TRUE(m.audio.speaker[0].restart);
  EXPECT_EQ(m.audio.speaker[1].atNs, 5 * kMs + TicksToNs(0.2));
  EXPECT_EQ(m.audio.speaker[1].divisor, 0u);
  PlayTone(m, 30000, 1);  // waits for the first; a silent pause
  EXPECT_EQ(m.audio.speaker.back().atNs, 5 * kMs + TicksToNs(0.2) + TicksToNs(1));
  EXPECT_EQ(m.audio.speaker.back().divisor, 0u);
  WaitTones(m);
  w.Finish(m);
  EXPECT_TRUE(m.audio.speaker.empty());  // rendered events are let go
}

TEST(Speaker, PortsPutTheirChangesOnTheTimeline) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  std::deque<SpeakerEvent>& e = m.audio.speaker;
  PortWrite(m, 0x43, 0xB6);
  PortWrite(m, 0x42, 0xA9);
  PortWrite(m, 0x42, 0x0A);
  EXPECT_TRUE(e.empty());  // a count alone does not sound
  PortWrite(m, 0x61, PortRead(m, 0x61) | 3);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].divisor, 0x0AA9u);
  PortWrite(m, 0x61, 3);  // already on: nothing new
  PortWrite(m, 0x42, 0x4C);
  EXPECT_EQ(e.size(), 1u);  // half a count
  PortWrite(m, 0x42, 0x05);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1].divisor, 1356u);
  EXPECT_FALSE(e[1].restart);  // taken at the end of a half-cycle
  PortWrite(m, 0x43, 0xB6);
  PortWrite(m, 0x42, 0x00);
  PortWrite(m, 0x42, 0x00);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[2].divisor, 65536u);  // a count of 0 is 65536
  EXPECT_TRUE(e[2].restart);        // after a control word the count starts at once
  PortWrite(m, 0x43, 0x96);         // low byte only
  PortWrite(m, 0x42, 0x80);
  EXPECT_EQ(m.speakerPorts.count, 0x80u);
  PortWrite(m, 0x43, 0xA6);  // high byte only
  PortWrite(m, 0x42, 0x12);
  EXPECT_EQ(m.speakerPorts.count, 0x1200u);
  PortWrite(m, 0x43, 0x80);  // a latch command changes nothing
  PortWrite(m, 0x42, 0x34);
  EXPECT_EQ(m.speakerPorts.count, 0x3400u);
  PortWrite(m, 0x61, PortRead(m, 0x61) & ~3);
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e.back().divisor, 0u);
  EXPECT_EQ(PortRead(m, 0x61), 0);
  for (const SpeakerEvent& ev : e) EXPECT_EQ(ev.atNs, 0);
}

TEST(Speaker, ANewCountWithoutControlWordWaitsForTheHalfCycle) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  PortWrite(m, 0x43, 0xB6);
  PortWrite(m, 0x42, 0x4C);  // 1356: 678 timer clocks high, 678 low
  PortWrite(m, 0x42, 0x05);
  PortWrite(m, 0x61, 3);
  WaitUntil(m, kMs / 2);
  PortWrite(m, 0x42, 0xA6);  // 678, in the middle of the first high half
  PortWrite(m, 0x42, 0x02);
  WaitUntil(m, 10 * kMs);
  PortWrite(m, 0x61, 0);
  std::vector<int16_t> s = w.Finish(m);
  auto crossing = [&](bool rising) {
    for (size_t i = 2; i < s.size(); ++i) {
      if (rising ? (s[i - 1] < 0 && s[i] >= 0) : (s[i - 1] >= 0 && s[i] < 0))
        return static_cast<double>(i - 1) + static_cast<double>(s[i - 1]) / (s[i - 1] - s[i]);
    }
    return -1.0;
  };
  // The old half-cycle ends at 678 clocks; the new count's low half lasts 339.
  EXPECT_NEAR(crossing(false), 678 * 48000.0 / 1193182, 0.3);
  EXPECT_NEAR(crossing(true), (678 + 339) * 48000.0 / 1193182, 0.3);
}

TEST(Speaker, SquareWaveAtAboutMinusSixDbfs) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  PlayTone(m, 440, 9.1);  // count 2712, half a second
  WaitTones(m);
  std::vector<int16_t> s = w.Finish(m);
  const int64_t from = 4800, to = 19200;
  // A square wave of amplitude 16384, half the full scale.
  EXPECT_NEAR(Rms(s, from, to), 16384, 16384 * 0.03);
  EXPECT_NEAR(ToneAmplitude(s, from, to, 1193182.0 / 2712), 16384 * 4 / M_PI, 16384 * 0.03);
  EXPECT_LT(PeakAbs(s, from, to), 21000);  // the ripple of a band-limited edge, no more
}

TEST(Speaker, SquareWaveIsBandLimited) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  PlayTone(m, 5000, 18.2);  // count 239: 4992.4 Hz, one second
  WaitTones(m);
  std::vector<int16_t> s = w.Finish(m);
  const int64_t from = 12000, to = 36000;
  double f = 1193182.0 / 239;
  EXPECT_NEAR(ToneFrequency(s, from, to), f, f * 1e-5);
  EXPECT_NEAR(ToneAmplitude(s, from, to, f), 16384 * 4 / M_PI, 16384 * 0.05);
  EXPECT_GT(ToneAmplitude(s, from, to, 3 * f), 16384 * 4 / M_PI / 3 * 0.7);  // the 3rd harmonic is there
  // The 7th and 9th harmonics lie above 24 kHz: drawn naively they would
  // fold back to 13 053 Hz and 3 068 Hz at about 3 000 and 2 300.
  EXPECT_LT(ToneAmplitude(s, from, to, 48000 - 7 * f), 20);
  EXPECT_LT(ToneAmplitude(s, from, to, 48000 - 9 * f), 20);
}

TEST(Speaker, TonesAboveHalfTheSampleRateAreSilent) {
  struct Case {
    uint32_t count;
    bool heard;
  };
  // Count 49 would be 24 350 Hz. Counts just under the limit are drawn but
  // lie above the band the steps pass (about 20 kHz).
  const Case cases[] = {{40, false}, {49, false}, {1, false}, {70, true}, {1000, true}};
  for (const Case& c : cases) {
    Machine m = MakeTestMachine();
    WavCapture w;
    w.Start(m);
    PortWrite(m, 0x43, 0xB6);
    PortWrite(m, 0x42, static_cast<uint8_t>(c.count & 0xFF));
    PortWrite(m, 0x42, static_cast<uint8_t>(c.count >> 8));
    PortWrite(m, 0x61, 3);
    WaitUntil(m, 100 * kMs);
    PortWrite(m, 0x61, 0);
    std::vector<int16_t> s = w.Finish(m);
    if (c.heard)
      EXPECT_GT(Rms(s, 480, 4320), 8000) << c.count;
    else
      EXPECT_EQ(PeakAbs(s, 0, static_cast<int64_t>(s.size())), 0) << c.count;
  }
}

TEST(Console, TypingClicksSoundAtTheirTimes) {
  // The tones of typing "a b": four-tone clicks with silent pauses, the
  // blank's 40 Hz tone.
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  auto click = [&] {
    PlayTone(m, 50, 0.2);
    PlayTone(m, 120, 0.2);
    PlayTone(m, 260, 0.1);
    PlayTone(m, 20000, 0.3);
  };
  click();
  PlayTone(m, 25000, 0.3);
  PlayTone(m, 40, 0.3);
  PlayTone(m, 25000, 0.3);
  click();
  PlayTone(m, 25000, 0.3);
  WaitTones(m);
  EXPECT_EQ(NowNs(m), TicksToNs(0.2) * 4 + TicksToNs(0.1) * 2 + TicksToNs(0.3) * 6);
  std::vector<int16_t> s = w.Finish(m);
  struct Span {
    double fromTicks, toTicks;
    bool sound;
  };
  const Span spans[] = {{0, 0.5, true},   {0.5, 1.1, false}, {1.1, 1.4, true},
                        {1.4, 1.7, false}, {1.7, 2.2, true},  {2.2, 2.8, false}};
  for (const Span& sp : spans) {
    int64_t from = testing::SampleOfTicks(sp.fromTicks) + 24, to = testing::SampleOfTicks(sp.toTicks) - 24;
    if (sp.sound)
      EXPECT_GT(Rms(s, from, to), 12000) << sp.fromTicks;
    else
      EXPECT_LT(PeakAbs(s, from, to), 50) << sp.fromTicks;
  }
}

TEST(Console, BeepIsAQuarterSecondAt800Hz) {
  Machine m = MakeTestMachine();
  WavCapture w;
  w.Start(m);
  Beep(m);
  EXPECT_EQ(NowNs(m), TicksToNs(18.2065 / 4));
  WaitUntil(m, NowNs(m) + 100 * kMs);
  std::vector<int16_t> s = w.Finish(m);
  EXPECT_NEAR(ToneFrequency(s, 1000, 11000), 1193182.0 / 1491, 0.01);
  auto stretches = testing::SoundingStretches(s);
  ASSERT_EQ(stretches.size(), 1u);
  EXPECT_NEAR(static_cast<double>(stretches[0].Length()), 12000, 3);
}

TEST(SpeakerTune, EveryEffectPlaysItsTableWithTheDividedCounts) {
  for (int n = 1; n <= 10; ++n) {
    Machine m = MakeTestMachine();
    WavCapture w;
    w.Start(m);
    SpeakerTune(m, n);
    EXPECT_EQ(NowNs(m), TickStartNs(1 + EffectTicks(n))) << n;
    EXPECT_EQ(m.speakerPorts.port61 & 3, 0) << n;  // the speaker is off at the end
    EXPECT_EQ(m.speakerPorts.count, static_cast<uint32_t>(1190000 / kEffects[static_cast<size_t>(n - 1)].back().hz));
    WaitUntil(m, NowNs(m) + 50 * kMs);
    ExpectEffect(w.Finish(m), n, 1);
  }
}

TEST(SpeakerTune, DivisorsOfTheLastEffectAndOfEffectFive) {
  const int hz[] = {220, 330, 440, 660, 880, 1319, 1760, 1600};
  const int divisors[] = {5409, 3606, 2704, 1803, 1352, 902, 676, 743};
  for (size_t i = 0; i < std::size(hz); ++i) EXPECT_EQ(SpeakerDivisor(hz[i]), divisors[i]) << hz[i];
}

TEST(SpeakerTune, NumbersThatSelectNoEffectOnlyWaitForATick) {
  for (int n : {0, 11, -1, -10, 32767, -32768}) {
    Machine m = MakeTestMachine();
    WavCapture w;
    w.Start(m);
    m.frontend->headless.nowNs = 1000;
    SpeakerTune(m, n);
    EXPECT_EQ(NowNs(m), TickStartNs(1)) << n;
    std::vector<int16_t> s = w.Finish(m);
    EXPECT_EQ(PeakAbs(s, 0, static_cast<int64_t>(s.size())), 0) << n;
  }
}

TEST(SoundCommand, ValuePlusFiveRoundedHalfToEven) {
  struct Case {
    const char* line;
    int effect;  // 0: none
  };
  const Case cases[] = {
      {"SOUND 0", 5},    {"SOUND -4", 1},   {"SOUND 5", 10},  {"SOUND 1", 6},    {"SOUND 6", 0},
      {"SOUND -5", 0},   {"SOUND 0.5", 6},  {"SOUND 1.5", 6}, {"SOUND", 5},      {"SOUND 2.5", 8},
      {"SOUND -0.5", 4}, {"SOUND 4.6", 10}, {"SOUND -9", 0},  {"SOUND -4.5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testing::TempDir dir;
    testing::WavShow r = testing::RunShowWithWav(dir, testing::CrLf({c.line}));
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    // Start-up takes one delay unit; SOUND waits for the next tick first.
    int ticks = c.effect ? EffectTicks(c.effect) : 0;
    EXPECT_EQ(static_cast<int64_t>(r.samples.size()), SampleOfNs(TickStartNs(1 + ticks)));
    if (c.effect)
      ExpectEffect(r.samples, c.effect, 1);
    else
      EXPECT_EQ(PeakAbs(r.samples, 0, static_cast<int64_t>(r.samples.size())), 0);
  }
}

TEST(SoundCommand, AValueBeyondSixteenBitsOverflows) {
  testing::ShowRun r = testing::RunShow(testing::CrLf({"SOUND 40000"}));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("Overflow"), std::string::npos) << r.err;
}

TEST(SoundCommand, EffectsFollowEachOtherOnTickBoundaries) {
  testing::TempDir dir;
  testing::WavShow r = testing::RunShowWithWav(dir, testing::CrLf({"SOUND 0", "SOUND 5", "SOUND -3"}));
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  auto lines = testing::TraceLines(r.run.trace);
  ASSERT_EQ(lines.size(), 3u);
  // SOUND 0 ends on tick 6; the next effect's tick wait ends on tick 7.
  EXPECT_NEAR(static_cast<double>(lines[1].ns), static_cast<double>(TickStartNs(6)), 1000);
  EXPECT_NEAR(static_cast<double>(lines[2].ns), static_cast<double>(TickStartNs(14)), 1000);
  ExpectEffect(std::vector<int16_t>(r.samples.begin(), r.samples.begin() + SampleOfNs(TickStartNs(6)) + 100), 5, 1);
  // Effect 10 from tick 7, then effect 2 from tick 15.
  std::vector<int16_t> later(r.samples);
  std::fill(later.begin(), later.begin() + SampleOfNs(TickStartNs(6)) + 100, 0);
  std::vector<int16_t> middle(later.begin(), later.begin() + SampleOfNs(TickStartNs(14)) + 100);
  ExpectEffect(middle, 10, 7);
  std::fill(later.begin(), later.begin() + SampleOfNs(TickStartNs(14)) + 100, 0);
  ExpectEffect(later, 2, 15);
}

}  // namespace
}  // namespace textshow
