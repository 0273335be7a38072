// Repeated pictures in an H.264 stream without the encoder: a P picture
// whose macroblocks are all skipped shows the picture before again, exact
// to the pixel, in a few bytes. The stream must be one the skip picture
// fits: frames only, pictures in decoding order (no B pictures, picture
// order from frame_num), P slices referring to one picture, no weighted prediction,
// CAVLC. Inserted pictures take frame numbers, so the encoder's own
// pictures after them are renumbered. Streams are Annex B (start codes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textshow {

struct H264Repeat {
  bool usable = false;            // the parameter sets allow skip pictures
  uint32_t ppsId = 0;
  int log2MaxFrameNum = 4;
  uint32_t pictureMbs = 0;        // macroblocks in a picture
  bool deblockingControl = false; // slice headers carry the deblocking filter choice
  bool redundantPicCnt = false;   // slice headers carry redundant_pic_cnt
  uint32_t prevRefFrameNum = 0;   // frame_num of the last reference picture
  bool started = false;           // a first IDR picture has been seen
};

// Reads the sequence and picture parameter sets (Annex B, as an encoder's
// global header holds them); usable says whether skip pictures fit them.
H264Repeat H264RepeatSetup(const uint8_t* headers, size_t size);

// Takes one of the encoder's pictures (an Annex B access unit) into the
// numbering: out gets it with the frame_num that follows the pictures
// before (inserted ones included). False when the access unit cannot be
// read as expected; skip pictures must not be inserted after that.
bool H264RenumberPicture(H264Repeat& r, const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// An access unit that shows the picture before again (a P slice of only
// skipped macroblocks, deblocking off), numbered next. Only for a usable,
// started stream.
std::vector<uint8_t> H264RepeatPicture(H264Repeat& r);

}  // namespace textshow
