// Digitized sound: Creative ADPCM decoding (by hand and against a decoder
// written here independently), the VOC header and block reader, the sound
// kit's results, and SBPLAY in whole shows measured from the WAV samples.
// Every VOC file is written by the helpers below.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio_support.h"
#include "console/sound_kit.h"
#include "console/soundcard.h"
#include "console/voc.h"
#include "sound/sbsound.h"

namespace textshow {
namespace {

using testing::CrLf;
using testing::MakeTestMachine;
using testing::PeakAbs;
using testing::SampleOfNs;
using testing::TempDir;
using testing::ToneFrequency;
using testing::WavShow;

constexpr int64_t kMs = 1000000;
constexpr int64_t kStart = 1248305;  // a show's first line runs after one delay unit

// --- Fixtures --------------------------------------------------------------

std::string Le16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// The low sixteen bits come first, then bits 16 to 23, so 0x012345 becomes 45 23 01. Anything
// above 24 bits is dropped, which is the room a block length has.
std::string Le24(uint32_t v) { return Le16(v & 0xFFFF) + static_cast<char>((v >> 16) & 0xFF); }

// A VOC file written block by block.
struct VocFile {
  std::string bytes;

  // A negative check asks for the matching word: for version 010Ah, the inverse FEF5h plus 1234h
  // is 11129h, cut to 1129h. Tests pass their own check to build a bad header, or their own
  // firstBlock to move where reading starts. With 20 signature bytes and three words the header is
  // 26 bytes long, hence the default.
  explicit VocFile(uint16_t version = 0x010A, int check = -1, uint16_t firstBlock = 26) {
    bytes = std::string("Creative Voice File\x1a", 20);
    bytes += Le16(firstBlock) + Le16(version);
    bytes += Le16(check >= 0 ? static_cast<uint32_t>(check) : ((~version + 0x1234u) & 0xFFFF));
  }
  // A claimed length of zero or more goes into the header in place of the body's real size, while
  // the body is still written whole. That is how the tests make blocks that run past the end of
  // the file.
  VocFile& Block(uint8_t type, const std::string& body, int64_t claimed = -1) {
    bytes += static_cast<char>(type);
    bytes += Le24(static_cast<uint32_t>(claimed >= 0 ? claimed : static_cast<int64_t>(body.size())));
    bytes += body;
    return *this;
  }
  VocFile& Sound(uint8_t tc, uint8_t pack, const std::string& data) {
    // The length covers the two format bytes as well as the data, so 100 samples give a block
    // length of 102. For the ADPCM packings the data must begin with the reference byte.
    return Block(1, std::string{static_cast<char>(tc), static_cast<char>(pack)} + data);
  }
  VocFile& More(const std::string& data) { return Block(2, data); }
  VocFile& Silence(uint16_t periodsLessOne, uint8_t tc) {
    // The word holds one less than the number of periods: 999 stands for 1000 periods, and 65535
    // for the longest silence of 65536.
    return Block(3, Le16(periodsLessOne) + static_cast<char>(tc));
  }
  VocFile& Marker(uint16_t n) { return Block(4, Le16(n)); }
  VocFile& End() {
    // The end block is a lone type byte with no length after it, so it adds one byte to the file.
    // It has to be appended as a char, since an empty string literal would add nothing.
    bytes += '\0';
    return *this;
  }
  std::span<const uint8_t> Span() const {
    // The span points into bytes, so take it after the last block is added; a later append may
    // move the string and leave the span dangling.
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  }
};

// 8-bit unsigned samples of a sine.
std::string Sine(double hz, double rate, int count, double amplitude = 100) {
  // The default amplitude of 100 gives values from 28 to 228. An amplitude above 127 would wrap
  // round in the byte instead of clipping.
  std::string s;
  for (int i = 0; i < count; ++i)
    s += static_cast<char>(static_cast<uint8_t>(std::lround(128 + amplitude * std::sin(2 * M_PI * hz * i / rate))));
  return s;
}

// The reference decoder, written from the card's description: for each
// packing the codes' places in a byte, the multipliers and when the step
// moves.
struct Packing {
  int codeBits;
  std::vector<int> shifts;  // right shift of each code, most significant first (negative: left shift)
  std::vector<int> multipliers;
  // The smallest magnitude, sign bit left out, that moves the step up one multiplier. A magnitude
  // of zero moves it down.
  int up;
};
Packing PackingOf(int pack) {
  switch (pack) {
    case 1:
      return {4, {4, 0}, {1, 2, 4, 8}, 5};
    case 2:
      // Three codes share eight bits, so the last one has just two. The shift of -1 lifts the
      // byte's two low bits into the upper part of a 3-bit code and leaves its low bit zero: 67h
      // splits into 3, 1 and 6.
      return {3, {5, 2, -1}, {1, 2, 4, 8, 10}, 3};
    default:
      return {2, {6, 4, 2, 0}, {1, 2, 4, 8, 16, 32}, 1};
  }
}

// Level and step outlive a call to Decode, so a second call without a reference byte goes on from
// where the first stopped.
struct ReferenceDecoder {
  int level = 128;
  int stepIndex = 0;
  std::vector<int> Decode(int pack, const std::string& bytes, bool reference) {
    Packing p = PackingOf(pack);
    std::vector<int> out;
    size_t i = 0;
    // The reference byte sets the level and puts the step back to the smallest multiplier. It
    // yields no sample of its own, so n bytes give (n - 1) times the codes in a byte.
    if (reference && !bytes.empty()) {
      level = static_cast<uint8_t>(bytes[0]);
      stepIndex = 0;
      i = 1;
    }
    const int mask = (1 << p.codeBits) - 1;
    for (; i < bytes.size(); ++i) {
      int b = static_cast<uint8_t>(bytes[i]);
      for (int shift : p.shifts) {
        int code = shift >= 0 ? (b >> shift) & mask : (b << -shift) & mask;
        out.push_back(Apply(p, code));
      }
    }
    return out;
  }
  // The top bit of the code is the sign, the rest the magnitude. With 4-bit codes from 128: 3 adds
  // 3 for 131; 5 adds 5 for 136 and raises the multiplier to 2; Fh takes away 7 * 2 + 1 = 15 for
  // 121 and raises it to 4; 0 adds 4 / 2 = 2 for 123 and lowers it again.
  int Apply(const Packing& p, int code) {
    bool negative = code >> (p.codeBits - 1);
    int m = code & ((1 << (p.codeBits - 1)) - 1);
    int a = p.multipliers[static_cast<size_t>(stepIndex)];
    // The half step a / 2 rounds down to 0 for multiplier 1, but for larger ones even a zero
    // magnitude moves the level.
    int delta = m * a + a / 2;
    level += negative ? -delta : delta;
    if (level < 0) level = 0;
    if (level > 255) level = 255;
    // The step moves after the level, so a code is scaled by the multiplier its predecessors left.
    // At either end of the table the index stays put, which keeps the lookup above in range.
    if (m >= p.up && stepIndex + 1 < static_cast<int>(p.multipliers.size())) ++stepIndex;
    if (m == 0 && stepIndex > 0) --stepIndex;
    return level;
  }
};

// Packs 8-bit samples as ADPCM, choosing for each the code whose decoded
// value comes closest (with the reference decoder). The first byte is the
// reference, the first sample itself.
std::string EncodeAdpcm(int pack, const std::string& samples) {
  Packing p = PackingOf(pack);
  std::string out(1, samples[0]);
  ReferenceDecoder d;
  d.level = static_cast<uint8_t>(samples[0]);
  size_t at = 1;
  const int mask = (1 << p.codeBits) - 1;
  while (at < samples.size()) {
    int byte = 0;
    for (int shift : p.shifts) {
      // Once the samples run out, the codes that fill the last byte aim at the present level. They
      // still decode to samples, so the result may be a little longer than the input.
      int target = at < samples.size() ? static_cast<uint8_t>(samples[at]) : d.level;
      ++at;
      // The starting error is larger than any possible one, so the first code tried is taken at
      // once. On a tie the lower code stays.
      int bestCode = 0, bestError = 1 << 30;
      ReferenceDecoder best = d;
      for (int code = 0; code <= mask; ++code) {
        if (shift < 0 && (code & 1)) continue;  // the third 2.6-bit code has no low bit
        // Each trial starts from a copy of the state before this code, because Apply changes both
        // level and step. The winner's state is then kept, so the encoder follows exactly what a
        // decoder will hold and errors don't pile up.
        ReferenceDecoder trial = d;
        int error = std::abs(trial.Apply(p, code) - target);
        if (error < bestError) {
          bestError = error;
          bestCode = code;
          best = trial;
        }
      }
      d = best;
      // This undoes the decoder's shift. The right shift for the third 2.6-bit code loses nothing,
      // as codes with the low bit set were passed over above.
      byte |= shift >= 0 ? bestCode << shift : bestCode >> -shift;
    }
    out += static_cast<char>(byte);
  }
  return out;
}

// A view that owns nothing: the string must outlive it. A temporary passed here lasts to the end
// of the full expression, long enough for a call that takes the span as an argument.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The cast counts on the enum having the same numbers as the packing byte of a type 1 block.
CardPacking PackingEnum(int pack) { return static_cast<CardPacking>(pack); }

// --- ADPCM -------------------------------------------------------------------

TEST(Adpcm, HandComputedSequences) {
  struct Case {
    const char* name;
    int pack;
    std::string bytes;  // the reference byte first
    std::vector<int> samples;
  };
  // The strings that hold a zero byte need an explicit length, or they would end there. In the
  // 2.6-bit case, 64h sets the level to 100 and 67h gives codes 3, 1 and 6: plus 3 is 103, plus 2
  // + 1 is 106, minus 4 + 1 is 101.
  const Case cases[] = {
      {"4-bit up and down", 1, "\x80\x35\xF0", {131, 136, 121, 123}},
      {"4-bit clamped at 255", 1, "\xFA\x77", {255, 255}},
      {"4-bit clamped at 0", 1, std::string("\x03\xFF", 2), {0, 0}},
      {"2.6-bit", 2, "\x64\x67", {103, 106, 101}},
      {"2.6-bit to its largest step", 2, std::string("\x00\x6D\x6D\x6D", 4), {3, 10, 20, 34, 62, 87, 122, 157, 182}},
      {"2-bit", 3, "\x0A\x5C", {11, 14, 8, 12}},
      {"2-bit to its largest step", 3, "\x80\x55\x55", {129, 132, 138, 150, 174, 222, 255, 255}},
  };
  for (const Case& c : cases) {
    AdpcmState s;
    std::vector<uint8_t> got = DecodeCardBytes(PackingEnum(c.pack), true, Bytes(c.bytes), s, 1000);
    EXPECT_EQ(std::vector<int>(got.begin(), got.end()), c.samples) << c.name;
  }
}

TEST(Adpcm, MatchesAnIndependentDecoderOnAnyBytes) {
  // A fixed seed makes a failure repeatable. The product wraps at 32 bits, and the top byte is
  // used because the low bits of such a generator repeat after short cycles.
  uint32_t x = 99;
  std::string bytes;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1664525 + 1013904223;
    bytes += static_cast<char>(x >> 24);
  }
  for (int pack = 1; pack <= 3; ++pack) {
    // A first transfer with its reference byte, then one that goes on from
    // where the decoder stands.
    std::string first = bytes.substr(0, 1700), second = bytes.substr(1700);
    ReferenceDecoder ref;
    std::vector<int> expected = ref.Decode(pack, first, true);
    // The second part has no reference byte, so its first byte already holds codes. Both decoders
    // must carry level and step over from the first part; a reset in either would show up in the
    // samples that follow.
    std::vector<int> more = ref.Decode(pack, second, false);
    expected.insert(expected.end(), more.begin(), more.end());
    AdpcmState s;
    std::vector<uint8_t> got = DecodeCardBytes(PackingEnum(pack), true, Bytes(first), s, 1 << 20);
    std::vector<uint8_t> got2 = DecodeCardBytes(PackingEnum(pack), false, Bytes(second), s, 1 << 20);
    got.insert(got.end(), got2.begin(), got2.end());
    EXPECT_EQ(std::vector<int>(got.begin(), got.end()), expected) << "packing " << pack;
  }
}

TEST(Adpcm, EncodedSineDecodesCloseToTheSine) {
  std::string sine = Sine(500, 11111, 2000);
  for (int pack = 1; pack <= 3; ++pack) {
    std::string packed = EncodeAdpcm(pack, sine);
    AdpcmState s;
    // The last argument caps the samples. After the first sample 1999 remain, which take 1000, 667
    // or 500 bytes and so hold 2000, 2001 or 2000 codes; the cap drops the ones that only fill the
    // last byte.
    std::vector<uint8_t> got = DecodeCardBytes(PackingEnum(pack), true, Bytes(packed), s, sine.size() - 1);
    ASSERT_EQ(got.size(), sine.size() - 1);
    double error = 0;
    for (size_t i = 0; i < got.size(); ++i) error += std::abs(got[i] - static_cast<uint8_t>(sine[i + 1]));
    // This bounds the mean error per sample, in 8-bit steps. The packings with fewer bits follow
    // the sine more coarsely and get the wider limit.
    EXPECT_LT(error / static_cast<double>(got.size()), pack == 1 ? 3 : 12) << "packing " << pack;
  }
}

// --- VOC files -----------------------------------------------------------------

TEST(Voc, HeaderVersionCheck) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  // The word must equal the inverted version plus 1234h, in 16 bits. Version 0114h gives 111Fh, so
  // that word fails beside 010Ah; version 0 gives FFFFh + 1234h, which wraps to 1233h. The short
  // header lacks one of the 26 bytes.
  const Case cases[] = {
      {"version 1.10", VocFile(0x010A).bytes, true},
      {"version 1.20", VocFile(0x0114).bytes, true},
      {"check word 1129h for 010Ah", VocFile(0x010A, 0x1129).bytes, true},
      {"wrong check word", VocFile(0x010A, 0x1128).bytes, false},
      {"check word of another version", VocFile(0x010A, 0x111F).bytes, false},
      {"version 0 with check 1233h", VocFile(0x0000, 0x1233).bytes, true},
      {"short header", VocFile().bytes.substr(0, 25), false},
  };
  for (const Case& c : cases) EXPECT_EQ(VocHeaderValid(Bytes(c.bytes)), c.valid) << c.name;
}

