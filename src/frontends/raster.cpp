// Drawing a Frame as the VGA draws its text modes.
#include "frontends/raster.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/fonts.h"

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

// How one cell is drawn: its character, its look and whether the cursor
// is on it (in its on phase).
struct CellDraw {
  uint8_t character = 0;
  CellLook look;
  bool cursorHere = false;
};

CellDraw CellToDraw(const Frame& frame, const std::array<uint16_t, kFrameCells>& cells, BlinkPhase phase, int index) {
  CellDraw d;
  d.character = static_cast<uint8_t>(cells[static_cast<size_t>(index)] & 0xFF);
  const uint8_t attribute = static_cast<uint8_t>(cells[static_cast<size_t>(index)] >> 8);
  d.look = frame.mono ? MonoLook(attribute, phase) : ColourLook(attribute, phase);
  d.cursorHere = CursorShown(frame) && phase.cursorOn &&
                 index == (frame.cursorRow - 1) * kFrameColumns + (frame.cursorColumn - 1);
  return d;
}

// The cell's 16 lines of nine pixels, bit 8 the leftmost; a set bit is the
// foreground.
std::array<unsigned, kCellHeight> CellLines(const CellDraw& d) {
  std::array<unsigned, kCellHeight> lines{};
  const std::span<const uint8_t, 16> glyph = VgaGlyph8x16(d.character);
  // The line-drawing characters carry their 8th column into the 9th.
  const bool lineGraphics = d.character >= 0xC0 && d.character <= 0xDF;
  for (int line = 0; line < kCellHeight; ++line) {
    unsigned bits = 0;
    if (d.look.glyphShown) {
      bits = static_cast<unsigned>(glyph[static_cast<size_t>(line)]) << 1;
      if (lineGraphics) bits |= (bits >> 1) & 1;
      if (d.look.underline && line == kUnderlineLine) bits = 0x1FF;
    }
    // The cursor is drawn in the cell's foreground colour whatever the
    // phase of blinking text.
    if (d.cursorHere && line >= kCursorFirstLine && line <= kCursorLastLine) bits = 0x1FF;
    lines[static_cast<size_t>(line)] = bits;
  }
  return lines;
}

// Draws the page into rgb, an image `stride` pixels wide, with its top
// left corner at x0, y0; the caller has sized the image to hold it.
void DrawPage(const Frame& frame, BlinkPhase phase, uint8_t* rgb, int stride, int x0, int y0) {
  const std::array<uint16_t, kFrameCells> cells = ShownCells(frame);
  for (int row = 0; row < kFrameRows; ++row) {
    for (int column = 0; column < kFrameColumns; ++column) {
      const CellDraw d = CellToDraw(frame, cells, phase, row * kFrameColumns + column);
      const std::array<unsigned, kCellHeight> lines = CellLines(d);
      for (int line = 0; line < kCellHeight; ++line) {
        const unsigned bits = lines[static_cast<size_t>(line)];
        uint8_t* p = rgb + (static_cast<size_t>(y0 + row * kCellHeight + line) * static_cast<size_t>(stride) +
                            static_cast<size_t>(x0 + column * kCellWidth)) * 3;
        for (int x = 0; x < kCellWidth; ++x, p += 3) PutPixel(p, (bits & (0x100u >> x)) ? d.look.foreground : d.look.background);
      }
    }
  }
}

// The palette index of a colour of the palette (the monochrome shades are
// palette colours too).
uint8_t PaletteIndex(uint32_t rgb) {
  for (int i = 0; i < 16; ++i)
    if (kPalette[i] == rgb) return static_cast<uint8_t>(i);
  return 0;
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

void RasterizeIndexedInto(const Frame& frame, BlinkPhase phase, std::vector<uint32_t>& drawn, uint8_t* pixels,
                          int stride, int x0, int y0) {
  if (drawn.size() != kFrameCells) drawn.assign(kFrameCells, kNothingDrawn);
  const std::array<uint16_t, kFrameCells> cells = ShownCells(frame);
  for (int index = 0; index < kFrameCells; ++index) {
    const CellDraw d = CellToDraw(frame, cells, phase, index);
    const uint8_t fg = PaletteIndex(d.look.foreground), bg = PaletteIndex(d.look.background);
    const uint32_t key = d.character | (static_cast<uint32_t>(fg) << 8) | (static_cast<uint32_t>(bg) << 12) |
                         (static_cast<uint32_t>(d.look.glyphShown) << 16) |
                         (static_cast<uint32_t>(d.look.underline) << 17) | (static_cast<uint32_t>(d.cursorHere) << 18);
    if (drawn[static_cast<size_t>(index)] == key) continue;
    drawn[static_cast<size_t>(index)] = key;
    const std::array<unsigned, kCellHeight> lines = CellLines(d);
    const int row = index / kFrameColumns, column = index % kFrameColumns;
    for (int line = 0; line < kCellHeight; ++line) {
      const unsigned bits = lines[static_cast<size_t>(line)];
      uint8_t* p = pixels + static_cast<size_t>(y0 + row * kCellHeight + line) * static_cast<size_t>(stride) +
                   static_cast<size_t>(x0 + column * kCellWidth);
      for (int x = 0; x < kCellWidth; ++x) p[x] = (bits & (0x100u >> x)) ? fg : bg;
    }
  }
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
