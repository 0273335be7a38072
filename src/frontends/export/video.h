// The video encoder of export: pictures and sound of a show written as
// MP4 (H.264 and AAC) or WebM (VP9 and Opus) at a constant frame rate,
// through FFmpeg's libraries, frame by frame as the show plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace textshow {

struct VideoOptions {
  std::string path;           // the file to write (a plain file name, never a URL)
  bool webm = false;          // false: MP4 (H.264 + AAC); true: WebM (VP9 + Opus)
  int width = 0, height = 0;  // picture size in pixels (even)
  int scale = 1;              // pictures come before enlarging: (width / scale) x (height / scale)
  int fps = 60;
  std::optional<int> crf;     // the encoder's constant quality; its default without
  int sampleRate = 48000;     // of the 16-bit mono input
};

struct VideoState;  // defined in video.cpp

struct VideoEncoder {
  std::unique_ptr<VideoState> state;
  VideoEncoder();  // both out of line, where VideoState is complete
  ~VideoEncoder();
};

// Creates the file and sets up both encoders. False with a one-line error
// for bad options, a missing encoder or a file that cannot be created.
bool VideoOpen(VideoEncoder& v, const VideoOptions& o, std::string& error);

// The picture shown from showTimeNs on (RGB, 3 bytes a pixel, before
// enlarging: width / scale * height / scale; each pixel becomes a
// scale x scale block). Pictures come in time order. Frame n of the video shows
// the last picture whose time is nearest frame n's start or before it, so a
// picture lands within half a frame of its time; a picture replaced within
// the same frame is never shown. The frames in between repeat the picture
// before.
bool VideoPicture(VideoEncoder& v, const uint8_t* rgb, int64_t showTimeNs, std::string& error);

// The number of the video frame that starts nearest show time ns: pictures
// of the same frame replace each other.
int64_t VideoFrameAt(int64_t ns, int fps);

// Audio following the previous samples, from show time 0 (16-bit mono at
// the options' rate).
bool VideoAudio(VideoEncoder& v, const int16_t* samples, size_t count, std::string& error);

// Ends the file at show time endNs: the last picture lasts until then, the
// sound is cut or padded with silence to end there too (a video has at
// least one frame, and its sound lasts at least as long). Afterwards the
// encoder holds nothing; false when anything could not be written.
bool VideoClose(VideoEncoder& v, int64_t endNs, std::string& error);

}  // namespace textshow
