// Helpers for the sound tests: a WAV capture of a machine's audio, a WAV
// reader, and the measurements the tests make on the samples (frequency
// from zero crossings, level, sounding stretches, a single-frequency DFT).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/audio.h"
#include "console/clock.h"
#include "console/machine.h"
#include "frontends/wav_writer.h"
#include "show_runner.h"
#include "test_support.h"

namespace textshow::testing {

// A WAV file's samples after its header has been checked: RIFF/WAVE,
// PCM, mono, 48 kHz, 16 bits, and sizes that match the file.
inline std::vector<int16_t> ReadWavSamples(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  std::vector<int16_t> samples;
  EXPECT_GE(b.size(), 44u) << p;
  if (b.size() < 44) return samples;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(u16(20), 1u);      // PCM
  EXPECT_EQ(u16(22), 1u);      // mono
  EXPECT_EQ(u32(24), 48000u);  // rate
  EXPECT_EQ(u16(34), 16u);     // bits
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(u32(40), b.size() - 44);
  EXPECT_EQ(u32(4), b.size() - 8);
  for (size_t i = 44; i + 1 < b.size(); i += 2) samples.push_back(static_cast<int16_t>(u16(i)));
  return samples;
}

// The audio of a machine, captured into a WAV file in a temporary folder.
struct WavCapture {
  TempDir dir;
  WavWriter writer;
  std::filesystem::path path = dir.path / "capture.wav";

  void Start(Machine& m) {
    ASSERT_TRUE(WavOpen(writer, path.string(), kAudioRate));
    AudioStart(m, &writer);
  }
  // Renders up to now and reads the samples back.
  std::vector<int16_t> Finish(Machine& m) {
    AudioFinish(m);
    EXPECT_TRUE(WavClose(writer));
    return ReadWavSamples(path);
  }
};

inline int64_t SampleOfNs(int64_t ns) { return SampleAt(ns); }
inline int64_t SampleOfTicks(double ticks) { return SampleAt(TicksToNs(ticks)); }

inline size_t Clip(const std::vector<int16_t>& s, int64_t i) {
  return static_cast<size_t>(std::clamp<int64_t>(i, 0, static_cast<int64_t>(s.size())));
}

// The frequency in [from, to) from the first and last rising zero crossing
// (placed between samples by straight lines); 0 with fewer than two.
inline double ToneFrequency(const std::vector<int16_t>& s, int64_t from, int64_t to) {
  size_t a = Clip(s, from), b = Clip(s, to);
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      double t = static_cast<double>(i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(kAudioRate) / (last - first);
}

inline double Rms(const std::vector<int16_t>& s, int64_t from, int64_t to) {
  size_t a = Clip(s, from), b = Clip(s, to);
  if (b <= a) return 0;
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(b - a));
}

inline int PeakAbs(const std::vector<int16_t>& s, int64_t from, int64_t to) {
  int peak = 0;
  for (size_t i = Clip(s, from); i < Clip(s, to); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

// The amplitude of one frequency in [from, to) (a single DFT bin over a
// Hann window), in sample units: a sine of amplitude A gives about A.
inline double ToneAmplitude(const std::vector<int16_t>& s, int64_t from, int64_t to, double hz) {
  size_t a = Clip(s, from), b = Clip(s, to);
  double re = 0, im = 0, wsum = 0;
  size_t n = b - a;
  for (size_t i = 0; i < n; ++i) {
    double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
    double ph = 2 * M_PI * hz * static_cast<double>(i) / kAudioRate;
    re += w * s[a + i] * std::cos(ph);
    im += w * s[a + i] * std::sin(ph);
    wsum += w;
  }
  return wsum > 0 ? 2 * std::sqrt(re * re + im * im) / wsum : 0;
}

// The stretches [begin, end) where the signal is above threshold, joined
// across gaps shorter than joinGap samples (the zero crossings of a tone).
struct Stretch {
  int64_t begin = 0;
  int64_t end = 0;
  int64_t Length() const { return end - begin; }
};

inline std::vector<Stretch> SoundingStretches(const std::vector<int16_t>& s, int threshold = 4000,
                                              int64_t joinGap = 2000) {
  std::vector<Stretch> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(static_cast<int>(s[i])) <= threshold) continue;
    int64_t at = static_cast<int64_t>(i);
    if (!out.empty() && at - out.back().end < joinGap)
      out.back().end = at + 1;
    else
      out.push_back({at, at + 1});
  }
  return out;
}

// A show played headless with --wav: the run and the samples.
struct WavShow {
  ShowRun run;
  std::vector<int16_t> samples;
};

inline WavShow RunShowWithWav(const TempDir& dir, const std::string& script, std::vector<std::string> args = {}) {
  std::filesystem::path wav = dir.path / "out.wav";
  args.push_back("--wav");
  args.push_back(wav.string());
  WavShow r;
  r.run = RunShowIn(dir, script, args);
  r.samples = ReadWavSamples(wav);
  return r;
}

// The lines of a trace: virtual time in nanoseconds (to the microsecond the
// trace gives), line number and text.
struct TraceLine {
  int64_t ns = 0;
  int line = 0;
  std::string text;
};

inline std::vector<TraceLine> TraceLines(const std::string& trace) {
  std::vector<TraceLine> out;
  std::istringstream in(trace);
  for (std::string l; std::getline(in, l);) {
    TraceLine t;
    size_t a = l.find("\"t\": ") + 5, b = l.find(", \"line\": ");
    size_t c = l.find(", \"text\": \"");
    t.ns = std::llround(std::stod(l.substr(a, b - a)) * 1e6);
    t.line = std::stoi(l.substr(b + 10, c - b - 10));
    t.text = l.substr(c + 11, l.size() - c - 13);
    out.push_back(t);
  }
  return out;
}

}  // namespace textshow::testing
