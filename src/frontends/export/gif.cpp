// Animated GIF through giflib.
#include "frontends/export/gif.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace textshow {

namespace {

// GIF delays are 16-bit: a longer still is written as more frames.
constexpr int64_t kLongestDelayCs = 65535;

std::string GifError(const char* what, int code) {
  const char* text = GifErrorString(code);
  return std::string(what) + ": " + (text ? text : "giflib error");
}

bool PutControl(GifWriter& g, int64_t delayCs, std::string& error) {
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  gcb.DelayTime = static_cast<int>(delayCs);
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType bytes[4];
  size_t n = EGifGCBToExtension(&gcb, bytes);
  if (EGifPutExtension(g.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), bytes) != GIF_OK) {
    error = GifError("cannot write a GIF frame", g.gif->Error);
    return false;
  }
  return true;
}

// The LZW coder of the image data, our own: with 16 colours (256 with the
// 4:3 stretch's blends) the string table is a plain array (a code and the
// next pixel give the longer string's code), where giflib's own coder
// hashes every pixel, several times slower. Each entry carries the number
// of the table it belongs to, so that clearing the table is counting one
// on. giflib writes everything around the data (the image descriptor, the
// code size, the data's sub-blocks and their end).
constexpr int kLargestCode = 4095;
constexpr uint32_t kCodeBits = 12;

struct LzwOutput {
  GifFileType* gif = nullptr;
  uint64_t bits = 0;  // bits not written yet, the first at bit 0
  int count = 0;
  GifByteType block[256];  // a sub-block: its length, then up to 255 bytes
  bool ok = true;

