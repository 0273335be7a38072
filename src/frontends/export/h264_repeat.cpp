// The skip pictures of h264_repeat.h: the parameter sets read as far as the
// fields that shape a slice header, slice headers renumbered, and the one
// slice of a repeated picture written.
#include "frontends/export/h264_repeat.h"

#include <cstdint>

#include "frontends/export/bits.h"

namespace textshow {

namespace {

constexpr int kNalSlice = 1;
constexpr int kNalIdrSlice = 5;
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;

struct NalSpan {
  const uint8_t* data;
  size_t size;
};

// Appends the NAL unit from start to end, without the zero bytes that
// belong to the next start code.
void AddNal(std::vector<NalSpan>& nals, const uint8_t* data, size_t start, size_t end) {
  while (end > start && data[end - 1] == 0) --end;
  if (end > start) nals.push_back({data + start, end - start});
}

// The NAL units of an Annex B byte stream (start codes removed).
std::vector<NalSpan> SplitAnnexB(const uint8_t* data, size_t size) {
  std::vector<NalSpan> nals;
  size_t i = 0, start = SIZE_MAX;
  while (i + 2 < size) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      if (start != SIZE_MAX) AddNal(nals, data, start, i);
      i += 3;
      start = i;
    } else {
      ++i;
    }
  }
  if (start != SIZE_MAX) AddNal(nals, data, start, size);
  return nals;
}

