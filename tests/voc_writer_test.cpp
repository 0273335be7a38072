// The digitized sounds: the VOC header and block, the time constant, the
// 4-bit ADPCM encoder against a decoder of the test's own, the bell
// synthesizer and the sound list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "authoring/adpcm4.h"
#include "authoring/bells.h"
#include "authoring/sound_list.h"
#include "authoring/voc_writer.h"

namespace textshow {
namespace {

uint16_t Word(const std::vector<uint8_t>& f, size_t at) { return static_cast<uint16_t>(f[at] | (f[at + 1] << 8)); }

TEST(VocFile, HeaderCheckWordAndBlocks) {
  std::vector<uint8_t> data = {1, 2, 3, 250, 128};
  for (VocPacking packing : {VocPacking::Pcm8, VocPacking::Adpcm4}) {
    std::vector<uint8_t> f = VocFileBytes(165, packing, data);
    ASSERT_EQ(f.size(), 26u + 4 + 2 + data.size() + 1);
    EXPECT_EQ(std::memcmp(f.data(), "Creative Voice File\x1A", 20), 0);
    EXPECT_EQ(Word(f, 20), 26);  // the first block right after the header
    uint16_t version = Word(f, 22), check = Word(f, 24);
    EXPECT_EQ(version, 0x010A);
    EXPECT_EQ(static_cast<uint16_t>(0x1233 - check), version);  // the player's test
    EXPECT_EQ(check, static_cast<uint16_t>(~version + 0x1234));
    EXPECT_EQ(f[26], 1);  // sound data
    EXPECT_EQ(f[27] | (f[28] << 8) | (f[29] << 16), static_cast<int>(data.size() + 2));
    EXPECT_EQ(f[30], 165);
    EXPECT_EQ(f[31], static_cast<uint8_t>(packing));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), f.begin() + 32));
    EXPECT_EQ(f.back(), 0);  // the end block
  }
}

TEST(VocFile, TimeConstantsAndRates) {
  struct Case {
    int rate;
    uint8_t tc;
    int back;
  };
  const Case cases[] = {{11025, 165, 10989}, {22050, 211, 22222}, {8000, 131, 8000}, {44100, 233, 43478}, {0, 0, 3906}};
  for (const Case& c : cases) {
    EXPECT_EQ(VocTimeConstant(c.rate), c.tc) << c.rate;
    EXPECT_EQ(VocRate(c.tc), c.back) << c.rate;
  }
  EXPECT_EQ(VocTimeConstant(2000000), 255);  // kept to a byte
}

// The test's own unpacking of 4-bit ADPCM, from the rules the card follows.
std::vector<uint8_t> DecodeAdpcm4(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  if (bytes.empty()) return out;
  int s = bytes[0];
  out.push_back(static_cast<uint8_t>(s));
  static const int kMultipliers[4] = {1, 2, 4, 8};
  int step = 0;
  for (size_t i = 1; i < bytes.size(); ++i) {
    for (int code : {bytes[i] >> 4, bytes[i] & 15}) {
      int a = kMultipliers[step];
      int m = code & 7;
      int delta = m * a + a / 2;
      s += (code & 8) ? -delta : delta;
      s = s < 0 ? 0 : (s > 255 ? 255 : s);
      out.push_back(static_cast<uint8_t>(s));
      if (m >= 5 && step < 3) ++step;
      if (m == 0 && step > 0) --step;
    }
  }
  return out;
}

TEST(Adpcm4, DecodesBackCloseToTheSamples) {
  struct Case {
    const char* name;
    std::vector<uint8_t> samples;
    double rms;    // at most
    int largest;   // the largest error at most
  };
  std::vector<uint8_t> sine, quiet, square, ramp;
  for (int i = 0; i < 4001; ++i) sine.push_back(static_cast<uint8_t>(std::lround(128 + 90 * std::sin(i * 0.3))));
  for (int i = 0; i < 999; ++i) quiet.push_back(static_cast<uint8_t>(std::lround(128 + 6 * std::sin(i * 0.1))));
  for (int i = 0; i < 400; ++i) square.push_back((i / 50) % 2 ? 255 : 0);
  for (int i = 0; i < 256; ++i) ramp.push_back(static_cast<uint8_t>(i));
  const Case cases[] = {
      {"a loud sine", sine, 6.0, 30},
      {"a quiet sine", quiet, 1.0, 2},
      // A jump across the whole range takes about seven samples while the
      // step multiplier grows from 1 to 8.
      {"a square wave at the edges of the range", square, 60.0, 255},
      {"a ramp", ramp, 2.0, 8},
      {"one sample", {77}, 0.0, 0},
      // From the reference, the first code moves at most 7.
      {"two samples", {128, 140}, 4.0, 5},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> packed = EncodeAdpcm4(c.samples);
    // The reference byte, then two codes a byte; an odd tail gets a pad code.
    EXPECT_EQ(packed.size(), 1 + c.samples.size() / 2) << c.name;
    EXPECT_EQ(packed[0], c.samples[0]) << c.name;
    std::vector<uint8_t> back = DecodeAdpcm4(packed);
    ASSERT_GE(back.size(), c.samples.size()) << c.name;
    EXPECT_LE(back.size(), c.samples.size() + 1) << c.name;
    double sum = 0;
    int largest = 0;
    for (size_t i = 0; i < c.samples.size(); ++i) {
      int e = std::abs(back[i] - c.samples[i]);
      sum += e * e;
      largest = std::max(largest, e);
    }
    EXPECT_LE(std::sqrt(sum / c.samples.size()), c.rms) << c.name;
    EXPECT_LE(largest, c.largest) << c.name;
  }
  EXPECT_TRUE(EncodeAdpcm4({}).empty());
}

