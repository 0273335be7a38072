// The video encoder: x264 and FFmpeg's aac (MP4) or libvpx's VP9 and
// FFmpeg's libopus (WebM) behind the four calls of video.h, FFmpeg's muxers
// writing the file. x264 and libvpx are driven directly, so that they are
// told which 16 x 16 blocks did not change since the picture before (x264
// skips them at once instead of searching them; libvpx's active map codes
// them as skipped without looking at them). Each new picture is converted
// to YUV 4:2:0 (BT.709, limited range) and encoded once; a frame
// that repeats the picture before is written without the encoder, as a
// few bytes that show the decoded picture again (h264_repeat.h,
// vp9_repeat.h), so still pages cost almost nothing. The encoders run
// without delay (no lookahead, no reordered frames) so that each picture's
// packet is out before its repeats follow it. The libraries are opened
// at the first video (video_libraries.h).
#include "frontends/export/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontends/export/h264_repeat.h"
#include "frontends/export/video_libraries.h"
#include "frontends/export/vp9_repeat.h"
#include "frontends/export/yuv_convert.h"
#include "frontends/export/zero_pages.h"


namespace textshow {

struct VideoState {
  VideoOptions options;
  AVFormatContext* format = nullptr;
  x264_t* x264 = nullptr;          // H.264 (MP4)
  vpx_codec_ctx_t vpx{};           // VP9 (WebM)
  bool vpxOpen = false;
  bool vp9Pictures = false;        // libvpx has had a picture (see StartVp9)
  AVRational videoTimeBase{1, 60};
  int gop = 600;
  // The 16 x 16 blocks that changed since the picture the encoder was given last.
  int blocksWide = 0, blocksHigh = 0;
  std::vector<uint8_t> changedBlocks;
  std::vector<uint8_t> activeMap;  // libvpx's copy of it for one picture
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* picture = nullptr;  // the latest picture, converted; shown by the frames still to write
  AVFrame* sound = nullptr;    // the audio frame being filled
  AVPacket* packet = nullptr;
  int soundFill = 0;           // samples in sound so far
  int bytesPerSample = 0;      // of the audio encoder's (mono) format
  std::vector<uint8_t> converted;  // resampler output, before it is cut into frames
  int64_t nextFrame = 0;       // video frames written so far
  std::vector<uint8_t> lastRgb;    // the latest picture as it came, to notice one that is the same
  bool pictureEncoded = false; // the latest picture has gone through the encoder
  int64_t framesSent = 0;      // to the video encoder
  int64_t packetsOut = 0;      // from the video encoder
  int64_t lastKeyFrame = 0;
  H264Repeat h264;
  Vp9Repeat vp9;
  std::vector<uint8_t> renumbered;
  int64_t audioSamples = 0;    // samples handed to the audio encoder (its rate)
  std::string failure;         // the first error; once set, every call repeats it
};

namespace {

// Input handed to the resampler at a time, so that its output buffer stays
// small however much audio one call brings.
constexpr size_t kAudioChunk = 4800;

// The encoders' default quality where --crf is not given: x264's own
// default rate factor, and the constant quality commonly advised for VP9
// at this size.
constexpr int kDefaultCrfH264 = 23;
constexpr int kDefaultCrfVp9 = 31;

// The smallest memory mapping looked at for zero pages (zero_pages.h).
constexpr size_t kZeroPagesAtLeast = size_t{1} << 20;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  video_lib::av_strerror(code, text, sizeof text);
  return text;
}

// Records the first failure and returns false.
bool Fail(VideoState& s, std::string message) {
  if (s.failure.empty()) s.failure = std::move(message);
  return false;
}

// The number of audio samples at the rate from show time 0 to ns.
int64_t SamplesAt(int64_t ns, int rate) {
  if (ns <= 0) return 0;
  return (ns / 1'000'000'000) * rate + ((ns % 1'000'000'000) * rate + 500'000'000) / 1'000'000'000;
}

// Whether the write side of the file has failed (a full disk, an I/O
// error), which the muxer's calls do not always report at once.
bool FileFailed(VideoState& s) {
  if (s.format && s.format->pb && s.format->pb->error < 0)
    return Fail(s, "cannot write " + s.options.path + ": " + AvError(s.format->pb->error)), true;
  return false;
}

// Notes a packet of the video encoder for the repeats that may follow it:
// H.264 pictures take the frame numbers after the inserted ones.
bool FollowVideoPacket(VideoState& s, AVPacket* p) {
  ++s.packetsOut;
  if (p->duration <= 0) p->duration = 1;
  if (p->flags & AV_PKT_FLAG_KEY) s.lastKeyFrame = p->pts;
  if (s.options.webm) {
    Vp9FollowFrame(s.vp9, p->data, static_cast<size_t>(p->size));
    return true;
  }
  if (!s.h264.usable) return true;
  if (!H264RenumberPicture(s.h264, p->data, static_cast<size_t>(p->size), s.renumbered))
    return Fail(s, "the H.264 encoder wrote a picture that cannot be renumbered");
  int r = video_lib::av_packet_make_writable(p);
  int grow = static_cast<int>(s.renumbered.size()) - p->size;
  if (r >= 0 && grow > 0) r = video_lib::av_grow_packet(p, grow);
  if (r < 0) return Fail(s, "out of memory for video: " + AvError(r));
  if (grow < 0) video_lib::av_shrink_packet(p, static_cast<int>(s.renumbered.size()));
  std::memcpy(p->data, s.renumbered.data(), s.renumbered.size());
  return true;
}

