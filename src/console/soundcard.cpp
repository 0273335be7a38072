// The DSP's decoders and the card's stream into the mixer.
#include "console/soundcard.h"

#include <algorithm>
#include <cmath>


namespace textshow {

namespace {

constexpr double kOutputPeriodNs = 1e9 / kAudioRate;
constexpr int kMaxSubPoints = 64;
constexpr int kCardScale = 256;  // 8-bit samples to the 16-bit range

struct AdpcmTable {
  int codeBits;
  int multipliers[6];
  int steps;      // number of multipliers
  int upWhen;     // m at or above which the step goes up
};

const AdpcmTable& TableFor(CardPacking p) {
  static const AdpcmTable k4{4, {1, 2, 4, 8}, 4, 5};
  static const AdpcmTable k26{3, {1, 2, 4, 8, 10}, 5, 3};
  static const AdpcmTable k2{2, {1, 2, 4, 8, 16, 32}, 6, 1};
  switch (p) {
    case CardPacking::Adpcm4:
      return k4;
    case CardPacking::Adpcm26:
      return k26;
    case CardPacking::Adpcm2:
    case CardPacking::Pcm8:
      break;
  }
  return k2;
}

// The code'th code of a byte, most significant bits first. The 2.6-bit
// packing's third code is the byte's low two bits shifted left by one.
int CodeOf(CardPacking p, uint8_t byte, int code) {
  switch (p) {
    case CardPacking::Adpcm4:
      return code == 0 ? byte >> 4 : byte & 15;
    case CardPacking::Adpcm26:
      if (code == 0) return byte >> 5;
      if (code == 1) return (byte >> 2) & 7;
      return (byte & 3) << 1;
    case CardPacking::Adpcm2:
      return (byte >> (6 - 2 * code)) & 3;
    case CardPacking::Pcm8:
      break;
  }
  return byte;
}

// The reader of a sound's samples as runs: one sample of data, or a whole
// silence. Returns false after the last.
bool NextRun(const CardSound& s, CardCursor& c, int& value, double& periodNs, int64_t& count) {
  while (c.transfer < s.transfers.size()) {
    const CardTransfer& t = s.transfers[c.transfer];
    // An ADPCM transfer's reference byte sets the decoder even when no
    // sample follows it in the same transfer.
    if (c.index == 0 && c.byte == 0 && t.reference && !t.silence && t.packing != CardPacking::Pcm8 &&
        t.length > 0) {
      c.adpcm = AdpcmState{s.data[t.offset], 0};
      c.byte = 1;
    }
    if (c.index >= t.samples) {
      ++c.transfer;
      c.index = 0;
      c.byte = 0;
      c.code = 0;
      continue;
    }
    periodNs = static_cast<double>(TimeConstantPeriodNs(t.timeConstant));
    if (t.silence) {
      value = 0;
      count = t.samples - c.index;
      c.index = t.samples;
      return true;
    }
    count = 1;
    const uint8_t* bytes = s.data.data() + t.offset;
    if (t.packing == CardPacking::Pcm8) {
      value = bytes[c.index] - 128;
      ++c.index;
      return true;
    }
    int codes = CodesPerByte(t.packing);
    int sample = AdpcmDecode(c.adpcm, t.packing, CodeOf(t.packing, bytes[c.byte], c.code));
    if (++c.code == codes) {
      c.code = 0;
      ++c.byte;
    }
    ++c.index;
    value = sample - 128;
    return true;
  }
  return false;
}

void Begin(const CardSound& s, CardCursor& c) {
  c.begun = true;
  c.runStartNs = 0;
  if (!NextRun(s, c, c.value, c.periodNs, c.runCount)) {
    c.ended = true;
    return;
  }
  c.haveNext = NextRun(s, c, c.nextValue, c.nextPeriodNs, c.nextCount);
}

// The card's output at t nanoseconds from the sound's start (t never goes
// back): the samples joined by straight lines, each run of equal samples
// flat up to its last period.
double CardValueAt(const CardSound& s, CardCursor& c, double t) {
  if (t < 0) return 0;
  while (!c.ended && t >= c.runStartNs + c.periodNs * static_cast<double>(c.runCount)) {
    if (!c.haveNext) {
      c.ended = true;
      break;
    }
    c.runStartNs += c.periodNs * static_cast<double>(c.runCount);
    c.value = c.nextValue;
    c.periodNs = c.nextPeriodNs;
    c.runCount = c.nextCount;
    c.haveNext = NextRun(s, c, c.nextValue, c.nextPeriodNs, c.nextCount);
  }
  if (c.ended) return 0;
  double into = t - c.runStartNs;
  double lastStart = c.periodNs * static_cast<double>(c.runCount - 1);
  if (into < lastStart) return c.value;
  double f = (into - lastStart) / c.periodNs;
  double next = c.haveNext ? c.nextValue : c.value;
  return c.value + (next - c.value) * f;
}

}  // namespace

int64_t TimeConstantPeriodNs(uint8_t timeConstant) { return (256 - static_cast<int64_t>(timeConstant)) * 1000; }

int64_t CardTransferNs(const CardTransfer& t) {
  return static_cast<int64_t>(t.samples) * TimeConstantPeriodNs(t.timeConstant);
}

int CodesPerByte(CardPacking p) {
  switch (p) {
    case CardPacking::Pcm8:
      return 1;
    case CardPacking::Adpcm4:
      return 2;
    case CardPacking::Adpcm26:
      return 3;
    case CardPacking::Adpcm2:
      return 4;
  }
  return 1;
}

uint8_t AdpcmDecode(AdpcmState& s, CardPacking p, int code) {
  const AdpcmTable& t = TableFor(p);
  int signBit = 1 << (t.codeBits - 1);
  int magnitude = code & (signBit - 1);
  int step = std::clamp(s.step, 0, t.steps - 1);
  int a = t.multipliers[step];
  int delta = magnitude * a + a / 2;
  s.sample = std::clamp((code & signBit) ? s.sample - delta : s.sample + delta, 0, 255);
  if (magnitude >= t.upWhen)
    s.step = std::min(step + 1, t.steps - 1);
  else if (magnitude == 0)
    s.step = std::max(step - 1, 0);
  else
    s.step = step;
  return static_cast<uint8_t>(s.sample);
}

std::vector<uint8_t> DecodeCardBytes(CardPacking p, bool reference, std::span<const uint8_t> bytes, AdpcmState& s,
                                     size_t maxSamples) {
  std::vector<uint8_t> out;
  if (p == CardPacking::Pcm8) {
    size_t n = std::min(bytes.size(), maxSamples);
    out.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
  }
  size_t at = 0;
  if (reference && !bytes.empty()) {
    s = AdpcmState{bytes[0], 0};
    at = 1;
  }
  int codes = CodesPerByte(p);
  out.reserve(std::min(maxSamples, (bytes.size() - at) * static_cast<size_t>(codes)));
  for (; at < bytes.size() && out.size() < maxSamples; ++at)
    for (int c = 0; c < codes && out.size() < maxSamples; ++c) out.push_back(AdpcmDecode(s, p, CodeOf(p, bytes[at], c)));
  return out;
}

void SoundCardPlay(Machine& m, int64_t atNs, std::span<const uint8_t> data,
                   const std::vector<CardTransfer>& transfers, int64_t durationNs) {
  if (!m.audio.recording || durationNs <= 0) return;
  CardSound s;
  s.startNs = atNs;
  s.durationNs = durationNs;
  s.data.assign(data.begin(), data.end());
  s.transfers = transfers;
  // Only transfers whose bytes lie inside the data are kept.
  std::erase_if(s.transfers, [&](const CardTransfer& t) {
    if (t.silence) return false;
    if (static_cast<uint64_t>(t.offset) + t.length > s.data.size()) return true;
    int codes = CodesPerByte(t.packing);
    uint64_t bytes = t.length - ((t.reference && t.packing != CardPacking::Pcm8 && t.length > 0) ? 1 : 0);
    return static_cast<uint64_t>(t.samples) > bytes * static_cast<uint64_t>(codes);
  });
  m.audio.card.push_back(std::move(s));
}

void SoundCardRender(AudioTimeline& a, int64_t from, int count, int32_t* mix) {
  for (int i = 0; i < count; ++i) {
    double tau = static_cast<double>(from + i) * kOutputPeriodNs;
    while (!a.card.empty() &&
           tau - kOutputPeriodNs / 2 >= static_cast<double>(a.card.front().startNs + a.card.front().durationNs))
      a.card.pop_front();
    if (a.card.empty()) return;
    CardSound& s = a.card.front();
    double rel = tau - static_cast<double>(s.startNs);
    if (rel + kOutputPeriodNs / 2 <= 0) continue;
    CardCursor& c = s.cursor;
    if (!c.begun) Begin(s, c);
    // Above the output rate the card's samples are averaged over the
    // output sample's span; below it they are joined by straight lines.
    int points = 1;
    if (c.periodNs > 0 && c.periodNs < kOutputPeriodNs)
      points = std::min(kMaxSubPoints, static_cast<int>(std::ceil(kOutputPeriodNs / c.periodNs)));
    double sum = 0;
    for (int k = 0; k < points; ++k) {
      double t = points == 1 ? rel : rel - kOutputPeriodNs / 2 + (k + 0.5) * kOutputPeriodNs / points;
      sum += CardValueAt(s, c, t);
    }
    mix[i] += static_cast<int32_t>(std::lround(sum / points * kCardScale));
  }
}

}  // namespace textshow
