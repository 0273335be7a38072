// Screens to pictures through the rasterizer, and pictures of text
// screens back to cells by matching each cell against the VGA font.
#include "authoring/screen_picture.h"

#include <array>
#include <bit>
#include <cstdio>

#include "authoring/ibm_vga_font.h"
#include "base/fonts.h"
#include "frontends/frame.h"

namespace textshow {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
// Fonts differ in the design of some letters, not only by a pixel here and
// there (the IBM VGA font's M lies nearer our N than our M), so a cell is
// read only when it is exactly a glyph of the font the picture is drawn
// in: anything else would be a guess.

// The palette index of an exact VGA colour, or -1.
int PaletteIndex(uint32_t rgb) {
  for (int i = 0; i < 16; ++i)
    if (VgaColor(i) == rgb) return i;
  return -1;
}

// Glyph rows as 8-bit masks, bit 7 the leftmost pixel.
using GlyphRows = std::array<uint8_t, 16>;

int Difference(const GlyphRows& a, std::span<const uint8_t, 16> b, bool inverted) {
  int d = 0;
  for (int y = 0; y < 16; ++y) {
    uint8_t row = inverted ? static_cast<uint8_t>(~a[static_cast<size_t>(y)]) : a[static_cast<size_t>(y)];
    d += std::popcount(static_cast<unsigned>(row ^ b[static_cast<size_t>(y)]));
  }
  return d;
}

// Which characters are preferred when several glyphs draw the same cell:
// the blank, then printable ASCII, then the rest, and NUL and FFh (blanks
// too) last.
int Preference(int code) {
  if (code == 0x20) return 0;
  if (code > 0x20 && code < 0x7F) return 1;
  if (code == 0x00 || code == 0xFF) return 3;
  return 2;
}

std::string Where(int row, int column) {
  return "the cell at row " + std::to_string(row) + ", column " + std::to_string(column);
}

}  // namespace

RgbImage ScreenPicture(const ScreenArt& art) {
  Frame frame;
  for (int i = 0; i < kFrameCells; ++i) {
    const ArtCell& c = art.cells[static_cast<size_t>(i)];
    frame.cells[static_cast<size_t>(i)] = static_cast<uint16_t>(c.character | (c.attribute << 8));
  }
  frame.cursorVisible = false;
  frame.mouseVisible = false;
  return RasterizeFrame(frame, BlinkPhase{true, true});
}

namespace {

// One cell of the picture: its one or two palette colours, which pixels
// of its first 8 columns have the first colour, and whether its 9th column
// (in 9-pixel cells) has it.
struct CellPixels {
  int colours[2] = {-1, -1};
  GlyphRows mask{};
  std::array<uint8_t, 16> ninth{};
};

std::span<const uint8_t, 16> FontGlyph(PictureFont font, uint8_t code) {
  switch (font) {
    case PictureFont::Textshow:
      return VgaGlyph8x16(code);
    case PictureFont::IbmVga:
      return IbmVgaGlyph8x16(code);
  }
  return VgaGlyph8x16(code);
}

// The first cell that is not exactly a glyph of a font: where, the nearest
// glyph and how many pixels it is off.
struct Mismatch {
  int row = 0, column = 0;
  int nearest = 0;
  int pixels = 0;
};

// Reads the cells as glyphs of the font; the first cell that is none.
std::optional<Mismatch> MatchCells(const std::vector<CellPixels>& cells, int rows, int w, PictureFont font,
                                   PictureReading& out) {
  out.art.cells.assign(kColumns * kRows, ArtCell{});
  out.brightBackgrounds = 0;
  out.font = font;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const CellPixels& p = cells[static_cast<size_t>(r * kColumns + c)];
      ArtCell& cell = out.art.cells[static_cast<size_t>(r * kColumns + c)];
      if (p.colours[1] < 0) {
        // One colour: a blank on it, or a full block for a bright one.
        int a = p.colours[0];
        cell = a < 8 ? ArtCell{' ', static_cast<uint8_t>((a << 4) | (a == 7 ? 0 : 7))}
                     : ArtCell{0xDB, static_cast<uint8_t>(a)};
        continue;
      }
      int best = -1, bestDistance = 1 << 30, bestFg = 0, bestBg = 0;
      for (int code = 0; code < 256; ++code) {
        std::span<const uint8_t, 16> glyph = FontGlyph(font, static_cast<uint8_t>(code));
        bool lineDrawing = code >= 0xC0 && code <= 0xDF;
        for (int orientation = 0; orientation < 2; ++orientation) {
          // Orientation 0: colours[0] is the foreground.
          int fg = p.colours[orientation], bg = p.colours[1 - orientation];
          int d = Difference(p.mask, glyph, orientation == 1);
          if (w == 9) {
            // The 9th column shows the foreground only for the line-drawing
            // characters C0h-DFh, which repeat their 8th column there.
            for (int y = 0; y < 16; ++y) {
              bool shown = p.ninth[static_cast<size_t>(y)] == (orientation == 0 ? 1 : 0);
              bool expected = lineDrawing && (glyph[static_cast<size_t>(y)] & 1) != 0;
              d += shown != expected ? 1 : 0;
            }
          }
          bool better = d < bestDistance;
          if (d == bestDistance && best >= 0) {
            bool dark = bg < 8, bestDark = bestBg < 8;
            if (dark != bestDark)
              better = dark;
            else
              better = Preference(code) < Preference(best);
          }
          if (better) {
            best = code;
            bestDistance = d;
            bestFg = fg;
            bestBg = bg;
          }
        }
      }
      if (bestDistance > 0) return Mismatch{r + 1, c + 1, best, bestDistance};
      if (bestBg >= 8) ++out.brightBackgrounds;
      cell = ArtCell{static_cast<uint8_t>(best),
                     static_cast<uint8_t>(bestFg | ((bestBg & 7) << 4) | (bestBg >= 8 ? 0x80 : 0))};
    }
  }
  return std::nullopt;
}