// The RBSP of a NAL unit: its bytes without the emulation prevention bytes.
std::vector<uint8_t> Unescape(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size);
  int zeros = 0;
  for (size_t i = 0; i < size; ++i) {
    if (zeros >= 2 && data[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = data[i] == 0 ? zeros + 1 : 0;
    out.push_back(data[i]);
  }
  return out;
}

// Appends a start code and the NAL unit of the RBSP, with emulation
// prevention bytes wherever two zero bytes precede a byte 0-3.
void AppendEscaped(std::vector<uint8_t>& out, const std::vector<uint8_t>& rbsp) {
  out.insert(out.end(), {0, 0, 0, 1});
  int zeros = 0;
  for (uint8_t b : rbsp) {
    if (zeros >= 2 && b <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
}

bool HighProfile(uint32_t profile) {
  switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139:
    case 134: case 135:
      return true;
    default:
      return false;
  }
}

// Reads an SPS into r; false where a skip picture would not fit it.
bool ReadSps(H264Repeat& r, const std::vector<uint8_t>& rbsp) {
  BitReader b{rbsp.data(), rbsp.size(), 8};
  uint32_t profile = ReadBits(b, 8);
  ReadBits(b, 16);  // constraint flags, level
  ReadUe(b);        // seq_parameter_set_id
  if (HighProfile(profile)) {
    uint32_t chroma = ReadUe(b);
    if (chroma == 3 && ReadBits(b, 1)) return false;  // separate colour planes
    ReadUe(b);
    ReadUe(b);       // bit depths
    ReadBits(b, 1);  // transform bypass
    if (ReadBits(b, 1)) return false;  // scaling matrices: not read here
  }
  // log2_max_frame_num_minus4 is 0-12; a stream that says more is not one
  // to number pictures in (and its value would overflow the shifts).
  uint32_t log2MaxFrameNumMinus4 = ReadUe(b);
  if (log2MaxFrameNumMinus4 > 12) return false;
  r.log2MaxFrameNum = static_cast<int>(log2MaxFrameNumMinus4) + 4;
  if (ReadUe(b) != 2) return false;  // picture order from frame_num only
  if (ReadUe(b) == 0) return false;  // no reference pictures at all
  ReadBits(b, 1);                    // gaps in frame_num allowed
  uint32_t widthMbs = ReadUe(b) + 1;
  uint32_t heightMbs = ReadUe(b) + 1;
  if (!ReadBits(b, 1)) return false;  // frames only
  r.pictureMbs = widthMbs * heightMbs;
  return !b.overrun;
}

// Reads a PPS into r; false where a skip picture would not fit it.
bool ReadPps(H264Repeat& r, const std::vector<uint8_t>& rbsp) {
  BitReader b{rbsp.data(), rbsp.size(), 8};
  r.ppsId = ReadUe(b);
  ReadUe(b);                           // seq_parameter_set_id
  if (ReadBits(b, 1)) return false;    // CABAC
  ReadBits(b, 1);                      // bottom field picture order
  if (ReadUe(b) != 0) return false;    // slice groups
  if (ReadUe(b) != 0) return false;    // P slices refer to the one picture before
  ReadUe(b);
  if (ReadBits(b, 1)) return false;    // weighted prediction
  ReadBits(b, 2);                      // weighted bi-prediction
  ReadSe(b);
  ReadSe(b);
  ReadSe(b);                           // initial QP, QS, chroma offset
  r.deblockingControl = ReadBits(b, 1) != 0;
  ReadBits(b, 1);                      // constrained intra prediction
  r.redundantPicCnt = ReadBits(b, 1) != 0;
  return !b.overrun;
}

uint32_t NextFrameNum(const H264Repeat& r) {
  return (r.prevRefFrameNum + 1) & ((1u << r.log2MaxFrameNum) - 1);
}

}  // namespace

H264Repeat H264RepeatSetup(const uint8_t* headers, size_t size) {
  H264Repeat r;
  int sps = 0, pps = 0;
  bool fits = true;
  for (const NalSpan& nal : SplitAnnexB(headers, size)) {
    int type = nal.data[0] & 0x1F;
    if (type == kNalSps) {
      ++sps;
      fits = ReadSps(r, Unescape(nal.data, nal.size)) && fits;
    } else if (type == kNalPps) {
      ++pps;
      fits = ReadPps(r, Unescape(nal.data, nal.size)) && fits;
    }
  }
  r.usable = fits && sps == 1 && pps == 1;
  return r;
}

bool H264RenumberPicture(H264Repeat& r, const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  out.clear();
  bool slices = false, idr = false, reference = false;
  uint32_t frameNum = 0;
  for (const NalSpan& nal : SplitAnnexB(data, size)) {
    int type = nal.data[0] & 0x1F;
    std::vector<uint8_t> rbsp = Unescape(nal.data, nal.size);
    if (type == kNalSlice || type == kNalIdrSlice) {
      if (!slices) {
        slices = true;
        idr = type == kNalIdrSlice;
        reference = (nal.data[0] & 0x60) != 0;
        frameNum = idr ? 0 : NextFrameNum(r);
      }
      BitReader b{rbsp.data(), rbsp.size(), 8};
      ReadUe(b);  // first_mb_in_slice
      ReadUe(b);  // slice_type
      ReadUe(b);  // pic_parameter_set_id
      if (b.overrun || b.position + r.log2MaxFrameNum > rbsp.size() * 8) return false;
      PutBitsAt(rbsp, b.position, frameNum, r.log2MaxFrameNum);
    }
    AppendEscaped(out, rbsp);
  }
  if (!slices) return false;
  if (idr) r.started = true;
  if (reference) r.prevRefFrameNum = frameNum;
  return r.started;
}

std::vector<uint8_t> H264RepeatPicture(H264Repeat& r) {
  uint32_t frameNum = NextFrameNum(r);
  BitWriter w;
  WriteBits(w, 0x41, 8);  // nal_ref_idc 2, a non-IDR slice
  WriteUe(w, 0);          // first_mb_in_slice
  WriteUe(w, 5);          // slice_type: P, as every slice of the picture
  WriteUe(w, r.ppsId);
  WriteBits(w, frameNum, r.log2MaxFrameNum);
  if (r.redundantPicCnt) WriteUe(w, 0);
  WriteBits(w, 1, 1);     // num_ref_idx_active_override_flag
  WriteUe(w, 0);          // one reference: the picture before
  WriteBits(w, 0, 1);     // no reference list modification
  WriteBits(w, 0, 1);     // sliding-window reference marking
  WriteSe(w, 0);          // slice_qp_delta
  if (r.deblockingControl) WriteUe(w, 1);  // deblocking off: the copy stays exact
  WriteUe(w, r.pictureMbs);                // mb_skip_run: every macroblock
  WriteBits(w, 1, 1);                      // rbsp_stop_one_bit
  std::vector<uint8_t> out;
  AppendEscaped(out, w.bytes);
  r.prevRefFrameNum = frameNum;
  return out;
}

}  // namespace textshow