// Takes every packet the encoder has ready and hands it to the muxer.
bool WritePackets(VideoState& s, AVCodecContext* codec, AVStream* stream) {
  for (;;) {
    int r = video_lib::avcodec_receive_packet(codec, s.packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return !FileFailed(s);
    if (r < 0) return Fail(s, std::string("encoding failed: ") + AvError(r));
    video_lib::av_packet_rescale_ts(s.packet, codec->time_base, stream->time_base);
    s.packet->stream_index = stream->index;
    r = video_lib::av_interleaved_write_frame(s.format, s.packet);
    if (r < 0) return Fail(s, "cannot write " + s.options.path + ": " + AvError(r));
    if (FileFailed(s)) return false;
  }
}

// Sends a frame (or nullptr: the end) to an encoder and writes what comes out.
bool Encode(VideoState& s, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  int r = video_lib::avcodec_send_frame(codec, frame);
  if (r < 0) return Fail(s, std::string("encoding failed: ") + AvError(r));
  return WritePackets(s, codec, stream);
}

// Hands one picture that came out of the video encoder to the muxer as a
// packet (its frame numbers: pts, dts).
bool WriteVideoPacket(VideoState& s, const uint8_t* data, size_t bytes, int64_t pts, int64_t dts, bool key) {
  video_lib::av_packet_unref(s.packet);
  int r = video_lib::av_new_packet(s.packet, static_cast<int>(bytes));
  if (r < 0) return Fail(s, "out of memory for video: " + AvError(r));
  std::memcpy(s.packet->data, data, bytes);
  s.packet->pts = pts;
  s.packet->dts = dts;
  s.packet->duration = 1;
  if (key) s.packet->flags |= AV_PKT_FLAG_KEY;
  if (!FollowVideoPacket(s, s.packet)) return false;
  video_lib::av_packet_rescale_ts(s.packet, s.videoTimeBase, s.videoStream->time_base);
  s.packet->stream_index = s.videoStream->index;
  r = video_lib::av_interleaved_write_frame(s.format, s.packet);
  if (r < 0) return Fail(s, "cannot write " + s.options.path + ": " + AvError(r));
  return !FileFailed(s);
}

// Hands x264's output for one picture (its NAL units, one after the
// other) to the muxer.
bool WriteH264(VideoState& s, const x264_nal_t* nals, int count, int bytes, const x264_picture_t& out) {
  if (bytes <= 0 || count <= 0) return true;
  return WriteVideoPacket(s, nals[0].p_payload, static_cast<size_t>(bytes), out.i_pts, out.i_dts, out.b_keyframe != 0);
}

// Encodes the current picture as frame `frame` (an IDR picture when key),
// telling x264 which macroblocks are the same as in the picture before.
bool EncodeH264(VideoState& s, int64_t frame, bool key) {
  x264_picture_t in, out;
  video_lib::x264_picture_init(&in);
  in.img.i_csp = X264_CSP_I420;
  in.img.i_plane = 3;
  for (int p = 0; p < 3; ++p) {
    in.img.plane[p] = s.picture->data[p];
    in.img.i_stride[p] = s.picture->linesize[p];
  }
  in.i_pts = frame;
  in.i_type = key ? X264_TYPE_IDR : X264_TYPE_AUTO;
  // x264 frees the flags once it is done with them (no frame waits in it,
  // but nothing here counts on that).
  auto* flags = static_cast<uint8_t*>(std::malloc(s.changedBlocks.size()));
  if (!flags) return Fail(s, "out of memory for video");
  for (size_t i = 0; i < s.changedBlocks.size(); ++i) flags[i] = s.changedBlocks[i] ? 0 : X264_MBINFO_CONSTANT;
  in.prop.mb_info = flags;
  in.prop.mb_info_free = std::free;
  std::fill(s.changedBlocks.begin(), s.changedBlocks.end(), 0);
  x264_nal_t* nals = nullptr;
  int count = 0;
  int bytes = video_lib::x264_encoder_encode(s.x264, &nals, &count, &in, &out);
  if (bytes < 0) return Fail(s, "encoding failed: x264 refused a picture");
  return WriteH264(s, nals, count, bytes, out);
}

// Takes the pictures x264 still holds.
bool FlushH264(VideoState& s) {
  while (video_lib::x264_encoder_delayed_frames(s.x264) > 0) {
    x264_picture_t out;
    x264_nal_t* nals = nullptr;
    int count = 0;
    int bytes = video_lib::x264_encoder_encode(s.x264, &nals, &count, nullptr, &out);
    if (bytes < 0) return Fail(s, "encoding failed: x264 could not finish");
    if (!WriteH264(s, nals, count, bytes, out)) return false;
  }
  return true;
}

std::string VpxError(vpx_codec_ctx_t& c) {
  const char* detail = video_lib::vpx_codec_error_detail(&c);
  return std::string(video_lib::vpx_codec_error(&c)) + (detail ? std::string(" (") + detail + ")" : "");
}

// Hands every frame libvpx has ready to the muxer.
bool WriteVp9Packets(VideoState& s) {
  vpx_codec_iter_t iter = nullptr;
  while (const vpx_codec_cx_pkt_t* p = video_lib::vpx_codec_get_cx_data(&s.vpx, &iter)) {
    if (p->kind != VPX_CODEC_CX_FRAME_PKT) continue;
    if (!WriteVideoPacket(s, static_cast<const uint8_t*>(p->data.frame.buf), p->data.frame.sz, p->data.frame.pts,
                          p->data.frame.pts, (p->data.frame.flags & VPX_FRAME_IS_KEY) != 0))
      return false;
  }
  return true;
}

// Encodes the current picture as frame `frame` (a key frame when key), the
// blocks that are the same as in the picture before marked inactive: libvpx
// codes them as skipped, copied from the picture before, without a look at
// them (a key frame codes every block).
bool EncodeVp9(VideoState& s, int64_t frame, bool key) {
  if (!key) {
    for (size_t i = 0; i < s.changedBlocks.size(); ++i) s.activeMap[i] = s.changedBlocks[i] ? 1 : 0;
    vpx_active_map_t map{s.activeMap.data(), static_cast<unsigned>(s.blocksHigh), static_cast<unsigned>(s.blocksWide)};
    if (video_lib::vpx_codec_control_(&s.vpx, VP8E_SET_ACTIVEMAP, &map) != VPX_CODEC_OK)
      return Fail(s, "the VP9 encoder refused the map of changed blocks: " + VpxError(s.vpx));
  }
  std::fill(s.changedBlocks.begin(), s.changedBlocks.end(), 0);
  vpx_image_t image;
  if (!video_lib::vpx_img_wrap(&image, VPX_IMG_FMT_I420, static_cast<unsigned>(s.options.width),
                    static_cast<unsigned>(s.options.height), 1, s.picture->data[0]))
    return Fail(s, "encoding failed: libvpx took no picture");
  for (int p = 0; p < 3; ++p) {
    image.planes[p] = s.picture->data[p];
    image.stride[p] = s.picture->linesize[p];
  }
  image.cs = VPX_CS_BT_709;
  image.range = VPX_CR_STUDIO_RANGE;
  std::optional<AnonymousMappings> before;
  if (!s.vp9Pictures) before = ReadAnonymousMappings();
  if (video_lib::vpx_codec_encode(&s.vpx, &image, frame, 1, key ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_REALTIME) != VPX_CODEC_OK)
    return Fail(s, "encoding failed: " + VpxError(s.vpx));
  if (before) DropNewZeroPages(*before, kZeroPagesAtLeast);
  s.vp9Pictures = true;
  return WriteVp9Packets(s);
}

// Takes the frames libvpx still holds.
bool FlushVp9(VideoState& s) {
  if (video_lib::vpx_codec_encode(&s.vpx, nullptr, 0, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK)
    return Fail(s, "encoding failed: " + VpxError(s.vpx));
  return WriteVp9Packets(s);
}

// Whether the next frame can repeat the one before without the encoder:
// the encoder has given out every frame it was sent, and the stream so far
// tells how to show its last picture again.
bool CanRepeat(const VideoState& s) {
  if (!s.pictureEncoded || s.framesSent != s.packetsOut) return false;
  return s.options.webm ? Vp9CanRepeat(s.vp9) : s.h264.usable && s.h264.started;
}

// Writes a frame that shows the frame before again.
bool WriteRepeat(VideoState& s, int64_t frame) {
  std::vector<uint8_t> bytes = s.options.webm ? Vp9RepeatFrame(s.vp9) : H264RepeatPicture(s.h264);
  video_lib::av_packet_unref(s.packet);
  int r = video_lib::av_new_packet(s.packet, static_cast<int>(bytes.size()));
  if (r < 0) return Fail(s, "out of memory for video: " + AvError(r));
  std::memcpy(s.packet->data, bytes.data(), bytes.size());
  s.packet->pts = s.packet->dts = frame;
  s.packet->duration = 1;
  s.packet->stream_index = s.videoStream->index;
  video_lib::av_packet_rescale_ts(s.packet, s.videoTimeBase, s.videoStream->time_base);
  r = video_lib::av_interleaved_write_frame(s.format, s.packet);
  if (r < 0) return Fail(s, "cannot write " + s.options.path + ": " + AvError(r));
  return !FileFailed(s);
}

// Writes the current picture as video frames up to (not including) frame
// `until`: through the encoder the first time and every gop frames (a key
// frame, for seeking), else as repeats.
bool WriteFramesUntil(VideoState& s, int64_t until) {
  while (s.nextFrame < until) {
    int64_t frame = s.nextFrame++;
    bool key = frame - s.lastKeyFrame >= s.gop;
    if (!key && CanRepeat(s)) {
      if (!WriteRepeat(s, frame)) return false;
      continue;
    }
    s.picture->pts = frame;
    s.picture->pkt_duration = 1;
    s.picture->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (key) s.lastKeyFrame = frame;
    ++s.framesSent;
    s.pictureEncoded = true;
    if (!(s.x264 ? EncodeH264(s, frame, key) : EncodeVp9(s, frame, key))) return false;
  }
  return true;
}

// Appends count converted samples (nullptr: silence) to the audio frame,
// encoding each frame as it fills.
bool QueueSound(VideoState& s, const uint8_t* data, int64_t count) {
  int frameSize = s.sound->nb_samples;
  while (count > 0) {
    if (s.soundFill == 0) {
      int r = video_lib::av_frame_make_writable(s.sound);
      if (r < 0) return Fail(s, std::string("out of memory for audio: ") + AvError(r));
    }
    int n = static_cast<int>(std::min<int64_t>(count, frameSize - s.soundFill));
    uint8_t* to = s.sound->data[0] + static_cast<size_t>(s.soundFill) * s.bytesPerSample;
    size_t bytes = static_cast<size_t>(n) * s.bytesPerSample;
    if (data) {
      std::memcpy(to, data, bytes);
      data += bytes;
    } else {
      std::memset(to, 0, bytes);  // zero is silence in the float and signed formats used
    }
    s.soundFill += n;
    count -= n;
    if (s.soundFill == frameSize) {
      s.sound->pts = s.audioSamples;
      s.audioSamples += frameSize;
      s.soundFill = 0;
      if (!Encode(s, s.audio, s.audioStream, s.sound)) return false;
    }
  }
  return true;
}

// Runs input samples (nullptr and 0: the resampler's remainder) through the
// resampler, keeping at most `limit` samples in all for the encoder.
bool ConvertSound(VideoState& s, const int16_t* samples, int count, int64_t limit) {
  int room = video_lib::swr_get_out_samples(s.resampler, count);
  if (room < 0) return Fail(s, std::string("audio conversion failed: ") + AvError(room));
  s.converted.resize(static_cast<size_t>(room + 16) * s.bytesPerSample);
  uint8_t* out[1] = {s.converted.data()};
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
  int n = video_lib::swr_convert(s.resampler, out, room + 16, samples ? in : nullptr, count);
  if (n < 0) return Fail(s, std::string("audio conversion failed: ") + AvError(n));
  int64_t kept = std::clamp<int64_t>(limit - s.audioSamples - s.soundFill, 0, n);
  return QueueSound(s, s.converted.data(), kept);
}

const AVCodec* FindEncoder(const char* name, const char* what, std::string& error) {
  const AVCodec* c = video_lib::avcodec_find_encoder_by_name(name);
  if (!c) error = std::string("this FFmpeg build has no ") + name + " encoder (" + what + ")";
  return c;
}

// The video stream of the file, as the encoder's settings describe it.
AVStream* AddVideoStream(VideoState& s, AVCodecID codec, std::string& error) {
  AVStream* stream = video_lib::avformat_new_stream(s.format, nullptr);
  if (!stream) return error = "out of memory", nullptr;
  stream->time_base = s.videoTimeBase;
  stream->avg_frame_rate = AVRational{s.options.fps, 1};
  stream->r_frame_rate = AVRational{s.options.fps, 1};
  // The pictures as the colour conversion makes them: 4:2:0, BT.709 in
  // studio range.
  AVCodecParameters* par = stream->codecpar;
  par->codec_type = AVMEDIA_TYPE_VIDEO;
  par->codec_id = codec;
  par->width = s.options.width;
  par->height = s.options.height;
  par->format = AV_PIX_FMT_YUV420P;
  par->color_range = AVCOL_RANGE_MPEG;
  par->color_space = AVCOL_SPC_BT709;
  par->color_primaries = AVCOL_PRI_BT709;
  par->color_trc = AVCOL_TRC_BT709;
  return stream;
}

// Sets up x264 at its fastest preset (skip pictures need its stream
// shape, see below), told which macroblocks stay the same.
bool OpenH264(VideoState& s, std::string& error) {
  const VideoOptions& o = s.options;
  x264_param_t p;
  if (video_lib::x264_param_default_preset(&p, "ultrafast", nullptr) < 0) return error = "x264 has no ultrafast preset", false;
  // The fastest preset: the changed pictures are the whole cost, and its
  // files of text pages are a third larger than veryfast's at the same
  // quality. Repeats are skip pictures (h264_repeat.h): no B pictures, one
  // reference, no weighted prediction, CAVLC, and no lookahead or variable
  // frame rate, so that each picture comes out as soon as it goes in. Key
  // frames come every gop frames from WriteFramesUntil, not from scene
  // cuts (a wipe would make many).
  p.i_log_level = X264_LOG_ERROR;
  p.i_threads = 1;
  p.b_sliced_threads = 0;
  p.i_width = o.width;
  p.i_height = o.height;
  p.i_csp = X264_CSP_I420;
  p.i_fps_num = static_cast<uint32_t>(o.fps);
  p.i_fps_den = 1;
  p.i_timebase_num = 1;
  p.i_timebase_den = static_cast<uint32_t>(o.fps);
  p.b_vfr_input = 0;
  p.i_keyint_max = s.gop;
  p.i_keyint_min = 1;
  p.i_scenecut_threshold = 0;
  p.i_bframe = 0;
  p.i_frame_reference = 1;
  p.analyse.i_weighted_pred = X264_WEIGHTP_NONE;
  p.b_cabac = 0;
  p.rc.i_lookahead = 0;
  p.i_sync_lookahead = 0;
  p.rc.b_mb_tree = 0;
  // A constant rate factor, --crf's number, without lookahead or macroblock
  // tree (each picture's quantizer from its own complexity). A constant
  // quantizer was a fifth faster (the demo's tour 39 x real time against 32
  // x), its files a quarter larger (20.1 MB against 16.1 MB).
  p.rc.i_rc_method = X264_RC_CRF;
  p.rc.f_rf_constant = static_cast<float>(o.crf.value_or(kDefaultCrfH264));
  p.analyse.b_mb_info = 1;
  p.b_repeat_headers = 0;  // the parameter sets go in the file's header
  p.b_annexb = 1;
  p.vui.b_fullrange = 0;
  p.vui.i_colorprim = 1;  // BT.709
  p.vui.i_transfer = 1;
  p.vui.i_colmatrix = 1;
  s.x264 = video_lib::x264_encoder_open(&p);
  if (!s.x264) return error = "cannot start the x264 encoder", false;
  x264_nal_t* nals = nullptr;
  int count = 0;
  if (video_lib::x264_encoder_headers(s.x264, &nals, &count) < 0) return error = "x264 gave no parameter sets", false;
  // The sequence and picture parameter sets (Annex B) are the stream's
  // global header; x264's note of its version and options is left out.
  std::vector<uint8_t> headers;
  for (int i = 0; i < count; ++i)
    if (nals[i].i_type == NAL_SPS || nals[i].i_type == NAL_PPS)
      headers.insert(headers.end(), nals[i].p_payload, nals[i].p_payload + nals[i].i_payload);
  s.h264 = H264RepeatSetup(headers.data(), headers.size());
  s.videoStream = AddVideoStream(s, AV_CODEC_ID_H264, error);
  if (!s.videoStream) return false;
  AVCodecParameters* par = s.videoStream->codecpar;
  par->extradata = static_cast<uint8_t*>(video_lib::av_mallocz(headers.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!par->extradata) return error = "out of memory", false;
  std::memcpy(par->extradata, headers.data(), headers.size());
  par->extradata_size = static_cast<int>(headers.size());
  return true;
}

// Starts libvpx's VP9 encoder in its real-time mode at constant quality,
// tuned for screen content, on one thread, each picture out as soon as it
// goes in (no frames held back, no hidden alt-ref frames: the repeats of
// vp9_repeat.h need every frame shown). Only libvpx is needed for it.
bool StartVp9(VideoState& s, std::string& error) {
  const VideoOptions& o = s.options;
  vpx_codec_iface_t* iface = video_lib::vpx_codec_vp9_cx();
  vpx_codec_enc_cfg_t cfg;
  if (video_lib::vpx_codec_enc_config_default(iface, &cfg, 0) != VPX_CODEC_OK) return error = "libvpx has no VP9 encoder", false;
  cfg.g_w = static_cast<unsigned>(o.width);
  cfg.g_h = static_cast<unsigned>(o.height);
  cfg.g_timebase = vpx_rational{1, o.fps};
  cfg.g_threads = 1;
  cfg.g_pass = VPX_RC_ONE_PASS;
  cfg.g_lag_in_frames = 0;
  cfg.g_error_resilient = 0;
  cfg.rc_end_usage = VPX_Q;
  cfg.rc_min_quantizer = 0;
  cfg.rc_max_quantizer = 63;
  cfg.rc_dropframe_thresh = 0;
  // Key frames come every gop frames from WriteFramesUntil.
  cfg.kf_mode = VPX_KF_DISABLED;
  cfg.kf_min_dist = cfg.kf_max_dist = static_cast<unsigned>(s.gop);
  // libvpx clears a token buffer for the worst picture when it starts (55
  // MB at 1440 x 800), and frame buffers for uses this encoding never has
  // (alt-ref, scaled sources) with its first picture: what stays zero is
  // given back to the system after each, until it is used.
  AnonymousMappings before = ReadAnonymousMappings();
  if (video_lib::vpx_codec_enc_init_ver(&s.vpx, iface, &cfg, 0, VPX_ENCODER_ABI_VERSION) != VPX_CODEC_OK)
    return error = "cannot start the VP9 encoder: " + VpxError(s.vpx), false;
  s.vpxOpen = true;
  DropNewZeroPages(before, kZeroPagesAtLeast);
  // The fastest speed, and no loop filter: text has sharp edges that the
  // filter blurs. Measured on the demo's tour against speed 8 with the
  // filter: 27 x real time against 21 x, the file 8 % larger, the same
  // mean PSNR (46.2 dB against a lossless encoding).
  const std::pair<int, int> controls[] = {
      {VP8E_SET_CPUUSED, 9},
      {VP9E_SET_DISABLE_LOOPFILTER, 2},  // on every frame
      {VP8E_SET_CQ_LEVEL, o.crf.value_or(kDefaultCrfVp9)},
      {VP9E_SET_TUNE_CONTENT, VP9E_CONTENT_SCREEN},
      {VP8E_SET_ENABLEAUTOALTREF, 0},
      {VP9E_SET_AQ_MODE, 0},
      {VP9E_SET_TILE_COLUMNS, 0},
      {VP9E_SET_ROW_MT, 0},
      {VP9E_SET_COLOR_SPACE, VPX_CS_BT_709},
      {VP9E_SET_COLOR_RANGE, VPX_CR_STUDIO_RANGE},
  };
  for (const auto& [id, value] : controls)
    if (video_lib::vpx_codec_control_(&s.vpx, id, value) != VPX_CODEC_OK)
      return error = "the VP9 encoder refused a setting: " + VpxError(s.vpx), false;
  s.activeMap.assign(static_cast<size_t>(s.blocksWide) * static_cast<size_t>(s.blocksHigh), 1);
  return true;
}

// The WebM file's video stream, as StartVp9 set up the encoder.
bool AddVp9Stream(VideoState& s, std::string& error) {
  s.videoStream = AddVideoStream(s, AV_CODEC_ID_VP9, error);
  if (!s.videoStream) return false;
  AVCodecParameters* par = s.videoStream->codecpar;
  par->profile = FF_PROFILE_VP9_0;
  par->field_order = AV_FIELD_PROGRESSIVE;
  return true;
}

// The video's timing and the map of changed blocks that both encoders are given.
void SetUpFrames(VideoState& s) {
  const VideoOptions& o = s.options;
  s.videoTimeBase = AVRational{1, o.fps};
  s.gop = o.fps * 10;  // a key frame every 10 s: seeking stays quick, still pages stay small
  s.blocksWide = (o.width + 15) / 16;
  s.blocksHigh = (o.height + 15) / 16;
  s.changedBlocks.assign(static_cast<size_t>(s.blocksWide) * static_cast<size_t>(s.blocksHigh), 1);
}

// Sets up the video encoder and its stream: x264 for MP4; for WebM the VP9
// encoder has started already (StartVp9).
bool OpenVideoCodec(VideoState& s, std::string& error) {
  return s.options.webm ? AddVp9Stream(s, error) : OpenH264(s, error);
}

// Sets up the audio encoder (mono, at the input's rate where the codec
// takes it, else 48 kHz) and the resampler from 16-bit input to it.
bool OpenAudioCodec(VideoState& s, std::string& error) {
  const VideoOptions& o = s.options;
  const AVCodec* codec = o.webm ? FindEncoder("libopus", "Opus", error) : FindEncoder("aac", "AAC", error);
  if (!codec) return false;
  AVCodecContext* c = s.audio = video_lib::avcodec_alloc_context3(codec);
  if (!c) return error = "out of memory", false;
  c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
  int rate = 48000;
  if (codec->supported_samplerates) {
    for (const int* p = codec->supported_samplerates; *p; ++p)
      if (*p == o.sampleRate) rate = o.sampleRate;
  } else {
    rate = o.sampleRate;
  }
  c->sample_rate = rate;
  c->time_base = AVRational{1, rate};
  video_lib::av_channel_layout_default(&c->ch_layout, 1);
  c->bit_rate = o.webm ? 96000 : 128000;
  // FFmpeg's AAC encoder searches its quantizers twice over by default,
  // which took a fifth of an MP4 export; its fast search is plenty at 128
  // kbit/s for one channel.
  if (!o.webm && video_lib::av_opt_set(c->priv_data, "aac_coder", "fast", 0) < 0)
    return error = "the AAC encoder has no fast coder", false;
  c->thread_count = 1;
  if (s.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = video_lib::avcodec_open2(c, codec, nullptr);
  if (r < 0) return error = std::string("cannot start the ") + codec->name + " encoder: " + AvError(r), false;
  s.audioStream = video_lib::avformat_new_stream(s.format, nullptr);
  if (!s.audioStream) return error = "out of memory", false;
  r = video_lib::avcodec_parameters_from_context(s.audioStream->codecpar, c);
  if (r < 0) return error = "cannot set up the audio stream: " + AvError(r), false;
  s.audioStream->time_base = c->time_base;

  s.bytesPerSample = video_lib::av_get_bytes_per_sample(c->sample_fmt);
  s.sound = video_lib::av_frame_alloc();
  if (!s.sound) return error = "out of memory", false;
  s.sound->format = c->sample_fmt;
  s.sound->sample_rate = rate;
  s.sound->nb_samples = c->frame_size > 0 ? c->frame_size : 960;
  video_lib::av_channel_layout_default(&s.sound->ch_layout, 1);
  r = video_lib::av_frame_get_buffer(s.sound, 0);
  if (r < 0) return error = "out of memory for audio: " + AvError(r), false;

  AVChannelLayout mono;
  video_lib::av_channel_layout_default(&mono, 1);
  r = video_lib::swr_alloc_set_opts2(&s.resampler, &mono, c->sample_fmt, rate, &mono, AV_SAMPLE_FMT_S16, o.sampleRate, 0, nullptr);
  if (r >= 0) r = video_lib::swr_init(s.resampler);
  if (r < 0) return error = "cannot set up the audio conversion: " + AvError(r), false;
  return true;
}

// The converted picture starts black, for the frames before the first picture.
bool OpenPicture(VideoState& s, std::string& error) {
  const VideoOptions& o = s.options;
  s.picture = video_lib::av_frame_alloc();
  if (!s.picture) return error = "out of memory", false;
  s.picture->format = AV_PIX_FMT_YUV420P;
  s.picture->width = o.width;
  s.picture->height = o.height;
  s.picture->color_range = AVCOL_RANGE_MPEG;
  s.picture->colorspace = AVCOL_SPC_BT709;
  int r = video_lib::av_frame_get_buffer(s.picture, 0);
  if (r < 0) return error = "out of memory for the picture: " + AvError(r), false;
  for (int y = 0; y < o.height; ++y) std::memset(s.picture->data[0] + y * s.picture->linesize[0], 16, o.width);
  for (int p = 1; p < 3; ++p)
    for (int y = 0; y < o.height / 2; ++y) std::memset(s.picture->data[p] + y * s.picture->linesize[p], 128, o.width / 2);
  s.packet = video_lib::av_packet_alloc();
  if (!s.packet) return error = "out of memory", false;
  return true;
}

std::string CheckOptions(const VideoOptions& o) {
  if (o.path.empty()) return "no output file given";
  if (o.width <= 0 || o.height <= 0 || o.width > 16384 || o.height > 16384)
    return "picture size " + std::to_string(o.width) + " x " + std::to_string(o.height) + " is out of range";
  if (o.scale < 1 || o.width % o.scale || o.height % o.scale)
    return "picture size " + std::to_string(o.width) + " x " + std::to_string(o.height) + " is not a multiple of " +
           std::to_string(o.scale);
  if (o.width % 2 || o.height % 2)
    return "picture size " + std::to_string(o.width) + " x " + std::to_string(o.height) + " must be even both ways";
  if (o.fps < 1 || o.fps > 240) return "--fps " + std::to_string(o.fps) + " is out of range (1-240)";
  if (o.sampleRate < 8000 || o.sampleRate > 192000)
    return "audio rate " + std::to_string(o.sampleRate) + " is out of range (8000-192000)";
  int maxCrf = o.webm ? 63 : 51;
  if (o.crf && (*o.crf < 0 || *o.crf > maxCrf))
    return "--crf " + std::to_string(*o.crf) + " is out of range for " + (o.webm ? "VP9" : "H.264") + " (0-" +
           std::to_string(maxCrf) + ")";
  return "";
}

// Frees what was set up; FFmpeg's functions are called only for what they
// made (the VP9 encoder may have started before FFmpeg's libraries were
// opened, or without them).
void FreeState(VideoState& s) {
  if (s.format) {
    if (s.format->pb) video_lib::avio_closep(&s.format->pb);
    video_lib::avformat_free_context(s.format);
    s.format = nullptr;
  }
  if (s.vpxOpen) video_lib::vpx_codec_destroy(&s.vpx);
  s.vpxOpen = false;
  if (s.x264) video_lib::x264_encoder_close(s.x264);
  s.x264 = nullptr;
  if (s.audio) video_lib::avcodec_free_context(&s.audio);
  if (s.resampler) video_lib::swr_free(&s.resampler);
  if (s.picture) video_lib::av_frame_free(&s.picture);
  if (s.sound) video_lib::av_frame_free(&s.sound);
  if (s.packet) video_lib::av_packet_free(&s.packet);
}

}  // namespace

// Whole seconds apart, so that no product overflows.
int64_t VideoFrameAt(int64_t ns, int fps) {
  if (ns <= 0) return 0;
  return (ns / 1'000'000'000) * fps + ((ns % 1'000'000'000) * fps + 500'000'000) / 1'000'000'000;
}

VideoEncoder::VideoEncoder() = default;

VideoEncoder::~VideoEncoder() {
  if (state) FreeState(*state);
}

bool VideoOpen(VideoEncoder& v, const VideoOptions& o, std::string& error) {
  if (v.state) FreeState(*v.state);
  v.state.reset();
  error = CheckOptions(o);
  if (!error.empty()) return false;
  auto s = std::make_unique<VideoState>();
  s->options = o;
  SetUpFrames(*s);
  // The VP9 encoder starts before FFmpeg's libraries are loaded, so that the
  // memory it clears when it starts (see StartVp9) and gives back comes on
  // top of less: the process's peak is lower by their size.
  if (o.webm && !(OpenVpxLibrary(error) && StartVp9(*s, error))) {
    FreeState(*s);
    return false;
  }
  if (!OpenVideoLibraries(error)) {
    FreeState(*s);
    return false;
  }
  // FFmpeg's notes (encoder statistics, the second pass of the MP4 muxer)
  // would mix with export's progress line; its errors still show.
  video_lib::av_log_set_level(AV_LOG_ERROR);
  // "file:" keeps the name a file name: without it FFmpeg would take names
  // such as "pipe:1" or "http://..." as other protocols.
  std::string url = "file:" + o.path;
  int r = video_lib::avformat_alloc_output_context2(&s->format, nullptr, o.webm ? "webm" : "mp4", url.c_str());
  if (r < 0 || !s->format) {
    error = std::string("cannot set up the ") + (o.webm ? "WebM" : "MP4") + " file: " + AvError(r);
    FreeState(*s);
    return false;
  }
  if (!OpenVideoCodec(*s, error) || !OpenAudioCodec(*s, error) || !OpenPicture(*s, error)) {
    FreeState(*s);
    return false;
  }
  AVDictionary* io = nullptr;
  video_lib::av_dict_set(&io, "protocol_whitelist", "file", 0);
  r = video_lib::avio_open2(&s->format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &io);
  video_lib::av_dict_free(&io);
  if (r < 0) {
    error = "cannot create " + o.path + ": " + AvError(r);
    FreeState(*s);
    return false;
  }
  AVDictionary* mux = nullptr;
  // The index at the front, so that a browser plays the file while it loads.
  if (!o.webm) video_lib::av_dict_set(&mux, "movflags", "+faststart", 0);
  r = video_lib::avformat_write_header(s->format, &mux);
  video_lib::av_dict_free(&mux);
  if (r < 0 || FileFailed(*s)) {
    error = s->failure.empty() ? "cannot write " + o.path + ": " + AvError(r) : s->failure;
    FreeState(*s);
    return false;
  }
  v.state = std::move(s);
  return true;
}

bool VideoPicture(VideoEncoder& v, const uint8_t* rgb, int64_t showTimeNs, std::string& error) {
  if (!v.state) return error = "the video is not open", false;
  VideoState& s = *v.state;
  if (!s.failure.empty()) return error = s.failure, false;
  if (!WriteFramesUntil(s, VideoFrameAt(showTimeNs, s.options.fps))) return error = s.failure, false;
  int r = video_lib::av_frame_make_writable(s.picture);
  if (r < 0) return error = "out of memory for the picture: " + AvError(r), Fail(s, error);
  YuvPlanes planes{s.picture->data[0], s.picture->linesize[0], s.picture->data[1], s.picture->linesize[1],
                   s.picture->data[2], s.picture->linesize[2]};
  // Only what changed is converted; a picture the same as the one before
  // keeps repeating it.
  bool first = s.lastRgb.empty();
  const int scale = s.options.scale, width = s.options.width / scale, height = s.options.height / scale;
  if (RgbToYuv420Enlarged(rgb, first ? nullptr : s.lastRgb.data(), width, height, scale, planes,
                          s.changedBlocks.empty() ? nullptr : s.changedBlocks.data(), s.blocksWide))
    s.pictureEncoded = false;
  if (first) s.lastRgb.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
  return true;
}

bool VideoAudio(VideoEncoder& v, const int16_t* samples, size_t count, std::string& error) {
  if (!v.state) return error = "the video is not open", false;
  VideoState& s = *v.state;
  if (!s.failure.empty()) return error = s.failure, false;
  for (size_t done = 0; done < count; done += kAudioChunk) {
    int n = static_cast<int>(std::min(kAudioChunk, count - done));
    if (!ConvertSound(s, samples + done, n, INT64_MAX)) return error = s.failure, false;
  }
  return true;
}

bool VideoClose(VideoEncoder& v, int64_t endNs, std::string& error) {
  if (!v.state) return error = "the video is not open", false;
  VideoState& s = *v.state;
  bool ok = s.failure.empty();
  if (ok) {
    // The last picture lasts until the end; a video has at least one frame.
    ok = WriteFramesUntil(s, std::max<int64_t>(1, VideoFrameAt(endNs, s.options.fps))) &&
         (s.x264 ? FlushH264(s) : FlushVp9(s));
  }
  if (ok) {
    // The sound ends with the pictures: at endNs, or at the end of the one
    // frame every video has when endNs comes before it (an audio track
    // without a sample is left out of the file).
    int64_t soundEndNs = VideoFrameAt(endNs, s.options.fps) >= 1 ? endNs : (1'000'000'000 + s.options.fps - 1) / s.options.fps;
    int64_t end = SamplesAt(soundEndNs, s.audio->sample_rate);
    ok = ConvertSound(s, nullptr, 0, end);
    int64_t have = s.audioSamples + s.soundFill;
    if (ok && have < end) ok = QueueSound(s, nullptr, end - have);
    if (ok && s.soundFill > 0) {
      // The last frame: shorter where the encoder takes it, else padded.
      if (s.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) {
        s.sound->nb_samples = s.soundFill;
        s.sound->pts = s.audioSamples;
        s.audioSamples += s.soundFill;
        s.soundFill = 0;
        ok = Encode(s, s.audio, s.audioStream, s.sound);
      } else {
        ok = QueueSound(s, nullptr, s.sound->nb_samples - s.soundFill);
      }
    }
    ok = ok && Encode(s, s.audio, s.audioStream, nullptr);
  }
  if (ok) {
    int r = video_lib::av_write_trailer(s.format);
    if (r < 0) ok = Fail(s, "cannot write " + s.options.path + ": " + AvError(r));
    ok = ok && !FileFailed(s);
  }
  if (s.format && s.format->pb) {
    int r = video_lib::avio_closep(&s.format->pb);
    if (r < 0 && ok) ok = Fail(s, "cannot write " + s.options.path + ": " + AvError(r));
  }
  if (!ok) error = s.failure;
  FreeState(s);
  v.state.reset();
  return ok;
}

}  // namespace textshow