std::string Describe(const Mismatch& m, const char* font) {
  char code[8];
  std::snprintf(code, sizeof code, "%02Xh", m.nearest);
  return Where(m.row, m.column) + " is not a character of " + font + " (the nearest, " + code + ", is " +
         std::to_string(m.pixels) + " pixels off)";
}

}  // namespace

std::optional<PictureReading> ScreenFromPicture(const RgbImage& image, std::string& error) {
  PictureReading out;
  if (image.height % 16 != 0 || image.height < 16 || image.height > kRows * 16 ||
      (image.width != kColumns * 9 && image.width != kColumns * 8)) {
    error = "a " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            " picture is not an 80 x 25 text screen (720 or 640 pixels wide, 400 high, or 16 for each row of a"
            " shorter one)";
    return std::nullopt;
  }
  const int w = image.width == kColumns * 9 ? 9 : 8;
  const int rows = image.height / 16;
  out.cellWidth = w;
  // The cells' colours: at most two palette colours each.
  std::vector<CellPixels> cells(static_cast<size_t>(rows * kColumns));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      CellPixels& p = cells[static_cast<size_t>(r * kColumns + c)];
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < w; ++x) {
          int px = c * w + x, py = r * 16 + y;
          uint32_t rgb = image.Pixel(px, py);
          int index = PaletteIndex(rgb);
          if (index < 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%06X", rgb);
            error = "the pixel at " + std::to_string(px) + "," + std::to_string(py) + " is #" + hex +
                    ", not one of the 16 VGA colours: not a picture of a text screen";
            return std::nullopt;
          }
          int k = index == p.colours[0] ? 0 : index == p.colours[1] ? 1 : -1;
          if (k < 0) {
            if (p.colours[0] < 0) k = 0;
            else if (p.colours[1] < 0) k = 1;
            else {
              error = Where(r + 1, c + 1) + " has more than two colours: not a picture of a text screen";
              return std::nullopt;
            }
            p.colours[k] = index;
          }
          if (x < 8 && k == 0) p.mask[static_cast<size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
          if (x == 8) p.ninth[static_cast<size_t>(y)] = static_cast<uint8_t>(k == 0 ? 1 : 0);
        }
      }
    }
  }
  // The whole picture in one font: textshow's, else the IBM VGA ROM's
  // (ansilove's). A picture is never read with the two mixed.
  std::optional<Mismatch> ours = MatchCells(cells, rows, w, PictureFont::Textshow, out);
  if (!ours) return out;
  std::optional<Mismatch> ibm = MatchCells(cells, rows, w, PictureFont::IbmVga, out);
  if (!ibm) return out;
  error = Describe(*ours, "the VGA font that textshow draws with") + ", and " +
          Describe(*ibm, "the IBM VGA font that ansilove draws with") +
          ": the picture is not of a text screen, or was drawn in another font";
  return std::nullopt;
}

}  // namespace textshow
