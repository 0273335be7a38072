// The tick clock, the delay and the tone queue on the virtual clock.
#include <gtest/gtest.h>

#include "console/clock.h"
#include "audio_support.h"
#include "console/console.h"
#include "console/input.h"
#include "frontends/frontend_records.h"
#include "sound/sound.h"
#include "text/text_output.h"
#include "frontends/headless.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::MakeTestMachine;

TEST(Clock, TickBoundaries) {
  EXPECT_EQ(TicksAt(0), 0u);
  EXPECT_EQ(TickStartNs(1), 54925402);  // 65536 / 1193182 s = 54925401.5 ns, rounded up
  for (int64_t k : {1, 2, 18, 1000, 1573040, 100000000}) {
    EXPECT_EQ(TicksAt(TickStartNs(k)), static_cast<uint32_t>(k)) << k;
    EXPECT_EQ(TicksAt(TickStartNs(k) - 1), static_cast<uint32_t>(k - 1)) << k;
  }
}

TEST(Clock, WaitTicksEndsAtTickChanges) {
  struct Case {
    int64_t startNs;
    int n;
    int64_t endNs;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, -5, 0},
      {0, 1, TickStartNs(1)},
      {TickStartNs(1) - 1, 1, TickStartNs(1)},  // the first change may come at once
      {1000, 3, TickStartNs(3)},
      {TickStartNs(5), 2, TickStartNs(7)},
  };
  for (const Case& c : cases) {
    Machine m = MakeTestMachine();
    m.frontend->headless.nowNs = c.startNs;
    WaitTicks(m, c.n);
    EXPECT_EQ(NowNs(m), c.endNs) << c.startNs << " + " << c.n;
  }
}

TEST(Clock, DelayUnitsAreAFortyFourthOfATick) {
  struct Case {
    int units;
    int64_t ns;
  };
  const Case cases[] = {
      {0, 0},
      {1, DelayUnitsToNs(1)},
      {44, DelayUnitsToNs(44)},
      {-1, DelayUnitsToNs(65535)},  // taken as unsigned
      {65536, 0},                   // only the low 16 bits count
  };
  EXPECT_EQ(DelayUnitsToNs(1), 1248305);
  EXPECT_NEAR(static_cast<double>(DelayUnitsToNs(44)), static_cast<double>(TickStartNs(1)), 1.0);
  for (const Case& c : cases) {
    Machine m = MakeTestMachine();
    Delay(m, c.units, CalibrateDelay(m));
    EXPECT_EQ(NowNs(m), c.ns) << c.units;
  }
  // Consecutive delays add up without rounding drift beyond a nanosecond each.
  Machine m = MakeTestMachine();
  for (int i = 0; i < 790; ++i) Delay(m, 1, 0);
  EXPECT_NEAR(static_cast<double>(NowNs(m)), static_cast<double>(DelayUnitsToNs(790)), 790.0);
}

// On the real clock delays are chained on their deadlines. Steps that find
// their deadline already passed (the show fell behind) still move the chain
// on by their length, so that the steps after them make up the time.
TEST(Clock, DelaysBehindTimeStillMoveTheChainOn) {
  Machine m;
  m.frontend->kind = FrontendKind::Headless;
  m.frontend->headless.realtime = true;
  ResetMachine(m);
  HeadlessSetEvents(m.frontend->headless, {});
  constexpr int64_t kBehindNs = 20000000;
  m.clock.chained = true;
  m.clock.lastDeadlineNs = NowNs(m) - kBehindNs;
  int64_t from = m.clock.lastDeadlineNs;
  for (int step = 1; step <= 5; ++step) {
    Delay(m, 3, 0);  // 3.7 ms each: all five deadlines lie before now
    EXPECT_EQ(m.clock.lastDeadlineNs, from + step * DelayUnitsToNs(3)) << step;
  }
}

// Sequences of waits whose lengths the show gives, for the chain below.
enum class Sequence { Sleeps, Delays, DelaysAroundAStall, SleepEndedByAKey };

void RunSequence(Machine& m, Sequence s) {
  switch (s) {
    case Sequence::Sleeps:
      for (int i = 0; i < 10; ++i) SleepSeconds(m, 1);
      return;
    case Sequence::Delays:
      for (int i = 0; i < 10; ++i) Delay(m, 44, 0);
      return;
    case Sequence::DelaysAroundAStall:
      for (int i = 0; i < 3; ++i) Delay(m, 44, 0);
      m.frontend->headless.nowNs += 200000000;  // the program stood still for 200 ms
      for (int i = 0; i < 3; ++i) Delay(m, 44, 0);
      return;
    case Sequence::SleepEndedByAKey:
      Delay(m, 44, 0);
      SleepSeconds(m, 5);  // a key at 60 ms ends it
      ReadKey(m);
      for (int i = 0; i < 3; ++i) Delay(m, 44, 0);
      return;
  }
}

