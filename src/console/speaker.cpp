// The speaker's timer model and its square wave.
#include "console/speaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "console/clock.h"

namespace textshow {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr float kAmplitude = 16384.0f;  // -6 dBFS
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// The timer clock count at (or just after) a machine time.
int64_t TimerCountAt(int64_t ns) {
  __int128 num = static_cast<__int128>(ns) * kTimerHz;
  return static_cast<int64_t>((num + kNsPerSecond - 1) / kNsPerSecond);
}

bool BeforeLimit(int64_t timerCount, int64_t limit) {
  return static_cast<__int128>(timerCount) * kAudioRate < static_cast<__int128>(limit) * kTimerHz;
}

void Step(AudioTimeline& a, int64_t timerCount, float delta) {
  if (delta == 0) return;
  __int128 scaled = static_cast<__int128>(timerCount) * kAudioRate;
  int64_t whole = static_cast<int64_t>(scaled / kTimerHz);
  double fraction = static_cast<double>(static_cast<int64_t>(scaled % kTimerHz)) / static_cast<double>(kTimerHz);
  AddStep(a.steps, whole, fraction, delta);
}

// In the timer's square-wave mode an odd count stays high one clock longer
// than it stays low.
int64_t HighHalf(uint32_t count) { return (static_cast<int64_t>(count) + 1) / 2; }
int64_t LowHalf(uint32_t count) { return static_cast<int64_t>(count) / 2; }

void Silence(AudioTimeline& a, SpeakerVoice& v, int64_t at) {
  Step(a, at, -v.level);
  v.level = 0;
  v.sounding = false;
  v.pendingDivisor = 0;
}

void Request(AudioTimeline& a, SpeakerVoice& v, int64_t at, uint32_t count, bool restart) {
  v.requested = count;
  if (count == 0) {
    if (v.sounding) Silence(a, v, at);
    return;
  }
  if (v.sounding && !restart) {
    v.pendingDivisor = count;  // loaded when the current half-cycle ends
    return;
  }
  if (!TimerCountAudible(count)) {
    if (v.sounding) Silence(a, v, at);
    return;
  }
  // The gate opens: the output goes high and the count starts afresh.
  v.sounding = true;
  v.divisor = count;
  v.pendingDivisor = 0;
  v.high = true;
  Step(a, at, kAmplitude - v.level);
  v.level = kAmplitude;
  v.nextEdgePit = at + HighHalf(count);
}

void Edge(AudioTimeline& a, SpeakerVoice& v, int64_t at) {
  if (v.pendingDivisor != 0) {
    v.divisor = v.pendingDivisor;
    v.pendingDivisor = 0;
    if (!TimerCountAudible(v.divisor)) {
      Silence(a, v, at);
      return;
    }
  }
  v.high = !v.high;
  float level = v.high ? kAmplitude : -kAmplitude;
  Step(a, at, level - v.level);
  v.level = level;
  v.nextEdgePit = at + (v.high ? HighHalf(v.divisor) : LowHalf(v.divisor));
}

// Tells the timeline when what the ports make the speaker do changes.
void PortsChanged(Machine& m, bool restart) {
  SpeakerPorts& p = m.speakerPorts;
  uint32_t want = ((p.port61 & 3) == 3) ? p.count : 0;
  if (want == p.told && !(restart && want != 0)) return;
  p.told = want;
  SpeakerTone(m, NowNs(m), want, restart);
}

}  // namespace

uint32_t TimerCountFor(double frequency) {
  if (!(frequency > 0)) return 65536;
  double count = std::round(static_cast<double>(kTimerHz) / frequency);
  return static_cast<uint32_t>(std::clamp(count, 1.0, 65536.0));
}

double TimerCountFrequency(uint32_t count) {
  return count == 0 ? 0.0 : static_cast<double>(kTimerHz) / count;
}

bool TimerCountAudible(uint32_t count) {
  return count != 0 && static_cast<int64_t>(count) * (kAudioRate / 2) >= kTimerHz;
}

void PortWrite(Machine& m, uint16_t port, uint8_t value) {
  SpeakerPorts& p = m.speakerPorts;
  switch (port) {
    case 0x43:
      // Channel 2, and not a latch command.
      if ((value >> 6) == 2 && ((value >> 4) & 3) != 0) {
        p.control = value;
        p.highByteNext = false;
        p.controlWritten = true;
      }
      return;
    case 0x42: {
      uint32_t count = 0;
      switch ((p.control >> 4) & 3) {
        case 1:
          count = value;
          break;
        case 2:
          count = static_cast<uint32_t>(value) << 8;
          break;
        case 3:
          if (!p.highByteNext) {
            p.lowByte = value;
            p.highByteNext = true;
            return;
          }
          p.highByteNext = false;
          count = p.lowByte | (static_cast<uint32_t>(value) << 8);
          break;
        default:
          return;  // no control word yet
      }
      p.count = count == 0 ? 65536 : count;
      // After a control word the timer starts counting the new count at
      // once; otherwise it takes the count at the end of a half-cycle.
      bool restart = p.controlWritten;
      p.controlWritten = false;
      PortsChanged(m, restart);
      return;
    }
    case 0x61:
      p.port61 = value;
      PortsChanged(m, false);
      return;
    default:
      return;
  }
}

uint8_t PortRead(Machine& m, uint16_t port) {
  return port == 0x61 ? m.speakerPorts.port61 : 0;
}

void SpeakerTone(Machine& m, int64_t atNs, uint32_t count, bool restart) {
  AudioTimeline& a = m.audio;
  if (!a.recording) return;
  atNs = std::max(atNs, AudioOpenFromNs(m));
  SpeakerEvent e{atNs, std::min<uint32_t>(count, 65536), restart};
  if (a.keepHistory) a.history.push_back(e);
  auto at = std::upper_bound(a.speaker.begin(), a.speaker.end(), e,
                             [](const SpeakerEvent& x, const SpeakerEvent& y) { return x.atNs < y.atNs; });
  a.speaker.insert(at, e);
}

void SpeakerToneFor(Machine& m, int64_t& startNs, int64_t lengthNs, uint32_t count) {
  startNs = std::max(startNs, AudioOpenFromNs(m));
  SpeakerTone(m, startNs, count);
  SpeakerTone(m, startNs + lengthNs, 0);
}

void SpeakerRenderEdges(AudioTimeline& a, int64_t limit) {
  SpeakerVoice& v = a.voice;
  while (true) {
    int64_t event = a.speaker.empty() ? kNever : TimerCountAt(a.speaker.front().atNs);
    int64_t edge = v.sounding ? v.nextEdgePit : kNever;
    if (event <= edge) {
      if (event == kNever || !BeforeLimit(event, limit)) return;
      // Changes at the same moment count as one: the last says what sounds.
      uint32_t count = 0;
      bool restart = false;
      while (!a.speaker.empty() && TimerCountAt(a.speaker.front().atNs) == event) {
        count = a.speaker.front().divisor;
        restart = restart || a.speaker.front().restart;
        a.speaker.pop_front();
      }
      Request(a, v, event, count, restart);
    } else {
      if (!BeforeLimit(edge, limit)) return;
      Edge(a, v, edge);
    }
  }
}

}  // namespace textshow