struct Expected {
  bool silence;
  int tc;
  // Not compared for a silence, so those rows put 0 here.
  int pack;
  uint32_t samples;
};

void ExpectTransfers(const VocSound& got, const std::vector<Expected>& want, const std::string& name) {
  // The assert leaves this helper on a wrong count, before the loop could index past the shorter
  // list. The calling test goes on with its next case.
  ASSERT_EQ(got.transfers.size(), want.size()) << name;
  int64_t duration = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    const CardTransfer& t = got.transfers[i];
    EXPECT_EQ(t.silence, want[i].silence) << name << " #" << i;
    EXPECT_EQ(t.timeConstant, want[i].tc) << name << " #" << i;
    if (!t.silence) {
      EXPECT_EQ(static_cast<int>(t.packing), want[i].pack) << name << " #" << i;
    }
    EXPECT_EQ(t.samples, want[i].samples) << name << " #" << i;
    // A sample lasts 256 minus the time constant in microseconds: 125 for a constant of 131, and
    // 256 for 0, the slowest.
    duration += static_cast<int64_t>(want[i].samples) * (256 - want[i].tc) * 1000;
  }
  EXPECT_EQ(got.durationNs, duration) << name;
}

TEST(Voc, BlocksBecomeTransfers) {
  std::string pcm(100, '\x80');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Expected> transfers;
  };
  // A type 1 block of 100 ADPCM bytes spends one on the reference, leaving 99 bytes of codes. A
  // type 2 block has no reference, so all 100 count: 198 and then 200 samples at 4 bits, even with
  // a silence between them. After an unknown packing, type 2 data is dropped until the next usable
  // type 1. A type 1 block without data gives no transfer.
  const Case cases[] = {
      {"8-bit block", VocFile().Sound(131, 0, pcm).End().bytes, {{false, 131, 0, 100}}},
      {"each ADPCM packing",
       VocFile().Sound(166, 1, pcm).Sound(166, 2, pcm).Sound(166, 3, pcm).End().bytes,
       {{false, 166, 1, 99 * 2}, {false, 166, 2, 99 * 3}, {false, 166, 3, 99 * 4}}},
      {"more samples in the format of the last type 1",
       VocFile().Sound(100, 1, pcm).Silence(9, 50).More(pcm).End().bytes,
       {{false, 100, 1, 198}, {true, 50, 0, 10}, {false, 100, 1, 200}}},
      {"silence of the word plus one periods", VocFile().Silence(0, 6).Silence(65535, 0).End().bytes,
       {{true, 6, 0, 1}, {true, 0, 0, 65536}}},
      {"markers, text, repeats and new formats are passed over",
       VocFile()
           .Marker(7)
           .Block(5, "hello\0")
           .Block(6, Le16(3))
           .Sound(131, 0, pcm)
           .Block(7, "")
           .Block(8, Le16(0xD2AA) + "\x00\x00")
           .Block(9, std::string(12, '\x01') + pcm)
           .Block(0x42, "junk")
           .End()
           .bytes,
       {{false, 131, 0, 100}}},
      {"type 2 before any type 1", VocFile().More(pcm).Sound(131, 0, pcm).End().bytes, {{false, 131, 0, 100}}},
      {"an unknown packing and what follows it", VocFile().Sound(131, 4, pcm).More(pcm).Sound(131, 0, pcm).End().bytes,
       {{false, 131, 0, 100}}},
      {"blocks after the end block", VocFile().Sound(131, 0, pcm).End().Sound(131, 0, pcm).bytes,
       {{false, 131, 0, 100}}},
      {"no end block", VocFile().Sound(131, 0, pcm).bytes, {{false, 131, 0, 100}}},
      {"an unknown block running past the end", VocFile().Sound(131, 0, "").bytes + std::string(40, '\x80'), {}},
      {"a type 1 too short for its fields", VocFile().Block(1, "\x83").Sound(131, 0, pcm).End().bytes,
       {{false, 131, 0, 100}}},
      {"a header only", VocFile().bytes, {}},
      {"first block past the end", VocFile(0x010A, -1, 60000).Sound(131, 0, pcm).bytes, {}},
      {"block header cut short", VocFile().Sound(131, 0, pcm).bytes + "\x01\x10", {{false, 131, 0, 100}}},
  };
  for (const Case& c : cases) ExpectTransfers(ReadVocBlocks(Bytes(c.bytes)), c.transfers, c.name);

  // A block that claims more than the file holds plays what is there, and
  // the sound ends with it.
  VocFile cut;
  // The claim of 10000 swallows the block written after it. Its 4 header bytes, 2 format bytes and
  // 100 samples are played as sound, which explains the extra 106.
  cut.Block(1, std::string("\x83\x00", 2) + pcm, 10000).Sound(131, 0, pcm);
  ExpectTransfers(ReadVocBlocks(cut.Span()), {{false, 131, 0, 100 + 106}}, "cut short");
  // The first block may lie anywhere, even over the header.
  VocFile early(0x010A, -1, 20);
  // Reading from offset 20 takes the header's own words for a block: type 14h with length 010A00h,
  // or 68096, far past the end of the 26 bytes. No transfer comes of it.
  ExpectTransfers(ReadVocBlocks(early.Span()), {}, "first block inside the header");
}