  void Byte(uint8_t b) {
    block[++block[0]] = b;
    if (block[0] == 255) Flush();
  }
  void Flush() {
    if (block[0] == 0) return;
    if (EGifPutCodeNext(gif, block) != GIF_OK) ok = false;
    block[0] = 0;
  }
  void Code(int code, int size) {
    bits |= static_cast<uint64_t>(code) << count;
    count += size;
    while (count >= 8) {
      Byte(static_cast<uint8_t>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  }
};

// Starts a new string table: entries of older tables no longer count.
void ClearTable(GifWriter& g, size_t colours) {
  size_t size = static_cast<size_t>(kLargestCode + 1) * colours;
  if (g.lzwTable.size() != size || g.lzwGeneration + 1 >= (1u << (32 - kCodeBits))) {
    g.lzwTable.assign(size, 0);
    g.lzwGeneration = 0;
  }
  ++g.lzwGeneration;
}

bool PutRect(GifWriter& g, const IndexedPicture& p, int left, int top, int width, int height, std::string& error) {
  if (EGifPutImageDesc(g.gif, left, top, width, height, false, nullptr) != GIF_OK) {
    error = GifError("cannot write a GIF frame", g.gif->Error);
    return false;
  }
  const int minCodeSize = g.minCodeSize;
  const size_t colours = size_t{1} << minCodeSize;
  const int clearCode = 1 << minCodeSize, endCode = clearCode + 1;
  ClearTable(g, colours);
  uint32_t* table = g.lzwTable.data();
  uint32_t stamp = g.lzwGeneration << kCodeBits;
  LzwOutput out;
  out.gif = g.gif;
  out.block[0] = 0;
  int codeSize = minCodeSize + 1, lastCode = endCode;
  bool fresh = true;  // no code since the last clear code
  out.Code(clearCode, codeSize);
  int current = -1;
  const uint8_t mask = static_cast<uint8_t>(colours - 1);
  for (int y = top; y < top + height; ++y) {
    const uint8_t* row = p.pixels.data() + static_cast<size_t>(y) * p.width + left;
    for (int x = 0; x < width; ++x) {
      int pixel = row[x] & mask;
      if (current < 0) {
        current = pixel;
        continue;
      }
      uint32_t& longer = table[static_cast<size_t>(current) * colours + static_cast<size_t>(pixel)];
      if ((longer & ~uint32_t{kLargestCode}) == stamp) {
        current = static_cast<int>(longer & kLargestCode);
        continue;
      }
      out.Code(current, codeSize);
      fresh = false;
      longer = stamp | static_cast<uint32_t>(++lastCode);
      if (lastCode >= (1 << codeSize)) ++codeSize;
      if (lastCode == kLargestCode) {
        out.Code(clearCode, codeSize);
        ClearTable(g, colours);
        table = g.lzwTable.data();
        stamp = g.lzwGeneration << kCodeBits;
        codeSize = minCodeSize + 1;
        lastCode = endCode;
        fresh = true;
      }
      current = pixel;
    }
  }
  out.Code(current, codeSize);
  // A decoder makes one more string of the last code (unless it is the
  // first since a clear code), and may widen its codes for the end code.
  if (!fresh && lastCode + 1 >= (1 << codeSize) && codeSize < 12) ++codeSize;
  out.Code(endCode, codeSize);
  if (out.count > 0) out.Byte(static_cast<uint8_t>(out.bits & 0xFF));
  out.Flush();
  if (!out.ok || EGifPutCodeNext(g.gif, nullptr) != GIF_OK) {
    error = GifError("cannot write a GIF frame", g.gif->Error);
    return false;
  }
  return true;
}

// Writes the pending picture, lasting delayCs: the rectangle in which it
// differs from the canvas (all of it for the first frame).
bool WritePending(GifWriter& g, int64_t delayCs, std::string& error) {
  const IndexedPicture& p = g.pending;
  int top = 0, bottom = p.height - 1, left = 0, right = p.width - 1;
  if (g.frames > 0) {
    auto row = [&](int y) { return static_cast<size_t>(y) * p.width; };
    while (top < p.height && std::memcmp(&p.pixels[row(top)], &g.canvas.pixels[row(top)], p.width) == 0) ++top;
    if (top == p.height) {
      top = bottom = 0;  // nothing changed: one pixel keeps the frame's place
      left = right = 0;
    } else {
      while (std::memcmp(&p.pixels[row(bottom)], &g.canvas.pixels[row(bottom)], p.width) == 0) --bottom;
      left = p.width;
      right = -1;
      for (int y = top; y <= bottom; ++y) {
        const uint8_t* a = &p.pixels[row(y)];
        const uint8_t* b = &g.canvas.pixels[row(y)];
        int l = 0;
        while (l < left && a[l] == b[l]) ++l;
        left = std::min(left, l);
        int r = p.width - 1;
        while (r > right && a[r] == b[r]) --r;
        right = std::max(right, r);
      }
    }
  }
  int64_t first = std::min(delayCs, kLongestDelayCs);
  if (!PutControl(g, first, error) || !PutRect(g, p, left, top, right - left + 1, bottom - top + 1, error))
    return false;
  ++g.frames;
  for (int64_t rest = delayCs - first; rest > 0; rest -= kLongestDelayCs) {
    if (!PutControl(g, std::min(rest, kLongestDelayCs), error) || !PutRect(g, p, 0, 0, 1, 1, error)) return false;
    ++g.frames;
  }
  std::swap(g.canvas, g.pending);
  return true;
}

}  // namespace

int64_t GifCentiseconds(int64_t ns) { return (ns + 5000000) / 10000000; }

bool GifOpen(GifWriter& g, std::FILE* file, const GifOptions& o, std::string& error) {
  int fd = dup(fileno(file));
  int code = 0;
  g.gif = fd >= 0 ? EGifOpenFileHandle(fd, &code) : nullptr;
  if (!g.gif) {
    if (fd >= 0) close(fd);
    error = GifError("cannot start the GIF file", code);
    return false;
  }
  const int count = o.colours > 16 ? 256 : 16;
  g.minCodeSize = count > 16 ? 8 : 4;
  GifColorType colours[256];
  for (int i = 0; i < count; ++i) {
    uint8_t rgb[3];
    PaletteRgb(i, rgb);
    colours[i] = GifColorType{rgb[0], rgb[1], rgb[2]};
  }
  ColorMapObject* map = GifMakeMapObject(count, colours);
  EGifSetGifVersion(g.gif, true);
  bool ok = map && EGifPutScreenDesc(g.gif, o.width, o.height, 8, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  if (ok && o.loop != 1) {
    // The application extension that makes players repeat the animation:
    // a repeat count after the first play, 0 for ever.
    int repeats = o.loop == 0 ? 0 : std::min(o.loop - 1, 65535);
    const GifByteType block[3] = {1, static_cast<GifByteType>(repeats & 0xFF), static_cast<GifByteType>(repeats >> 8)};
    ok = EGifPutExtensionLeader(g.gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(g.gif, 11, "NETSCAPE2.0") == GIF_OK &&
         EGifPutExtensionBlock(g.gif, 3, block) == GIF_OK && EGifPutExtensionTrailer(g.gif) == GIF_OK;
  }
  if (!ok) {
    error = GifError("cannot start the GIF file", g.gif->Error);
    GifAbandon(g);
    return false;
  }
  g.canvas.width = g.pending.width = o.width;
  g.canvas.height = g.pending.height = o.height;
  return true;
}

bool GifPicture(GifWriter& g, const IndexedPicture& picture, int64_t atNs, std::string& error) {
  if (!g.havePending) {
    g.pending = picture;
    g.havePending = true;
    g.pendingStartCs = 0;
    return true;
  }
  if (picture == g.pending) return true;
  int64_t startCs = GifCentiseconds(atNs);
  if (!WritePending(g, std::max<int64_t>(1, startCs - g.pendingStartCs), error)) return false;
  g.pending = picture;
  g.pendingStartCs = startCs;
  return true;
}

bool GifClose(GifWriter& g, int64_t endNs, std::string& error) {
  if (!g.gif) return false;
  bool ok = true;
  if (g.havePending) ok = WritePending(g, std::max<int64_t>(1, GifCentiseconds(endNs) - g.pendingStartCs), error);
  int code = 0;
  if (EGifCloseFile(g.gif, &code) != GIF_OK && ok) {
    error = GifError("cannot finish the GIF file", code);
    ok = false;
  }
  g.gif = nullptr;
  return ok;
}

void GifAbandon(GifWriter& g) {
  if (!g.gif) return;
  int code = 0;
  EGifCloseFile(g.gif, &code);
  g.gif = nullptr;
}

}  // namespace textshow
