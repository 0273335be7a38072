// The mixer: band-limited speaker edges and the card's samples summed into
// 16-bit samples at 48 kHz, rendered in blocks as machine time passes.
#include "console/audio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/clock.h"
#include "console/machine.h"
#include "console/soundcard.h"
#include "console/speaker.h"

namespace textshow {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int kPhases = 256;      // table entries per sample
constexpr double kCutoff = 0.42;  // of the sample rate: about 20 kHz
constexpr int kBlock = 1024;      // samples rendered at a time
constexpr int64_t kLiveSliceNs = 10000000;
static_assert(kBlock + 3 * kStepHalfWidth < kStepRing);
static_assert((kStepRing & (kStepRing - 1)) == 0);

// The integrated windowed sinc (Blackman window) from -H to H samples,
// rising from 0 to 1, at kPhases points a sample.
const std::vector<float>& StepTable() {
  static const std::vector<float> table = [] {
    constexpr int h = kStepHalfWidth;
    const int n = 2 * h * kPhases;
    const int sub = 8;  // integration steps per table entry
    auto kernel = [](double u) {
      double x = 2 * kCutoff * u;
      double sinc = (u == 0) ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
      double w = 0.42 + 0.5 * std::cos(M_PI * u / h) + 0.08 * std::cos(2 * M_PI * u / h);
      return 2 * kCutoff * sinc * w;
    };
    std::vector<double> sum(static_cast<size_t>(n) + 1, 0.0);
    double du = 1.0 / (kPhases * sub);
    double acc = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < sub; ++j) {
        double u0 = -h + (static_cast<double>(i) * sub + j) * du;
        acc += 0.5 * (kernel(u0) + kernel(u0 + du)) * du;
      }
      sum[static_cast<size_t>(i) + 1] = acc;
    }
    std::vector<float> t(sum.size());
    for (size_t i = 0; i < sum.size(); ++i) t[i] = static_cast<float>(sum[i] / acc);
    return t;
  }();
  return table;
}

// The band-limited step at x samples from its position, less the plain
// step (1 from x = 0 on).
float StepResidue(double x) {
  const std::vector<float>& t = StepTable();
  double at = (x + kStepHalfWidth) * kPhases;
  float b;
  if (at <= 0) {
    b = 0;
  } else if (at >= static_cast<double>(t.size() - 1)) {
    b = 1;
  } else {
    size_t i = static_cast<size_t>(at);
    float f = static_cast<float>(at - static_cast<double>(i));
    b = t[i] + (t[i + 1] - t[i]) * f;
  }
  return b - (x >= 0 ? 1.0f : 0.0f);
}

int64_t FloorSampleAt(int64_t ns) {
  return static_cast<int64_t>(static_cast<__int128>(ns) * kAudioRate / kNsPerSecond);
}

// Renders samples up to (not including) target and hands them down.
void RenderUpTo(Machine& m, int64_t target) {
  AudioTimeline& a = m.audio;
  std::array<int32_t, kBlock> mix;
  std::array<int16_t, kBlock> out;
  while (a.renderedSamples < target) {
    int64_t from = a.renderedSamples;
    int n = static_cast<int>(std::min<int64_t>(kBlock, target - from));
    SpeakerRenderEdges(a, from + n + kStepHalfWidth);
    for (int i = 0; i < n; ++i) mix[i] = static_cast<int32_t>(std::lround(TakeStep(a.steps, from + i)));
    SoundCardRender(a, from, n, mix.data());
    for (int i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
    if (a.wav) WavWrite(*a.wav, out.data(), static_cast<size_t>(n));
    FrontendPlayAudio(*m.frontend, out.data(), static_cast<size_t>(n));
    a.renderedSamples = from + n;
  }
}

}  // namespace

int64_t SampleAt(int64_t ns) {
  return static_cast<int64_t>((static_cast<__int128>(ns) * kAudioRate + kNsPerSecond / 2) / kNsPerSecond);
}

void AddStep(StepBuffer& b, int64_t whole, double fraction, float delta) {
  const int64_t latest = b.next + kStepRing - kStepHalfWidth - 2;
  if (whole > latest) {
    whole = latest;
    fraction = 0;
  }
  const int64_t mask = kStepRing - 1;
  for (int64_t k = std::max(whole - kStepHalfWidth + 1, b.next); k <= whole + kStepHalfWidth; ++k)
    b.residue[static_cast<size_t>(k & mask)] += delta * StepResidue(static_cast<double>(k - whole) - fraction);
  int64_t first = fraction > 0 ? whole + 1 : whole;  // the first sample at or after the step
  b.change[static_cast<size_t>(std::max(first, b.next) & mask)] += delta;
}

float TakeStep(StepBuffer& b, int64_t n) {
  size_t slot = static_cast<size_t>(n & (kStepRing - 1));
  b.level += b.change[slot];
  float v = b.level + b.residue[slot];
  b.change[slot] = 0;
  b.residue[slot] = 0;
  b.next = n + 1;
  return v;
}

void AudioStart(Machine& m, WavWriter* wav) {
  bool keepHistory = m.audio.keepHistory;
  m.audio = AudioTimeline{};
  m.audio.wav = wav;
  m.audio.keepHistory = keepHistory;
  m.audio.recording = wav != nullptr || FrontendPlaysAudio(*m.frontend);
  m.audio.startNs = NowNs(m);
  m.audio.renderedSamples = SampleAt(m.audio.startNs);
  m.audio.steps.next = m.audio.renderedSamples;
}

void AudioRestart(Machine& m, WavWriter* wav) {
  AudioStart(m, wav);
  int64_t now = FloorSampleAt(NowNs(m));
  m.audio.renderedSamples = now;
  m.audio.steps.next = now;
}

int64_t AudioOpenFromNs(Machine& m) {
  int64_t now = NowNs(m);
  if (!FrontendRealClock(*m.frontend)) return now;
  return std::max(now - kAudioLatencyNs, m.audio.startNs);
}

void AudioRenderTo(Machine& m, int64_t ns) {
  if (!m.audio.recording) return;
  if (FrontendRealClock(*m.frontend)) ns -= kAudioLatencyNs;
  // Edges up to the present are known; a sample is final when every edge
  // its step can reach is.
  int64_t target = FloorSampleAt(ns) - kStepHalfWidth;
  if (target > m.audio.renderedSamples) RenderUpTo(m, target);
}

void AudioFinish(Machine& m) {
  if (!m.audio.recording) return;
  RenderUpTo(m, SampleAt(NowNs(m)));
}

int64_t AudioWaitSlice(Machine& m, int64_t deadlineNs) {
  // On the virtual clock nothing plays while time passes: no slices.
  if (!m.audio.recording || !FrontendPlaysAudio(*m.frontend) || !FrontendRealClock(*m.frontend)) return deadlineNs;
  // Nothing sounds and nothing is queued to sound: no new sound can begin
  // before the show's next command, so the wait need not wake to feed the
  // device (it plays silence when its queue runs dry, and the next block
  // is put behind enough silence to keep the latency).
  const AudioTimeline& a = m.audio;
  if (a.speaker.empty() && !a.voice.sounding && a.card.empty() && a.steps.level == 0.0f) return deadlineNs;
  int64_t slice = NowNs(m) + kLiveSliceNs;
  return std::min(deadlineNs, slice);
}

}  // namespace textshow
