// Fuzz target: the export frontend and its video encoders fed a random
// sequence of frames, waits, pages and sound: the first byte picks MP4
// (H.264 and AAC) or WebM (VP9 and Opus). What is written is read back
// through FFmpeg: both streams there, every video packet decoded (the
// repeated pictures are our own bytes), one picture a frame for as long as
// the show ran; a failed or abandoned export leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "export_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using textshow::fuzz::ExportCheckFailed;

// The frames a video of the show time has at the rate: the nearest whole
// number, at least one.
int64_t FramesFor(int64_t ns, int fps) {
  int64_t n = (ns / 1'000'000'000) * fps + ((ns % 1'000'000'000) * fps + 500'000'000) / 1'000'000'000;
  return std::max<int64_t>(1, n);
}

void CheckVideo(const std::string& path, int64_t frames) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) ExportCheckFailed("the video does not open");
  if (avformat_find_stream_info(format, nullptr) < 0 || format->nb_streams != 2)
    ExportCheckFailed("the video's streams");
  int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (video < 0 || audio < 0) ExportCheckFailed("the video lacks a stream");
  const AVCodec* codec = avcodec_find_decoder(format->streams[video]->codecpar->codec_id);
  AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!decoder || avcodec_parameters_to_context(decoder, format->streams[video]->codecpar) < 0 ||
      avcodec_open2(decoder, codec, nullptr) < 0)
    ExportCheckFailed("no decoder for the video");
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  int64_t packets = 0, decoded = 0;
  auto receive = [&] {
    for (;;) {
      int r = avcodec_receive_frame(decoder, picture);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      if (r < 0) ExportCheckFailed("a video frame does not decode");
      if (picture->decode_error_flags != 0) ExportCheckFailed("a video frame decodes with errors");
      ++decoded;
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == video) {
      ++packets;
      if (avcodec_send_packet(decoder, packet) < 0) ExportCheckFailed("a video packet is refused");
      receive();
    }
    av_packet_unref(packet);
  }
  avcodec_send_packet(decoder, nullptr);
  receive();
  if (packets != frames || decoded != frames) ExportCheckFailed("the video's frames");
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace textshow;
  using namespace textshow::fuzz;
  if (size < 1) return 0;
  InputBytes in{data, size, 0};
  bool webm = in.Byte() % 2 == 1;
  const char* name = webm ? "out.webm" : "out.mp4";
  const std::string path = ExportFolder() + "/" + name;
  ExportOptions o = ReadExportOptions(in, webm ? ExportFormat::Webm : ExportFormat::Mp4, path);
  ExportState e;
  ExportRun run = DriveExport(in, e, o);
  std::vector<std::string> written;
  if (run.finished) {
    CheckVideo(path, FramesFor(run.endNs, o.fps));
    written.push_back(name);
  }
  CheckExportFolder(written);
  ClearExportFolder();
  return 0;
}