TEST(Voc, SoundsStopAtTheLongestTheKitPlays) {
  VocFile f;
  for (int i = 0; i < 200; ++i) f.Silence(65535, 0);  // 200 silences of 16.8 s
  f.Sound(0, 0, std::string(1000, '\x80'));
  VocSound s = ReadVocBlocks(f.Span());
  EXPECT_LE(s.durationNs, kMaxVocSoundNs);
  // One sample at time constant 0 lasts 256000 ns, so the sound must end less than one sample
  // short of the limit. Dropping the whole 16.8 s silence that crosses it would fail here.
  EXPECT_GT(s.durationNs, kMaxVocSoundNs - 256000);
  EXPECT_LT(s.transfers.size(), 80u);
}

// --- The kit -----------------------------------------------------------------

TEST(SoundKit, ResultsOfEachCall) {
  TempDir dir;
  Machine m = MakeTestMachine();
  m.files.carrierDir = dir.path.string();
  testing::WriteBytes(dir.path / "GOOD.VOC", VocFile().Sound(131, 0, std::string(800, '\x80')).End().bytes);
  testing::WriteBytes(dir.path / "BAD.VOC", VocFile(0x010A, 0x1234).End().bytes);
  std::filesystem::create_directory(dir.path / "FOLDER");

  // On success the size is that of the whole file: header, block header, format bytes, samples and
  // end block, 833 bytes in all. Failures come back as negative numbers.
  EXPECT_EQ(SoundBufferSize(m, "GOOD.VOC", kVocSoundType), 26 + 4 + 2 + 800 + 1);
  EXPECT_LT(SoundBufferSize(m, "MISSING.VOC", kVocSoundType), 0);
  EXPECT_LT(SoundBufferSize(m, "FOLDER", kVocSoundType), 0);
  EXPECT_LT(SoundBufferSize(m, "*.VOC", kVocSoundType), 0);
  EXPECT_LT(SoundBufferSize(m, "GOOD.VOC", 0x102), 0);

  SoundRecord r;
  struct Size {
    int32_t size;
    bool ok;
  };
  // The largest buffer is one byte short of 1 MB. Zero is accepted too, so a size of 0 can't serve
  // as a sign of failure.
  for (Size s : {Size{-1, false}, Size{0, true}, Size{1048575, true}, Size{1048576, false}, Size{INT32_MAX, false}}) {
    EXPECT_EQ(SoundBufferCreate(m, r, kVocSoundType, s.size) == 0, s.ok) << s.size;
    EXPECT_EQ(r.valid, s.ok) << s.size;
    EXPECT_EQ(SoundBufferDestroy(m, r) == 0, s.ok) << s.size;  // a failed record frees nothing
    EXPECT_FALSE(r.valid);
  }

  // A buffer smaller than the file, a bad header, a good file.
  ASSERT_EQ(SoundBufferCreate(m, r, kVocSoundType, 100), 0);
  EXPECT_LT(SoundBufferLoad(m, "GOOD.VOC", r), 0);
  ASSERT_EQ(SoundBufferCreate(m, r, kVocSoundType, SoundBufferSize(m, "BAD.VOC", kVocSoundType)), 0);
  EXPECT_LT(SoundBufferLoad(m, "BAD.VOC", r), 0);
  EXPECT_LT(SoundBufferPlay(m, r, 0, 1, 0), 0);  // not loaded
  ASSERT_EQ(SoundBufferCreate(m, r, kVocSoundType, SoundBufferSize(m, "GOOD.VOC", kVocSoundType)), 0);
  ASSERT_EQ(SoundBufferLoad(m, "good.voc", r), 0);
  EXPECT_LT(SoundBufferPlay(m, r, 0, 1, 0), 0);  // no card installed yet
  // The refused calls so far have not moved the machine's clock.
  EXPECT_EQ(NowNs(m), 0);
  EXPECT_EQ(SoundDeviceDetect(m), 0);
  EXPECT_LT(SoundDeviceInstall(m, 2), 0);
  EXPECT_EQ(SoundDeviceInstall(m, 1), 0);
  EXPECT_LT(SoundBufferPlay(m, r, 0, 1, 1), 0);  // the player never asks for background play
  EXPECT_EQ(SoundBufferPlay(m, r, 0, 1, 0), 0);
  EXPECT_EQ(NowNs(m), 800 * 125000);  // it returns when the sound has ended
  EXPECT_EQ(SoundBufferDestroy(m, r), 0);
  // The first destroy made the record invalid, so a second one reports failure.
  EXPECT_LT(SoundBufferDestroy(m, r), 0);

  Machine none = MakeTestMachine();
  none.soundCard = false;
  EXPECT_LT(SoundDeviceDetect(none), 0);
  EXPECT_LT(SoundDeviceInstall(none, 1), 0);
}

