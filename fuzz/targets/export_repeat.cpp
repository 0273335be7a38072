// Fuzz target: the readers of encoded video that the export's repeated
// pictures rely on: the first byte picks H.264 (the input read as the
// parameter sets, then as pictures to renumber, with a repeat picture
// after each one read) or VP9 (the input cut into frames at every 0xFF
// 0xFF pair and followed frame by frame).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontends/export/h264_repeat.h"
#include "frontends/export/vp9_repeat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* body = data + 1;
  size_t n = size - 1;
  if (data[0] % 2 == 0) {
    textshow::H264Repeat r = textshow::H264RepeatSetup(body, n);
    std::vector<uint8_t> out;
    for (int i = 0; i < 3; ++i) {
      if (!textshow::H264RenumberPicture(r, body, n, out)) break;
      if (r.usable && r.started) textshow::H264RepeatPicture(r);
    }
    return 0;
  }
  textshow::Vp9Repeat r;
  size_t from = 0;
  while (from <= n) {
    size_t to = from;
    while (to + 1 < n && !(body[to] == 0xFF && body[to + 1] == 0xFF)) ++to;
    if (to + 1 >= n) to = n;
    textshow::Vp9FollowFrame(r, body + from, to - from);
    if (textshow::Vp9CanRepeat(r)) textshow::Vp9RepeatFrame(r);
    from = to + 2;
  }
  return 0;
}
