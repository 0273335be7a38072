// Drawing a Frame as the VGA draws its text modes.
#include "frontends/raster.h"

#include <algorithm>
#include <array>
#include <span>

#include "frontends/fonts.h"

namespace textshow {

namespace {

// 25.175 MHz dot clock, 800 dots a line, 449 lines a frame: 70.086 Hz.
constexpr int64_t kVgaFrameNumerator = 800LL * 449;         // dots per frame
constexpr int64_t kVgaDotsPerSecond = 25175000;
constexpr int64_t kCursorBlinkFrames = 8;
constexpr int64_t kTextBlinkFrames = 16;

constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// VGA frames begun by time ns (0 for times before 0).
int64_t VgaFramesAt(int64_t ns) {
  if (ns <= 0) return 0;
  __int128 dots = static_cast<__int128>(ns) * kVgaDotsPerSecond;
  return static_cast<int64_t>(dots / (static_cast<__int128>(kVgaFrameNumerator) * 1000000000));
}

// The moment the given frame begins (rounded up to a whole nanosecond).
int64_t VgaFrameStartNs(int64_t frame) {
  __int128 num = static_cast<__int128>(frame) * kVgaFrameNumerator * 1000000000;
  return static_cast<int64_t>((num + kVgaDotsPerSecond - 1) / kVgaDotsPerSecond);
}

// How one cell looks: its colours and which extra lines it draws.
struct CellLook {
  uint32_t foreground = 0;
  uint32_t background = 0;
  bool glyphShown = true;  // false in the off phase of blinking text
  bool underline = false;
};

CellLook ColourLook(uint8_t attribute, BlinkPhase phase) {
  CellLook look;
  look.foreground = kPalette[attribute & 15];
  look.background = kPalette[(attribute >> 4) & 7];
  look.glyphShown = (attribute & 0x80) == 0 || phase.textOn;
  return look;
}

// Monochrome attributes: 00h, 08h, 80h and 88h show nothing; 70h (with
// either bit 3 or bit 7) is reverse video, dark on normal; foreground 1 (or
// 9) underlines; bit 3 brightens the foreground; bit 7 blinks it; every
// other attribute is normal on black.
CellLook MonoLook(uint8_t attribute, BlinkPhase phase) {
  CellLook look;
  look.background = kMonoBlack;
  look.glyphShown = (attribute & 0x80) == 0 || phase.textOn;
  if ((attribute & 0x77) == 0x00) {
    look.foreground = kMonoBlack;
    look.glyphShown = false;
  } else if ((attribute & 0x77) == 0x70) {
    look.foreground = kMonoBlack;
    look.background = kMonoNormal;
  } else {
    look.foreground = (attribute & 0x08) ? kMonoBright : kMonoNormal;
    look.underline = (attribute & 0x07) == 0x01;
  }
  return look;
}

inline void PutPixel(uint8_t* p, uint32_t rgb) {
  p[0] = static_cast<uint8_t>(rgb >> 16);
  p[1] = static_cast<uint8_t>(rgb >> 8);
  p[2] = static_cast<uint8_t>(rgb);
}

// The cells as the display shows them: the page with the mouse driver's
// pointer applied to the cell under it.
std::array<uint16_t, kFrameCells> ShownCells(const Frame& frame) {
  std::array<uint16_t, kFrameCells> cells = frame.cells;
  if (frame.mouseVisible) {
    int column = std::clamp(frame.mouseX / 8, 0, kFrameColumns - 1);
    int row = std::clamp(frame.mouseY / 8, 0, kFrameRows - 1);
    uint16_t& c = cells[static_cast<size_t>(row * kFrameColumns + column)];
    c = static_cast<uint16_t>((c & kPointerScreenMask) ^ kPointerCursorMask);
  }
  return cells;
}

bool CursorShown(const Frame& frame) {
  return frame.cursorVisible && frame.cursorRow >= 1 && frame.cursorRow <= kFrameRows &&
         frame.cursorColumn >= 1 && frame.cursorColumn <= kFrameColumns;
}

// Draws the page into rgb, an image `stride` pixels wide, with its top
// left corner at x0, y0; the caller has sized the image to hold it.
void DrawPage(const Frame& frame, BlinkPhase phase, uint8_t* rgb, int stride, int x0, int y0) {
  const std::array<uint16_t, kFrameCells> cells = ShownCells(frame);
  const bool cursor = CursorShown(frame) && phase.cursorOn;
  const int cursorCell = (frame.cursorRow - 1) * kFrameColumns + (frame.cursorColumn - 1);
  for (int row = 0; row < kFrameRows; ++row) {
    for (int column = 0; column < kFrameColumns; ++column) {
      const int index = row * kFrameColumns + column;
      const uint8_t character = static_cast<uint8_t>(cells[static_cast<size_t>(index)] & 0xFF);
      const uint8_t attribute = static_cast<uint8_t>(cells[static_cast<size_t>(index)] >> 8);
      const CellLook look = frame.mono ? MonoLook(attribute, phase) : ColourLook(attribute, phase);
      const std::span<const uint8_t, 16> glyph = VgaGlyph8x16(character);
      // The line-drawing characters carry their 8th column into the 9th.
      const bool lineGraphics = character >= 0xC0 && character <= 0xDF;
      const bool cursorHere = cursor && index == cursorCell;
      for (int line = 0; line < kCellHeight; ++line) {
        // Nine bits, bit 8 the leftmost pixel.
        unsigned bits = 0;
        if (look.glyphShown) {
          bits = static_cast<unsigned>(glyph[static_cast<size_t>(line)]) << 1;
          if (lineGraphics) bits |= (bits >> 1) & 1;
          if (look.underline && line == kUnderlineLine) bits = 0x1FF;
        }
        // The cursor is drawn in the cell's foreground colour whatever the
        // phase of blinking text.
        if (cursorHere && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0x1FF;
        uint8_t* p = rgb + (static_cast<size_t>(y0 + row * kCellHeight + line) * static_cast<size_t>(stride) +
                            static_cast<size_t>(x0 + column * kCellWidth)) * 3;
        for (int x = 0; x < kCellWidth; ++x, p += 3) PutPixel(p, (bits & (0x100u >> x)) ? look.foreground : look.background);
      }
    }
  }
}

void Fill(RgbImage& image, int width, int height, uint32_t rgb) {
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (size_t i = 0; i < image.rgb.size(); i += 3) PutPixel(&image.rgb[i], rgb);
}

}  // namespace

BlinkPhase BlinkPhaseAt(int64_t ns) {
  int64_t frames = VgaFramesAt(ns);
  BlinkPhase phase;
  phase.cursorOn = (frames / kCursorBlinkFrames) % 2 == 0;
  phase.textOn = (frames / kTextBlinkFrames) % 2 == 0;
  return phase;
}

int64_t NextBlinkChangeNs(int64_t ns) {
  int64_t frames = VgaFramesAt(ns);
  int64_t next = (frames / kCursorBlinkFrames + 1) * kCursorBlinkFrames;
  int64_t at = VgaFrameStartNs(next);
  return std::max(at, ns + 1);
}

int64_t NextTextBlinkChangeNs(int64_t ns) {
  int64_t next = (VgaFramesAt(ns) / kTextBlinkFrames + 1) * kTextBlinkFrames;
  return std::max(VgaFrameStartNs(next), ns + 1);
}

bool FrameHasBlinkingText(const Frame& frame) {
  for (uint16_t c : ShownCells(frame))
    if (c & 0x8000) return true;
  return false;
}

bool FrameShowsCursor(const Frame& frame) { return CursorShown(frame); }

bool FrameBlinks(const Frame& frame) { return FrameShowsCursor(frame) || FrameHasBlinkingText(frame); }

uint32_t VgaColor(int index) { return kPalette[index & 15]; }

void RasterizeFrameInto(const Frame& frame, BlinkPhase phase, RgbImage& out) {
  out.width = kRasterWidth;
  out.height = kRasterHeight;
  out.rgb.resize(static_cast<size_t>(kRasterWidth) * kRasterHeight * 3);
  DrawPage(frame, phase, out.rgb.data(), kRasterWidth, 0, 0);
}

RgbImage RasterizeFrame(const Frame& frame, BlinkPhase phase) {
  RgbImage image;
  RasterizeFrameInto(frame, phase, image);
  return image;
}

uint32_t BorderColor(const Frame& frame) { return frame.mono ? kMonoBlack : kPalette[frame.border & 15]; }

void RasterizePictureInto(const Frame& frame, BlinkPhase phase, RgbImage& out) {
  Fill(out, kPictureWidth, kPictureHeight, BorderColor(frame));
  DrawPage(frame, phase, out.rgb.data(), kPictureWidth, kBorderWidth, kBorderHeight);
}

RgbImage RasterizePicture(const Frame& frame, BlinkPhase phase) {
  RgbImage image;
  RasterizePictureInto(frame, phase, image);
  return image;
}

}  // namespace textshow