TEST(SoundKit, StatusOfTheCallSequence) {
  TempDir dir;
  testing::WriteBytes(dir.path / "GOOD.VOC", VocFile().Sound(131, 0, std::string(80, '\x80')).End().bytes);
  struct Case {
    const char* name;
    bool card;
    int status;  // the sign of soundStatus after SBPLAY
  };
  // A machine without a card still ends with status 0, though nothing plays and the clock stays at
  // 0. A missing file is what leaves a negative status.
  const Case cases[] = {{"GOOD.VOC", true, 0}, {"GOOD.VOC", false, 0}, {"MISSING.VOC", true, -1}};
  for (const Case& c : cases) {
    Machine m = MakeTestMachine();
    m.files.carrierDir = dir.path.string();
    m.soundCard = c.card;
    StartDigitizedSound(m);
    EXPECT_EQ(m.soundCardReady, c.card);
    EXPECT_EQ(m.soundStatus, 0);
    PlayVocFile(m, c.name);
    // Any negative status is folded to -1, so the test doesn't depend on the exact error number.
    EXPECT_EQ(m.soundStatus < 0 ? -1 : m.soundStatus, c.status) << c.name << " card " << c.card;
    // The record must be released whatever the outcome, a failed load included.
    EXPECT_FALSE(m.soundRecord.valid);
    EXPECT_TRUE(m.soundRecord.buffer.empty());
    EXPECT_EQ(NowNs(m), c.card && c.status == 0 ? 80 * 125000 : 0) << c.name;
  }
}

