// The repeated frames of vp9_repeat.h: the start of each frame's
// uncompressed header is read as far as its refresh_frame_flags.
#include "frontends/export/vp9_repeat.h"

#include "frontends/export/bits.h"

namespace textshow {

namespace {

constexpr uint32_t kSyncCode = 0x498342;

// The slot holding the frame shown last, or -1.
int RepeatSlot(const Vp9Repeat& r) {
  if (r.lastShown < 0) return -1;
  for (int i = 0; i < 8; ++i)
    if (r.slots[i] == r.lastShown) return i;
  return -1;
}

}  // namespace

bool Vp9FollowFrame(Vp9Repeat& r, const uint8_t* data, size_t size) {
  int64_t frame = r.frames++;
  r.lastShown = -1;
  if (size == 0) return false;
  // A superframe (several frames in one packet) ends in its index, whose
  // first byte repeats its last.
  uint8_t last = data[size - 1];
  if ((last & 0xE0) == 0xC0) {
    size_t indexSize = 2 + (((last >> 3) & 3) + 1) * ((last & 7) + 1);
    if (size >= indexSize && data[size - indexSize] == last) return false;
  }
  BitReader b{data, size, 0};
  if (ReadBits(b, 2) != 2) return false;  // frame marker
  int profile = static_cast<int>(ReadBits(b, 1));
  profile |= static_cast<int>(ReadBits(b, 1)) << 1;
  if (profile == 3) ReadBits(b, 1);
  if (ReadBits(b, 1)) return false;  // itself a repeat: not one of the encoder's
  bool key = ReadBits(b, 1) == 0;
  bool shown = ReadBits(b, 1) != 0;
  bool errorResilient = ReadBits(b, 1) != 0;
  uint32_t refresh = 0xFF;
  if (!key) {
    bool intraOnly = shown ? false : ReadBits(b, 1) != 0;
    if (!errorResilient) ReadBits(b, 2);  // reset_frame_context
    if (intraOnly) {
      if (ReadBits(b, 24) != kSyncCode || profile > 0) return false;
    }
    refresh = ReadBits(b, 8);
  }
  if (b.overrun) return false;
  for (int i = 0; i < 8; ++i)
    if (refresh & (1u << i)) r.slots[i] = frame;
  r.profile = profile;
  if (!shown) return false;
  r.lastShown = frame;
  return true;
}

bool Vp9CanRepeat(const Vp9Repeat& r) {
  return RepeatSlot(r) >= 0;
}

std::vector<uint8_t> Vp9RepeatFrame(const Vp9Repeat& r) {
  BitWriter w;
  WriteBits(w, 2, 2);  // frame marker
  WriteBits(w, static_cast<uint32_t>(r.profile & 1), 1);
  WriteBits(w, static_cast<uint32_t>(r.profile >> 1), 1);
  if (r.profile == 3) WriteBits(w, 0, 1);
  WriteBits(w, 1, 1);  // show_existing_frame
  WriteBits(w, static_cast<uint32_t>(RepeatSlot(r)), 3);
  return w.bytes;
}

}  // namespace textshow
