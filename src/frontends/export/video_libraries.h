// The libraries of the video encoder (FFmpeg's util, resampling, codec
// and format libraries, libx264 and libvpx), opened when the first video is
// exported instead of when textshow starts. Linked into the program they
// would be loaded by every run: with the hundred and more libraries they
// bring, the dynamic loader alone took about 20 ms, longer than a headless
// show of a few minutes takes to play. Each function the encoder calls is
// a pointer here, of the library's own type, called as video_lib::NAME.
#pragma once

#include <string>

extern "C" {
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>
#include <x264.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

// Every function of the libraries that the encoder calls.
#define TEXTSHOW_VIDEO_CALLS(X) \
  X(av_channel_layout_default) \
  X(av_dict_free) \
  X(av_dict_set) \
  X(av_frame_alloc) \
  X(av_frame_free) \
  X(av_frame_get_buffer) \
  X(av_frame_make_writable) \
  X(av_get_bytes_per_sample) \
  X(av_log_set_level) \
  X(av_mallocz) \
  X(av_opt_set) \
  X(av_strerror) \
  X(swr_alloc_set_opts2) \
  X(swr_convert) \
  X(swr_free) \
  X(swr_get_out_samples) \
  X(swr_init) \
  X(av_grow_packet) \
  X(av_new_packet) \
  X(av_packet_alloc) \
  X(av_packet_free) \
  X(av_packet_make_writable) \
  X(av_packet_rescale_ts) \
  X(av_packet_unref) \
  X(av_shrink_packet) \
  X(avcodec_alloc_context3) \
  X(avcodec_find_encoder_by_name) \
  X(avcodec_free_context) \
  X(avcodec_open2) \
  X(avcodec_parameters_from_context) \
  X(avcodec_receive_packet) \
  X(avcodec_send_frame) \
  X(av_interleaved_write_frame) \
  X(av_write_trailer) \
  X(avformat_alloc_output_context2) \
  X(avformat_free_context) \
  X(avformat_new_stream) \
  X(avformat_write_header) \
  X(avio_closep) \
  X(avio_open2) \
  X(x264_encoder_close) \
  X(x264_encoder_delayed_frames) \
  X(x264_encoder_encode) \
  X(x264_encoder_headers) \
  X(x264_encoder_open) \
  X(x264_param_default_preset) \
  X(x264_picture_init)

// ... and of libvpx, which can be opened before the others (see
// OpenVpxLibrary).
#define TEXTSHOW_VPX_CALLS(X) \
  X(vpx_codec_control_) \
  X(vpx_codec_destroy) \
  X(vpx_codec_enc_config_default) \
  X(vpx_codec_enc_init_ver) \
  X(vpx_codec_encode) \
  X(vpx_codec_error) \
  X(vpx_codec_error_detail) \
  X(vpx_codec_get_cx_data) \
  X(vpx_codec_vp9_cx) \
  X(vpx_img_wrap)

namespace textshow {

namespace video_lib {
#define TEXTSHOW_VIDEO_CALL_POINTER(name) extern decltype(&::name) name;
TEXTSHOW_VIDEO_CALLS(TEXTSHOW_VIDEO_CALL_POINTER)
TEXTSHOW_VPX_CALLS(TEXTSHOW_VIDEO_CALL_POINTER)
#undef TEXTSHOW_VIDEO_CALL_POINTER
}  // namespace video_lib

// Opens the libraries (once; later calls only say how the first went) and
// sets every pointer of video_lib. False with the reason when a library or
// one of its functions is missing: then no video can be written, and
// nothing else is affected.
bool OpenVideoLibraries(std::string& error);

// Opens libvpx alone (once) and sets its pointers: the VP9 encoder starts
// before FFmpeg's libraries and all they bring are loaded, which keeps the
// memory it clears when it starts from adding to theirs (video.cpp).
bool OpenVpxLibrary(std::string& error);

}  // namespace textshow