// --- SBPLAY in whole shows -----------------------------------------------------

WavShow RunSbplay(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files,
                  const std::vector<std::string>& lines, std::vector<std::string> args = {}) {
  for (const auto& [name, bytes] : files) testing::WriteBytes(dir.path / name, bytes);
  return testing::RunShowWithWav(dir, CrLf(lines), std::move(args));
}

TEST(SbplayCommand, PlaysEightBitSamplesAtTheFilesRate) {
  TempDir dir;
  // 1 kHz at 8000 samples a second (time constant 131) for half a second.
  WavShow r = RunSbplay(dir, {{"TONE.VOC", VocFile().Sound(131, 0, Sine(1000, 8000, 4000)).End().bytes}},
                        {"SBPLAY TONE.VOC", "SOUND 6"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  auto lines = testing::TraceLines(r.run.trace);
  ASSERT_EQ(lines.size(), 2u);
  // 4000 samples of 125 microseconds last 500 ms, and the second line may not start before they
  // have ended.
  EXPECT_NEAR(static_cast<double>(lines[1].ns), static_cast<double>(kStart + 500 * kMs), 1000);
  auto st = testing::SoundingStretches(r.samples, 4000, 200);
  ASSERT_EQ(st.size(), 1u);
  EXPECT_NEAR(static_cast<double>(st[0].begin), static_cast<double>(SampleOfNs(kStart)), 4);
  EXPECT_NEAR(static_cast<double>(st[0].end), static_cast<double>(SampleOfNs(kStart + 500 * kMs)), 4);
  EXPECT_NEAR(ToneFrequency(r.samples, st[0].begin + 100, st[0].end - 100), 1000, 0.05);
  // Samples joined by straight lines pass 1 kHz of an 8 kHz sound at
  // sinc^2(1/8) = 0.95.
  EXPECT_NEAR(testing::ToneAmplitude(r.samples, st[0].begin + 100, st[0].end - 100, 1000), 100 * 256 * 0.95,
              100 * 256 * 0.02);
}

TEST(SbplayCommand, PlaysEachAdpcmPacking) {
  // 5555 samples follow the first. They fill 2778, 1852 or 1389 bytes, and in each packing that
  // makes 5556 codes, so all three sounds last 500.04 ms.
  std::string sine = Sine(500, 11111, 5556);  // time constant 166: 90 microseconds a sample
  for (int pack = 1; pack <= 3; ++pack) {
    SCOPED_TRACE("packing " + std::to_string(pack));
    TempDir dir;
    WavShow r = RunSbplay(dir, {{"TONE.VOC", VocFile().Sound(166, static_cast<uint8_t>(pack), EncodeAdpcm(pack, sine)).End().bytes}},
                          {"SBPLAY TONE.VOC"});
    ASSERT_EQ(r.run.status, 0) << r.run.err;
    // The codes after the reference byte, 90 microseconds each.
    int64_t samples = static_cast<int64_t>((EncodeAdpcm(pack, sine).size() - 1)) * (pack + 1);
    // A byte holds 2, 3 or 4 codes for packings 1 to 3, hence pack + 1. Codes that only fill the
    // last byte are played too and count towards the length.
    EXPECT_EQ(static_cast<int64_t>(r.samples.size()), SampleOfNs(kStart + samples * 90000));
    EXPECT_NEAR(ToneFrequency(r.samples, 4800, 19200), 500, 0.5);
    // One 8-bit step is 256 in the WAV. The floor of 80 percent leaves room for what the coarser
    // packings lose.
    EXPECT_GT(testing::ToneAmplitude(r.samples, 4800, 19200, 500), 100 * 256 * 0.8);
  }
}

TEST(SbplayCommand, RateChangesAndSilences) {
  TempDir dir;
  VocFile f;
  // Each 2 kHz part has 5000 samples of 45 microseconds, 225 ms or exactly 450 cycles. The second
  // part therefore starts at the phase where the first ends, and the two measure as one unbroken
  // tone.
  f.Sound(131, 0, Sine(1000, 8000, 2000))   // 0.25 s of 1 kHz
      .Silence(999, 131)                    // 1000 periods of 125 us: 0.125 s
      .Marker(1)
      .Sound(211, 0, Sine(2000, 1e6 / 45, 5000))  // 2 kHz, 45 us a sample: 0.225 s
      .More(Sine(2000, 1e6 / 45, 5000))           // and as much again
      .End();
  WavShow r = RunSbplay(dir, {{"RATES.VOC", f.bytes}}, {"SBPLAY RATES.VOC"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  // The edges lie at 0, 250, 375 and 825 ms after the start: the first tone, the silence, then
  // twice 225 ms.
  const int64_t a = SampleOfNs(kStart), b = SampleOfNs(kStart + 250 * kMs), c = SampleOfNs(kStart + 375 * kMs),
                d = SampleOfNs(kStart + 825 * kMs);
  EXPECT_EQ(static_cast<int64_t>(r.samples.size()), d);
  EXPECT_NEAR(ToneFrequency(r.samples, a + 50, b - 50), 1000, 0.1);
  EXPECT_LT(PeakAbs(r.samples, b + 5, c - 5), 300);
  EXPECT_NEAR(ToneFrequency(r.samples, c + 50, d - 50), 2000, 0.1);
}

TEST(SbplayCommand, TwoSoundsFollowEachOther) {
  TempDir dir;
  WavShow r = RunSbplay(dir,
                        {{"ONE.VOC", VocFile().Sound(131, 0, Sine(1000, 8000, 2000)).End().bytes},
                         {"TWO.VOC", VocFile().Sound(131, 0, Sine(2000, 8000, 2000)).End().bytes}},
                        {"SBPLAY ONE.VOC", "SBPLAY TWO.VOC"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  auto lines = testing::TraceLines(r.run.trace);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(static_cast<double>(lines[1].ns), static_cast<double>(kStart + 250 * kMs), 1000);
  const int64_t a = SampleOfNs(kStart), b = SampleOfNs(kStart + 250 * kMs), c = SampleOfNs(kStart + 500 * kMs);
  // The exact length shows that no gap opens between the two sounds, as the show ends with the
  // second one.
  EXPECT_EQ(static_cast<int64_t>(r.samples.size()), c);
  EXPECT_NEAR(ToneFrequency(r.samples, a + 50, b - 50), 1000, 0.1);
  EXPECT_NEAR(ToneFrequency(r.samples, b + 50, c - 50), 2000, 0.1);
}

TEST(SbplayCommand, FailuresAreSilentAndImmediate) {
  std::string good = VocFile().Sound(131, 0, Sine(1000, 8000, 2000)).End().bytes;
  VocFile big;
  // With 26 header bytes, 6 before the samples and the end byte, the file comes to exactly 1048576
  // bytes, one more than the kit accepts.
  big.Sound(0, 0, std::string(1048576 - 26 - 6 - 1, '\x80')).End();
  struct Case {
    const char* name;
    std::string bytes;  // written as SOUND.VOC unless empty
    const char* line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"missing file", "", "SBPLAY SOUND.VOC", {}},
      {"wrong check word", VocFile(0x010A, 0x1128).Sound(131, 0, Sine(1000, 8000, 2000)).End().bytes,
       "SBPLAY SOUND.VOC", {}},
      {"1 MB file", big.bytes, "SBPLAY SOUND.VOC", {}},
      {"no sound card", good, "SBPLAY SOUND.VOC", {"--no-sound-card"}},
      {"a folder", "", "SBPLAY .", {}},
      {"empty file", std::string(), "SBPLAY EMPTY.VOC", {}},
      {"header only", VocFile().bytes, "SBPLAY SOUND.VOC", {}},
      {"truncated header", VocFile().bytes.substr(0, 20), "SBPLAY SOUND.VOC", {}},
      {"no name", "", "SBPLAY", {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Cases with no bytes leave SOUND.VOC out, which is what makes the file missing in the first
    // one. EMPTY.VOC is written for every case but named in one.
    if (!c.bytes.empty()) testing::WriteBytes(dir.path / "SOUND.VOC", c.bytes);
    testing::WriteBytes(dir.path / "EMPTY.VOC", "");
    WavShow r = testing::RunShowWithWav(dir, CrLf({c.line, "SOUND 6"}), c.args);
    ASSERT_EQ(r.run.status, 0) << c.name << ": " << r.run.err;
    auto lines = testing::TraceLines(r.run.trace);
    ASSERT_EQ(lines.size(), 2u) << c.name;
    // Equal times mean that the failed command took no time at all, not even a delay unit.
    EXPECT_EQ(lines[1].ns, lines[0].ns) << c.name;  // at once
    EXPECT_EQ(PeakAbs(r.samples, 0, static_cast<int64_t>(r.samples.size())), 0) << c.name;
  }
}

TEST(SbplayCommand, TheLargestFileTheKitTakes) {
  TempDir dir;
  VocFile f;
  f.Sound(0, 0, std::string(1048575 - 26 - 6 - 1, '\x80')).End();  // 1 MB less a byte, at 3906 Hz
  ASSERT_EQ(f.bytes.size(), 1048575u);
  testing::WriteBytes(dir.path / "BIG.VOC", f.bytes);
  // The sound runs for 1048542 samples of 256 microseconds, about 268 seconds. The check needs
  // just the trace, so this show is run without measuring a WAV.
  testing::ShowRun r = testing::RunShowIn(dir, CrLf({"SBPLAY BIG.VOC", "SOUND 6"}));
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = testing::TraceLines(r.trace);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(static_cast<double>(lines[1].ns), static_cast<double>(kStart + (1048575LL - 33) * 256000), 1000);
}

TEST(SbplayCommand, BrokenFilesPlayWhatTheyHold) {
  std::string tone = Sine(1000, 8000, 2000);
  VocFile cut;
  cut.Block(1, std::string("\x83\x00", 2) + tone, 100000);  // claims more than there is
  VocFile odd;
  // The repeat count of 50 must be ignored, as the tone is expected once. The last block is of an
  // unknown type and no end block follows, so the end of the file has to stop the reader.
  odd.Block(7, "").Block(6, Le16(50)).Sound(131, 0, tone).Block(7, "").Block(0xEE, std::string(300, 'x'));
  // Each silence is 65536 periods of 256 microseconds, about 16.8 s, so the tone begins some 33.6
  // s into the sound.
  std::string silences = VocFile().Silence(65535, 0).Silence(65535, 0).Sound(131, 0, tone).End().bytes;
  struct Case {
    const char* name;
    std::string bytes;
    int64_t durationNs;
  };
  const Case cases[] = {
      {"a length past the end", cut.bytes, 250 * kMs},
      {"repeat and unknown blocks", odd.bytes, 250 * kMs},
      {"long silences", silences, 2 * 65536 * 256000LL + 250 * kMs},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WavShow r = RunSbplay(dir, {{"SOUND.VOC", c.bytes}}, {"SBPLAY SOUND.VOC"});
    ASSERT_EQ(r.run.status, 0) << c.name << ": " << r.run.err;
    EXPECT_EQ(static_cast<int64_t>(r.samples.size()), SampleOfNs(kStart + c.durationNs)) << c.name;
    int64_t end = static_cast<int64_t>(r.samples.size());
    // In each case the tone is the last thing played, so measuring the final 250 ms works whatever
    // came before. Fifty samples at both edges are left out.
    EXPECT_NEAR(ToneFrequency(r.samples, end - SampleOfNs(250 * kMs) + 50, end - 50), 1000, 0.1) << c.name;
  }
}

TEST(SbplayCommand, EscDoesNotCutTheSoundShort) {
  TempDir dir;
  WavShow r = RunSbplay(dir, {{"TONE.VOC", VocFile().Sound(131, 0, Sine(1000, 8000, 4000)).End().bytes}},
                        {"SBPLAY TONE.VOC", "SOUND 6"}, {"--keys", "@100:Esc"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  // The line loop finds ESC after the sound and ends the show there.
  EXPECT_EQ(testing::TraceLines(r.run.trace).size(), 1u);
  // The key arrives at 100 ms, well inside the 500 ms sound. The full length proves that the sound
  // ran on, while the single trace line above shows that SOUND 6 was not reached.
  EXPECT_EQ(static_cast<int64_t>(r.samples.size()), SampleOfNs(kStart + 500 * kMs));
  auto st = testing::SoundingStretches(r.samples, 4000, 200);
  ASSERT_EQ(st.size(), 1u);
  EXPECT_NEAR(static_cast<double>(st[0].Length()), 24000, 8);
}

TEST(SbplayCommand, NamesReachTheKitInCapitals) {
  TempDir dir;
  WavShow r = RunSbplay(dir, {{"TONE.VOC", VocFile().Sound(131, 0, Sine(1000, 8000, 800)).End().bytes}},
                        {"sbplay tone.voc"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  // 800 samples last 100 ms. Had the lower-case name not been found, the command would have taken
  // no time and the WAV would be shorter.
  EXPECT_EQ(static_cast<int64_t>(r.samples.size()), SampleOfNs(kStart + 100 * kMs));
}

TEST(SbplayCommand, MixesWithBackgroundMusic) {
  TempDir dir;
  // MB plays the note in the background, so SBPLAY starts while it sounds. At T120 a half note
  // takes a second, longer than the 500 ms sound. The sine's amplitude is cut to 40 to leave room
  // for the sum.
  WavShow r = RunSbplay(dir, {{"TONE.VOC", VocFile().Sound(131, 0, Sine(1000, 8000, 4000, 40)).End().bytes}},
                        {"PLAY MB T120 L2 O2 A", "SBPLAY TONE.VOC"});
  ASSERT_EQ(r.run.status, 0) << r.run.err;
  const int64_t from = SampleOfNs(kStart + 50 * kMs), to = SampleOfNs(kStart + 450 * kMs);
  EXPECT_NEAR(testing::ToneAmplitude(r.samples, from, to, 1000), 40 * 256 * 0.95, 40 * 256 * 0.03);
  // The timer's 1193182 Hz clock divided by 2712 gives about 440 Hz. The speaker's wave is square,
  // and the fundamental of a square wave is 4 / pi times its height, here 16384.
  EXPECT_NEAR(testing::ToneAmplitude(r.samples, from, to, 1193182.0 / 2712), 16384 * 4 / M_PI, 16384 * 0.05);
}

}  // namespace
}  // namespace textshow