// On the real clock every wait whose length the show gives starts where the
// one before it was due to end, so that wake-ups that come late do not add
// up: a sequence ends one wake-up's lateness after its nominal end (the
// virtual clock's). After a stall, and after a key ended a wait, the chain
// starts again from the moment the program goes on. (The clock here is the
// virtual one, standing for a real one that wakes late.)
TEST(Clock, ShowGivenWaitsAreChainedOnTheirDeadlines) {
  constexpr int64_t kLateNs = 1500000;
  struct Case {
    const char* name;
    Sequence sequence;
    int64_t extraNs;  // over the nominal end
    bool key;         // a key comes at 60 ms
  };
  const Case cases[] = {
      {"ten SLEEP 1", Sequence::Sleeps, kLateNs, false},
      {"ten delays of a tick", Sequence::Delays, kLateNs, false},
      // The stall is nominal time too; the three delays after it start
      // from the late moment the stall ended at.
      {"delays around a stall", Sequence::DelaysAroundAStall, 2 * kLateNs, false},
      // The key's moment, and the delays from the late moment it came at
      // (not from the deadline before the SLEEP, however near).
      {"a SLEEP ended by a key", Sequence::SleepEndedByAKey, 2 * kLateNs, true},
  };
  for (const Case& c : cases) {
    std::vector<ScheduledEvent> key;
    if (c.key) key.push_back({60000000, *KeyNameEvent("x")});
    Machine nominal = MakeTestMachine();
    HeadlessSetEvents(nominal.frontend->headless, key);
    RunSequence(nominal, c.sequence);
    Machine late = MakeTestMachine();
    HeadlessSetEvents(late.frontend->headless, key);
    late.frontend->headless.simulatedLateNs = kLateNs;
    RunSequence(late, c.sequence);
    EXPECT_EQ(NowNs(late), NowNs(nominal) + c.extraNs) << c.name;
  }
}

// Plays `play` twice on the headless clock, on time and waking lateNs late
// at every wait: the late run ends lateNs after the nominal one, with the
// same speaker changes at the same moments.
void ExpectTheSameSpeakerOnALateClock(const char* name, void (*play)(Machine&), int64_t lateNs) {
  auto run = [&](int64_t late) {
    Machine m = MakeTestMachine();
    HeadlessSetEvents(m.frontend->headless, {});
    m.frontend->headless.simulatedLateNs = late;
    testing::WavCapture wav;
    wav.Start(m);
    m.audio.keepHistory = true;
    play(m);
    wav.Finish(m);
    return std::make_pair(NowNs(m), m.audio.history);
  };
  auto [nominalEnd, nominal] = run(0);
  auto [lateEnd, late] = run(lateNs);
  EXPECT_EQ(lateEnd, nominalEnd + lateNs) << name;
  ASSERT_EQ(late.size(), nominal.size()) << name;
  ASSERT_GT(nominal.size(), 10u) << name;
  for (size_t i = 0; i < nominal.size(); ++i) {
    EXPECT_EQ(late[i].atNs, nominal[i].atNs) << name << ", speaker change " << i;
    EXPECT_EQ(late[i].divisor, nominal[i].divisor) << name << ", speaker change " << i;
  }
}

// Tones and notes played in the foreground are queued a moment before the
// ones before them end: on a clock that wakes late each one still begins
// exactly where the one before it ends and keeps its whole length, so the
// sequence ends one wake-up's lateness after its nominal end, with the same
// speaker changes at the same moments.
TEST(Clock, ForegroundTonesAndMusicKeepTheirTimesOnALateClock) {
  constexpr int64_t kLateNs = 1500000;
  struct Case {
    const char* name;
    void (*play)(Machine&);
  };
  const Case cases[] = {
      {"music", [](Machine& m) { MusicPlayer(m, "T200L16O3CDEFGAB>CP16MLCEGMSCEG"); }},
      {"tones", [](Machine& m) {
         for (int i = 0; i < 6; ++i) {
           PlayTone(m, 50, 0.2);
           PlayTone(m, 120, 0.2);
           PlayTone(m, 25000, 0.3);
         }
         WaitTones(m);
       }},
  };
  for (const Case& c : cases) ExpectTheSameSpeakerOnALateClock(c.name, c.play, kLateNs);
}