TEST(Adpcm4, TheSquareWaveSettlesAtBothEnds) {
  // Long flat stretches at 0 and 255 must be reached and held: the step
  // grows on large codes and the clamp keeps the sample in range.
  std::vector<uint8_t> samples;
  for (int i = 0; i < 600; ++i) samples.push_back((i / 100) % 2 ? 255 : 0);
  std::vector<uint8_t> back = DecodeAdpcm4(EncodeAdpcm4(samples));
  for (int half = 0; half < 6; ++half) {
    int at = half * 100 + 90;  // near the end of each stretch
    EXPECT_LE(std::abs(back[static_cast<size_t>(at)] - samples[static_cast<size_t>(at)]), 4) << at;
  }
}

TEST(Bells, SilenceAroundAndThePeakAtTheLevel) {
  std::vector<uint8_t> s = SynthesizeBells({{0.1, 440, 0.5}, {0.3, 660, 0.4}}, 10000, 0.5);
  ASSERT_EQ(s.size(), 7000u);  // the last note ends at 0.7 s
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(s[i], 128) << i;  // nothing before the first note
  int peak = 0;
  for (uint8_t v : s) peak = std::max(peak, std::abs(v - 128));
  EXPECT_GE(peak, 62);
  EXPECT_LE(peak, 64);  // half of full scale
  EXPECT_LE(std::abs(s.back() - 128), 1);  // released, no click at the end
  EXPECT_TRUE(SynthesizeBells({}, 10000, 0.5).empty());
  EXPECT_TRUE(SynthesizeBells({{0, 440, 1}}, 0, 0.5).empty());
  std::vector<uint8_t> silent = SynthesizeBells({{0, -5, 0.2}, {0, 440, 0.1}}, 1000, 1.0);
  EXPECT_EQ(silent.size(), 100u);
}

TEST(SoundList, ReadsSoundsAndRefusesFaults) {
  std::string error;
  auto list = ParseSoundList(
      "' comment\n\nA.VOC pcm8 11025 0.8 0:440:1 0.5:660:1.5\r\nB.VOC  adpcm4  8000  1  0:100:0.1\n", error);
  ASSERT_TRUE(list.has_value()) << error;
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].file, "A.VOC");
  EXPECT_EQ((*list)[0].packing, VocPacking::Pcm8);
  EXPECT_EQ((*list)[0].rate, 11025);
  ASSERT_EQ((*list)[0].notes.size(), 2u);
  EXPECT_DOUBLE_EQ((*list)[0].notes[1].start, 0.5);
  EXPECT_DOUBLE_EQ((*list)[0].notes[1].frequency, 660);
  EXPECT_DOUBLE_EQ((*list)[0].notes[1].length, 1.5);
  EXPECT_EQ((*list)[1].packing, VocPacking::Adpcm4);
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"no note", "A.VOC pcm8 11025 0.8\n"},
      {"bad packing", "A.VOC pcm16 11025 0.8 0:440:1\n"},
      {"rate too low", "A.VOC pcm8 100 0.8 0:440:1\n"},
      {"level zero", "A.VOC pcm8 11025 0 0:440:1\n"},
      {"note without length", "A.VOC pcm8 11025 0.8 0:440\n"},
      {"note too long", "A.VOC pcm8 11025 0.8 0:440:600\n"},
      {"not a number", "A.VOC pcm8 11025 0.8 0:la:1\n"},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(ParseSoundList(c.text, error).has_value()) << c.name;
    EXPECT_NE(error.find("line 1"), std::string::npos) << c.name << ": " << error;
  }
}

TEST(SoundList, FilesPlayAtTheRateOfTheirTimeConstant) {
  SoundSpec pcm{"A.VOC", VocPacking::Pcm8, 11025, 0.8, {{0, 440, 0.5}}};
  std::vector<uint8_t> f = SoundFileBytes(pcm);
  ASSERT_GT(f.size(), 32u);
  EXPECT_EQ(f[30], 165);
  EXPECT_EQ(f[31], 0);
  size_t samples = (f[27] | (f[28] << 8) | (f[29] << 16)) - 2;
  EXPECT_EQ(samples, static_cast<size_t>(std::ceil(0.5 * 10989)));
  SoundSpec packed = pcm;
  packed.packing = VocPacking::Adpcm4;
  std::vector<uint8_t> g = SoundFileBytes(packed);
  EXPECT_EQ(g[31], 1);
  size_t bytes = (g[27] | (g[28] << 8) | (g[29] << 16)) - 2;
  EXPECT_EQ(bytes, 1 + samples / 2);
}

}  // namespace
}  // namespace textshow
