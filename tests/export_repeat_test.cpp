// Repeated frames written without the encoder: which H.264 streams a skip
// picture fits (read from the parameter sets x264 really writes), and how
// the VP9 frames' headers are followed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/export/h264_repeat.h"
#include "frontends/export/vp9_repeat.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace textshow {
namespace {

// The global header (SPS and PPS) x264 writes with the given x264-params,
// or empty where this FFmpeg has no libx264.
std::vector<uint8_t> X264Headers(const std::string& params) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) return {};
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = 64;
  c->height = 48;
  c->time_base = AVRational{1, 60};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(c->priv_data, "preset", "ultrafast", 0);
  av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
  std::vector<uint8_t> headers;
  if (avcodec_open2(c, codec, nullptr) >= 0) headers.assign(c->extradata, c->extradata + c->extradata_size);
  avcodec_free_context(&c);
  return headers;
}

TEST(H264Repeat, SkipPicturesFitOnlyStreamsOfTheRightShape) {
  const std::string fits = "bframes=0:ref=1:weightp=0:cabac=0:threads=1";
  struct Case {
    const char* name;
    std::string params;
    bool usable;
  } cases[] = {
      {"the export's settings", fits, true},
      {"CABAC", fits + ":cabac=1", false},
      {"B pictures (picture order counted apart)", fits + ":bframes=2", false},
      {"weighted prediction", fits + ":weightp=2", false},
      {"two reference pictures", fits + ":ref=2", false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> headers = X264Headers(c.params);
    if (headers.empty()) GTEST_SKIP() << "this FFmpeg has no libx264";
    H264Repeat r = H264RepeatSetup(headers.data(), headers.size());
    EXPECT_EQ(r.usable, c.usable) << c.name;
    if (c.usable) {
      EXPECT_EQ(r.pictureMbs, 4u * 3u) << c.name;
    }
  }
}

// The first bytes of a VP9 frame header, profile 0.
std::vector<uint8_t> Vp9Header(bool key, bool shown, uint8_t refresh) {
  // frame_marker 2, profile 0, show_existing_frame 0, frame_type, show_frame,
  // error_resilient_mode 0, then (inter) reset_frame_context 0 and
  // refresh_frame_flags; a key frame's sync code follows instead.
  uint32_t bits = (2u << 30) | (0u << 28) | (0u << 27) | (uint32_t{!key} << 26) | (uint32_t{shown} << 25);
  if (key) {
    bits |= 0x498342u;  // its sync code
  } else if (!shown) {
    bits |= uint32_t{refresh} << 13;  // intra_only 0, reset 0, then the flags
  } else {
    bits |= uint32_t{refresh} << 14;  // reset 0, then the flags
  }
  return {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits), 0x55, 0x55};
}

TEST(Vp9Repeat, FollowsTheSlotOfTheFrameShownLast) {
  struct Step {
    std::vector<uint8_t> frame;
    bool canRepeat;
    int slot;  // shown again by the repeat (-1: none)
  };
  std::vector<uint8_t> superframe = Vp9Header(false, true, 0x01);
  superframe.insert(superframe.end(), {0xC1, 6, 6, 0xC1});  // an index of two frames of 6 bytes
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"key frame, then frames refreshing slot 0",
       {{Vp9Header(true, true, 0), true, 0}, {Vp9Header(false, true, 0x01), true, 0}}},
      {"a frame refreshing slot 2 only", {{Vp9Header(true, true, 0), true, 0}, {Vp9Header(false, true, 0x04), true, 2}}},
      {"a frame refreshing no slot",
       {{Vp9Header(true, true, 0), true, 0}, {Vp9Header(false, true, 0x00), false, -1}, {Vp9Header(false, true, 0x02), true, 1}}},
      {"a hidden frame", {{Vp9Header(true, true, 0), true, 0}, {Vp9Header(false, false, 0x01), false, -1}}},
      {"a superframe", {{Vp9Header(true, true, 0), true, 0}, {superframe, false, -1}}},
      {"not a frame", {{{0x00, 0x00, 0x00}, false, -1}}},
  };
  for (const Case& c : cases) {
    Vp9Repeat r;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      Vp9FollowFrame(r, s.frame.data(), s.frame.size());
      ASSERT_EQ(Vp9CanRepeat(r), s.canRepeat) << c.name << ", step " << i;
      if (!s.canRepeat) continue;
      std::vector<uint8_t> repeat = Vp9RepeatFrame(r);
      ASSERT_EQ(repeat.size(), 1u) << c.name;
      EXPECT_EQ(repeat[0], 0x88 | s.slot) << c.name << ", step " << i;  // marker, profile 0, show slot
    }
  }
}

}  // namespace
}  // namespace textshow