// Lines of tones and music one after another, with the show's other waits
// between them: on a clock that wakes late, each line's first tone or note
// still begins where the last wait was due to end (the mixer renders a
// little behind real time, so that moment is still open), so the lines do
// not drift: the whole ends one wake-up's lateness after its nominal end,
// with the same speaker changes at the same moments.
TEST(Clock, LinesOfTonesAndMusicDoNotDriftOnALateClock) {
  constexpr int64_t kLateNs = 1500000;
  static_assert(kLateNs < kAudioLatencyNs);
  struct Case {
    const char* name;
    void (*play)(Machine&);
  };
  const Case cases[] = {
      {"music lines", [](Machine& m) {
         for (int i = 0; i < 5; ++i) MusicPlayer(m, "T180L16O3CDEFGAB>C");
       }},
      {"music lines of rests and staccato", [](Machine& m) {
         for (int i = 0; i < 4; ++i) {
           MusicPlayer(m, "MST120L8O2CP16CDE");
           MusicPlayer(m, "MLT240L32O4CEGCEGP16");
         }
       }},
      {"typed lines", [](Machine& m) {
         for (int row = 1; row <= 4; ++row) TypeText(m, "tones in a row", row, 3);
       }},
      {"music between sleeps and delays", [](Machine& m) {
         for (int i = 0; i < 3; ++i) {
           SleepSeconds(m, 1);
           MusicPlayer(m, "T200L16O4CDEFG");
           Delay(m, 44, 0);
           TypeText(m, "drift", 5, 5);
           Delay(m, 7, 0);
         }
       }},
      {"beeps after delays", [](Machine& m) {
         for (int i = 0; i < 6; ++i) {
           Delay(m, 30, 0);
           Beep(m);
         }
       }},
  };
  for (const Case& c : cases) ExpectTheSameSpeakerOnALateClock(c.name, c.play, kLateNs);
}

// Where a tone or note queued now begins: after the tones queued before
// it; once they have ended, where the last wait ended, as the virtual clock
// has it; on the real clock never before the audio still open, which the
// mixer renders kAudioLatencyNs behind (a longer stall makes the tone late).
TEST(Clock, ToneStartFollowsTheQueueTheChainAndTheOpenAudio) {
  constexpr int64_t kNow = 2000000000;
  constexpr int64_t kMs = 1000000;
  struct Case {
    const char* name;
    bool realClock;
    int64_t tonesEnd;      // from now
    bool chained;
    int64_t lastDeadline;  // from now
    int64_t audioStart;    // from now
    int64_t want;          // from now
  };
  const Case cases[] = {
      {"virtual, tones queued", false, 30 * kMs, true, -1 * kMs, -kNow, 30 * kMs},
      {"virtual, tones ended", false, -1 * kMs, true, -1 * kMs, -kNow, 0},
      {"real, tones queued", true, 30 * kMs, true, -1 * kMs, -kNow, 30 * kMs},
      {"real, tones ended at the last deadline", true, -2 * kMs, true, -2 * kMs, -kNow, -2 * kMs},
      {"real, a wait ended after the tones", true, -900 * kMs, true, -3 * kMs, -kNow, -3 * kMs},
      {"real, the last deadline further back than the open audio", true, -30 * kMs, true, -30 * kMs, -kNow,
       -kAudioLatencyNs},
      {"real, a key ended the last wait", true, -5 * kMs, false, -5 * kMs, -kNow, 0},
      {"real, the audio started after the last deadline", true, -8 * kMs, true, -8 * kMs, -4 * kMs, -4 * kMs},
  };
  for (const Case& c : cases) {
    Machine m = MakeTestMachine();
    m.frontend->headless.nowNs = kNow;
    if (c.realClock) m.frontend->headless.simulatedLateNs = 1;
    m.audio.startNs = kNow + c.audioStart;
    m.clock.tonesEndNs = kNow + c.tonesEnd;
    m.clock.chained = c.chained;
    m.clock.lastDeadlineNs = kNow + c.lastDeadline;
    EXPECT_EQ(ToneStartNs(m) - kNow, c.want) << c.name;
  }
}

TEST(Clock, TonesQueueOneAfterAnother) {
  Machine m = MakeTestMachine();
  testing::WavCapture wav;
  wav.Start(m);
  PlayTone(m, 50, 0.2);  // starts at once, returns at once
  EXPECT_EQ(NowNs(m), 0);
  PlayTone(m, 120, 0.2);  // waits for the first to end
  EXPECT_EQ(NowNs(m), TicksToNs(0.2));
  PlayTone(m, 25000, 0.3);  // a silent pause
  WaitTones(m);
  EXPECT_EQ(NowNs(m), TicksToNs(0.2) * 2 + TicksToNs(0.3));
  std::vector<int16_t> s = wav.Finish(m);
  ASSERT_EQ(static_cast<int64_t>(s.size()), testing::SampleOfNs(NowNs(m)));
  auto at = [&](double ms) { return s[static_cast<size_t>(ms * 48)]; };
  // 50 Hz from 0: high for its first 10 ms, then low.
  EXPECT_GT(at(5), 15000);
  EXPECT_LT(at(10.5), -15000);
  // 120 Hz from 0.2 ticks (10.985 ms), starting high: 4.17 ms a half-cycle.
  EXPECT_GT(at(10.985 + 2), 15000);
  EXPECT_LT(at(10.985 + 6), -15000);
  EXPECT_GT(at(10.985 + 10), 15000);
  // 25000 Hz sounds as silence.
  EXPECT_LT(testing::PeakAbs(s, testing::SampleOfTicks(0.4) + 48, static_cast<int64_t>(s.size())), 50);
}

}  // namespace
}  // namespace textshow
