// The screen formats: round trips through every format, the ANSI art
// reader's sequences, SAUCE, pictures read back or refused, the command
// line, and checks against programs we did not write (ansilove, libcaca's
// img2txt) where they are installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "app/cli.h"
#include "base/fonts.h"
#include "cli_runner.h"
#include "authoring/ansi_art.h"
#include "authoring/ibm_vga_font.h"
#include "authoring/png_file.h"
#include "frontends/export/png.h"
#include "authoring/sauce.h"
#include "authoring/screen_formats.h"
#include "authoring/screen_picture.h"
#include "test_support.h"

namespace textshow {
namespace {

using testing::TempDir;

// A screen that uses every character and many attributes (blink and bright
// colours included); `avoid` characters are replaced by a letter.
ScreenArt MixedScreen(const std::set<int>& avoid = {}) {
  // ArtCell entries go row by row, 80 to a row and 25 rows, so index 85 is row 2, column 6. The
  // code in this file indexes cells the same way.
  ScreenArt art;
  art.cells.resize(2000);
  for (int i = 0; i < 2000; ++i) {
    // 7 shares no factor with 256, so any 256 cells in a row take each code once: cell 0 gets 3,
    // cell 1 gets 10, cell 37 gets 262 % 256 = 6.
    int ch = (i * 7 + 3) % 256;
    // The replacement letters vary with the cell, so a shift by one cell still shows up in a
    // comparison.
    if (avoid.count(ch)) ch = 'A' + i % 26;
    // 90 attributes, bit 7 among them: the text form's legend holds 94.
    uint8_t attribute = static_cast<uint8_t>(((i / 80) * 11 + (i % 80) / 9) % 90 * 3);
    // The attribute is 3 times a number from 0 to 89. The last four products, 258 to 267, wrap in
    // the byte to 2, 5, 8 and 11, which are not multiples of 3, so no two of the 90 numbers share
    // an attribute.
    art.cells[static_cast<size_t>(i)] = ArtCell{static_cast<uint8_t>(ch), attribute};
  }
  return art;
}

// Returns an empty string when the screens agree, otherwise a text naming the first differing
// cell, counted from 1, as character/attribute of `a` against `b`. Both screens must already hold
// 2000 cells, since sizes are not checked here.
std::string CellsDiffer(const ScreenArt& a, const ScreenArt& b) {
  for (size_t i = 0; i < 2000; ++i) {
    if (a.cells[i].character != b.cells[i].character || a.cells[i].attribute != b.cells[i].attribute) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "row %zu column %zu: %02X/%02X against %02X/%02X", i / 80 + 1, i % 80 + 1,
                    a.cells[i].character, a.cells[i].attribute, b.cells[i].character, b.cells[i].attribute);
      return buf;
    }
  }
  return "";
}

// The argument is a std::string, so a literal passed straight in ends at its first NUL byte. Test
// data that needs a NUL has to be built another way.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Reads in binary mode so that CR, LF and Ctrl-Z bytes arrive unchanged. A file that cannot be
// opened gives an empty vector, which the caller's reader or comparison then has to reject.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes a mixed screen in each format, reads the bytes back and compares cell by cell. The notes
// must stay empty as well: a note would mean the writer had to replace something, and then the
// round trip would prove less than it seems to.
TEST(ScreenConvert, RoundTripsKeepEveryCell) {
  struct Case {
    const char* name;
    ScreenFormat format;
    std::set<int> avoid;  // characters the format cannot hold
  };
  // The ANSI art row leaves out tab, line feed, carriage return, Ctrl-Z and ESC, which act as
  // controls in such a file instead of drawing a glyph. The text form leaves out only NUL.
  const Case cases[] = {
      {"screen file", ScreenFormat::Scr, {}},
      {"raw screen", ScreenFormat::Bin, {}},
      {"text form", ScreenFormat::Text, {0}},
      {"ANSI art", ScreenFormat::Ans, {0x09, 0x0A, 0x0D, 0x1A, 0x1B}},
  };
  for (const Case& c : cases) {
    ScreenArt art = MixedScreen(c.avoid);
    std::vector<std::string> notes;
    std::vector<uint8_t> bytes = WriteScreen(c.format, art, Sauce{}, notes);
    EXPECT_TRUE(notes.empty()) << c.name << ": " << (notes.empty() ? "" : notes[0]);
    std::string error;
    auto back = ReadScreen(c.format, bytes, error);
    // The assertion has to stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(back) << c.name << ": " << error;
    EXPECT_EQ(CellsDiffer(art, back->art), "") << c.name;
  }
}

// `i % 200` gives 200 different attributes, more than the 94 the legend has letters for. The
// writer must then return no bytes at all, with one note giving the reason, and not a file with
// some colours missing.
TEST(ScreenConvert, TheTextFormRefusesMoreAttributesThanLetters) {
  ScreenArt art;
  art.cells.resize(2000);
  for (int i = 0; i < 2000; ++i) art.cells[static_cast<size_t>(i)] = ArtCell{'x', static_cast<uint8_t>(i % 200)};
  std::vector<std::string> notes;
  EXPECT_TRUE(WriteScreen(ScreenFormat::Text, art, Sauce{}, notes).empty());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("legend letters"), std::string::npos);
}

// What a format cannot hold is said, not lost silently.
TEST(ScreenConvert, WhatAFormatCannotHoldIsNoted) {
  struct Case {
    const char* name;
    ScreenFormat format;
    uint8_t character;
    const char* note;
  };
  const Case cases[] = {
      {"NUL in the text form", ScreenFormat::Text, 0x00, "character 0"},
      {"ESC in ANSI art", ScreenFormat::Ans, 0x1B, "ANSI art cannot"},
      {"Ctrl-Z in ANSI art", ScreenFormat::Ans, 0x1A, "ANSI art cannot"},
  };
  for (const Case& c : cases) {
    ScreenArt art;
    // One unsuitable character sits in cell 500 (row 7, column 21) of a screen full of 'x', so
    // exactly one note is due and any shift after that cell is visible at 501.
    art.cells.assign(2000, ArtCell{'x', 0x1E});
    art.cells[500].character = c.character;
    std::vector<std::string> notes;
    std::vector<uint8_t> bytes = WriteScreen(c.format, art, Sauce{}, notes);
    ASSERT_EQ(notes.size(), 1u) << c.name;
    EXPECT_NE(notes[0].find(c.note), std::string::npos) << c.name << ": " << notes[0];
    std::string error;
    auto back = ReadScreen(c.format, bytes, error);
    ASSERT_TRUE(back) << c.name << ": " << error;
    // The writer puts a space where the character was. Dropping it instead would move all later
    // cells one place to the left.
    EXPECT_EQ(back->art.cells[500].character, ' ') << c.name;
    EXPECT_EQ(back->art.cells[501].character, 'x') << c.name << ": the cells after it stay in place";
  }
}

// A picture we drew reads back as a screen that draws the same picture
// (blank cells, for one, come back as blanks in some foreground).
TEST(ScreenConvert, PicturesReadBackToTheSamePicture) {
  ScreenArt art = MixedScreen();
  for (ArtCell& c : art.cells) c.attribute &= 0x7F;  // backgrounds 0-7: what the picture shows
  RgbImage picture = ScreenPicture(art);
  std::vector<uint8_t> png = WritePng(picture);
  std::string error;
  auto back = ReadScreen(ScreenFormat::Png, png, error);
  ASSERT_TRUE(back) << error;
  RgbImage again = ScreenPicture(back->art);
  // The loop below indexes both buffers up to the size of the first, so equal sizes have to be
  // established before it runs.
  ASSERT_EQ(again.rgb.size(), picture.rgb.size());
  // Counts matching bytes from the start and ends at the buffer's size if all match. In the
  // failure message the byte index is divided by 3 to give a pixel, then split by the width of
  // 720: byte 2166 is pixel 722, that is x 2, y 1.
  size_t firstDifference = 0;
  while (firstDifference < picture.rgb.size() && picture.rgb[firstDifference] == again.rgb[firstDifference])
    ++firstDifference;
  EXPECT_EQ(firstDifference, picture.rgb.size()) << "pixel " << firstDifference / 3 % 720 << ","
                                                   << firstDifference / 3 / 720;
  // Cells whose glyph no other glyph draws (nor its inverse) come back
  // exactly.
  auto ambiguous = [](int ch) {
    // A glyph is ambiguous if another code has the same 16 rows, or rows with each bit flipped. A
    // flipped glyph with foreground and background exchanged shows the same pixels, so a picture
    // cannot tell which of the two was meant.
    std::span<const uint8_t, 16> g = VgaGlyph8x16(static_cast<uint8_t>(ch));
    for (int other = 0; other < 256; ++other) {
      std::span<const uint8_t, 16> o = VgaGlyph8x16(static_cast<uint8_t>(other));
      // `same` starts out false for the character itself, which would otherwise match. `inverse`
      // needs no such guard, since a byte never equals its own complement.
      bool same = other != ch, inverse = true;
      for (int y = 0; y < 16; ++y) {
        same = same && o[static_cast<size_t>(y)] == g[static_cast<size_t>(y)];
        inverse = inverse && o[static_cast<size_t>(y)] == static_cast<uint8_t>(~g[static_cast<size_t>(y)]);
      }
      if (same || inverse) return true;
    }
    return false;
  };
  int exact = 0, compared = 0;
  for (size_t i = 0; i < 2000; ++i) {
    const ArtCell& a = art.cells[i];
    // With foreground equal to background the cell is one flat colour and its character cannot be
    // recovered, so it is left out along with the ambiguous glyphs.
    if (ambiguous(a.character) || (a.attribute & 15) == ((a.attribute >> 4) & 7)) continue;
    ++compared;
    exact += back->art.cells[i].character == a.character && back->art.cells[i].attribute == a.attribute;
  }
  // The floor keeps the next check from passing on few or no cells, should the filter above skip
  // too much.
  EXPECT_GT(compared, 1500);
  EXPECT_EQ(exact, compared);
}

// A picture with a bright background colour is read into bit 7.
TEST(ScreenConvert, BrightBackgroundsBecomeBitSeven) {
  // 720 x 400 is 80 cells of 9 pixels by 25 cells of 16. All bytes start at 0, so each cell but
  // the first is plain black.
  RgbImage picture{720, 400, std::vector<uint8_t>(720 * 400 * 3, 0)};
  // Cell 1,1: an 'A' in white on light blue (9).
  std::span<const uint8_t, 16> glyph = VgaGlyph8x16('A');
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) {
      // The highest bit of a glyph row is its leftmost pixel. The glyph has 8 columns, so the
      // ninth (x = 8) is drawn in the background colour.
      uint32_t rgb = (x < 8 && (glyph[static_cast<size_t>(y)] & (0x80 >> x))) ? VgaColor(15) : VgaColor(9);
      size_t at = (static_cast<size_t>(y) * 720 + static_cast<size_t>(x)) * 3;
      // VgaColor packs red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, while the
      // picture stores three bytes in the order red, green, blue.
      picture.rgb[at] = static_cast<uint8_t>(rgb >> 16);
      picture.rgb[at + 1] = static_cast<uint8_t>(rgb >> 8);
      picture.rgb[at + 2] = static_cast<uint8_t>(rgb);
    }
  std::string error;
  auto reading = ScreenFromPicture(picture, error);
  ASSERT_TRUE(reading) << error;
  EXPECT_EQ(reading->art.cells[0].character, 'A');
  // 0x9F is background 9 in the high four bits and foreground 15 in the low four. Background 9
  // needs bit 7, the bit that otherwise means blinking, so the reading also counts the cells where
  // this happened: here one.
  EXPECT_EQ(reading->art.cells[0].attribute, 0x9F);
  EXPECT_EQ(reading->brightBackgrounds, 1);
}

// Each picture breaks a different condition for being a text screen, and the error text shows
// which check refused it. Matching the reason matters: a refusal for some other cause would leave
// the intended check untested.
TEST(ScreenConvert, OtherPicturesAreRefused) {
  struct Case {
    const char* name;
    RgbImage image;
    const char* why;
  };
  RgbImage gradient{720, 400, std::vector<uint8_t>(720 * 400 * 3)};
  // Colour bytes run 0 to 250 and start again, so the first pixel is (0, 1, 2), which already is
  // no VGA colour.
  for (size_t i = 0; i < gradient.rgb.size(); ++i) gradient.rgb[i] = static_cast<uint8_t>(i % 251);
  RgbImage threeColours{720, 400, std::vector<uint8_t>(720 * 400 * 3, 0)};
  // The top row of the first cell becomes red, white, white, and the rest stays black. Each colour
  // is a VGA colour, so it is their number within one cell that must cause the refusal.
  for (int x = 0; x < 3; ++x) {  // red, then white, on black in the first cell
    uint32_t rgb = x == 0 ? VgaColor(4) : VgaColor(15);
    threeColours.rgb[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(rgb >> 16);
    threeColours.rgb[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
    threeColours.rgb[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(rgb);
  }
  RgbImage noGlyph{720, 400, std::vector<uint8_t>(720 * 400 * 3, 0)};
  // Row 0 lights pixels 0, 2, 4, 6 and row 2 lights 1, 3, 5, 7, while odd rows stay black. The
  // single grey on black passes the colour checks, which leaves the shape as the reason to refuse.
  for (int y = 0; y < 16; y += 2)  // a checkerboard no glyph draws
    for (int x = y % 4 == 0 ? 0 : 1; x < 8; x += 2)
      for (int k = 0; k < 3; ++k) noGlyph.rgb[(static_cast<size_t>(y) * 720 + static_cast<size_t>(x)) * 3 + k] = 0xAA;
  const Case cases[] = {
      {"a photograph-like picture", gradient, "not one of the 16 VGA colours"},
      {"the wrong size", RgbImage{800, 600, std::vector<uint8_t>(800 * 600 * 3, 0)}, "not an 80 x 25 text screen"},
      {"three colours in a cell", threeColours, "more than two colours"},
      {"a pattern that is no character", noGlyph, "not a character of the VGA font"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The pictures go through WritePng first, so what ReadScreen gets is a well-formed PNG and the
    // refusal concerns its content. Damaged files are tried separately below.
    EXPECT_FALSE(ReadScreen(ScreenFormat::Png, WritePng(c.image), error)) << c.name;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
  }
  std::vector<uint8_t> png = WritePng(gradient);
  struct Broken {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // These go to ReadPng directly. The second keeps a valid beginning and loses its latter half, so
  // looking at the signature alone is not enough to refuse it.
  const Broken broken[] = {
      {"not a PNG", Bytes("GIF89a......")},
      {"a PNG cut short", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
  };
  for (const Broken& b : broken) {
    std::string error;
    EXPECT_FALSE(ReadPng(b.bytes, error)) << b.name;
    EXPECT_FALSE(error.empty()) << b.name;
  }
}

// The reader's sequences, each against the cells it must leave.
TEST(AnsiArt, SequencesAndCursorMoves) {
  // Each case feeds a short byte string to the reader and looks at a single cell, usually the one
  // where the trailing X shows where the cursor ended up and which colours were in force.
  struct Case {
    const char* name;
    std::string bytes;
    int row, column;  // 1-based cell to look at
    uint8_t character, attribute;
  };
  // ANSI numbers its colours with red as 1 and blue as 4, the VGA attribute the other way round.
  // So `1;31;44` gives foreground 4 plus 8 for bold and background 1, that is 0x1C, and `96` is
  // cyan 3 plus 8, 0x0B. In the Ctrl-Z case the literal is split because a hex escape takes in all
  // hex digits that follow, and B is one.
  const Case cases[] = {
      {"plain text in light grey", "AB", 1, 2, 'B', 0x07},
      {"bold red on blue", "\x1b[1;31;44mX", 1, 1, 'X', 0x1C},
      {"blink is bit 7", "\x1b[5;32mX", 1, 1, 'X', 0x82},
      {"reset", "\x1b[1;33m\x1b[0mX", 1, 1, 'X', 0x07},
      {"inverse", "\x1b[7mX", 1, 1, 'X', 0x70},
      {"bright foreground 90-97", "\x1b[96mX", 1, 1, 'X', 0x0B},
      {"position", "\x1b[5;10HX", 5, 10, 'X', 0x07},
      {"position f with defaults", "abc\x1b[fX", 1, 1, 'X', 0x07},
      {"forward", "A\x1b[3CX", 1, 5, 'X', 0x07},
      {"back", "ABC\x1b[2DX", 1, 2, 'X', 0x07},
      {"down and up", "\x1b[3B\x1b[1AX", 3, 1, 'X', 0x07},
      {"save and restore", "AB\x1b[s\r\n\r\n\x1b[uX", 1, 3, 'X', 0x07},
      {"CR LF", "AB\r\nX", 2, 1, 'X', 0x07},
      {"tab to the next 8", "A\tX", 1, 9, 'X', 0x07},
      {"column 81 wraps to the next row", std::string(80, '-') + "X", 2, 1, 'X', 0x07},
      {"clear screen", "ABC\x1b[2JX", 1, 1, 'X', 0x07},
      {"erase to the end of the line in the pen's colours", "\x1b[44mAB\x1b[1;1H\x1b[K", 1, 2, ' ', 0x17},
      {"a Ctrl-Z ends the art", "A\x1a" "B", 1, 2, ' ', 0x07},
      {"code page 437 bytes are glyphs", "\xdb\xb0", 1, 2, 0xB0, 0x07},
      {"unknown sequences are passed over", "\x1b[?7hX", 1, 1, 'X', 0x07},
  };
  for (const Case& c : cases) {
    std::string error;
    auto art = ReadAnsiArt(Bytes(c.bytes), error);
    ASSERT_TRUE(art) << c.name << ": " << error;
    // Turns the 1-based position into an index: row 5, column 10 is 4 * 80 + 9 = 329.
    const ArtCell& cell = art->art.cells[static_cast<size_t>((c.row - 1) * 80 + c.column - 1)];
    EXPECT_EQ(cell.character, c.character) << c.name;
    EXPECT_EQ(cell.attribute, c.attribute) << c.name;
  }
}

// First the record WriteAnsiArt adds is read back field by field, then records made by hand are
// put behind short data to see how ReadAnsiArt uses their width and flags.
TEST(AnsiArt, SauceRecords) {
  ScreenArt art = MixedScreen({0x09, 0x0A, 0x0D, 0x1A, 0x1B});
  Sauce fields;
  fields.title = "Gallery";
  fields.author = "someone";
  fields.group = "textshow";
  fields.date = "20261218";
  int replaced = 0;
  std::vector<uint8_t> ans = WriteAnsiArt(art, fields, replaced);
  auto split = ReadSauce(ans);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->sauce.title, "Gallery");
  EXPECT_EQ(split->sauce.author, "someone");
  EXPECT_EQ(split->sauce.group, "textshow");
  EXPECT_EQ(split->sauce.date, "20261218");
  // The test set neither width nor height in `fields`, so 80 and 25 come from the writer.
  EXPECT_EQ(split->sauce.width, 80);
  EXPECT_EQ(split->sauce.height, 25);
  EXPECT_EQ(split->sauce.dataType, 1);
  EXPECT_EQ(split->sauce.fileType, 1);
  // The recorded size covers the art alone. The Ctrl-Z checked below sits right behind it at
  // `dataEnd` and is not counted.
  EXPECT_EQ(split->sauce.fileSize, split->dataEnd);
  EXPECT_EQ(ans[split->dataEnd], 0x1A);

  struct Case {
    const char* name;
    uint16_t width;
    uint8_t flags;
    std::string data;
    int row, column;
    bool ice;
  };
  // With a width of 40, the 41st character goes to row 2, column 1. In the second case bit 0 of
  // the flags is what SAUCE uses for iCE colours, where bit 7 means a bright background and not
  // blinking.
  const Case cases[] = {
      {"a 40-column art wraps at 40", 40, 0, std::string(40, '-') + "X", 2, 1, false},
      {"iCE colours are reported", 80, 1, "X", 1, 1, true},
  };
  for (const Case& c : cases) {
    Sauce s;
    s.width = c.width;
    s.flags = c.flags;
    std::vector<uint8_t> bytes = Bytes(c.data);
    std::vector<uint8_t> record = SauceBytes(s);
    bytes.insert(bytes.end(), record.begin(), record.end());
    std::string error;
    auto read = ReadAnsiArt(bytes, error);
    ASSERT_TRUE(read) << c.name << ": " << error;
    // The index uses 80 columns even for the 40-column art, because the result is still a full
    // screen: its second row starts at cell 80, not 40.
    EXPECT_EQ(read->art.cells[static_cast<size_t>((c.row - 1) * 80 + c.column - 1)].character, 'X') << c.name;
    EXPECT_EQ(read->iceColours, c.ice) << c.name;
  }
}

// Art that does not fit 80 x 25 must be refused with a reason, not cropped.
TEST(AnsiArt, ArtThatIsNoScreenIsRefused) {
  Sauce wide;
  // The art itself is a single X, so the refusal has to come from the width the record declares.
  wide.width = 132;
  std::vector<uint8_t> wideBytes = Bytes("X");
  std::vector<uint8_t> record = SauceBytes(wide);
  wideBytes.insert(wideBytes.end(), record.begin(), record.end());
  std::string tall;
  for (int r = 0; r < 30; ++r) tall += "row\r\n";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
  };
  const Case cases[] = {
      {"30 rows", Bytes(tall), "taller than the 25 rows"},
      {"132 columns", wideBytes, "columns wide"},
      {"a cursor far down", Bytes("\x1b[9999BX"), "taller than the 25 rows"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadAnsiArt(c.bytes, error)) << c.name;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
  }
  // Empty lines after the 25th row draw nothing and are not refused.
  std::string ending(25 * 2, '\n');
  std::string error;
  // The 50 line feeds take the cursor past row 25 just as the far cursor move above does. The
  // difference is that no character is drawn there, so this one is accepted.
  EXPECT_TRUE(ReadAnsiArt(Bytes("X" + ending), error)) << error;
}

using testing::CliRun;
using testing::RunCli;

// The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
// closed before the caller goes on to read it or start a program on it.
void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                           static_cast<std::streamsize>(bytes.size()));
}

// Takes one screen through each format by way of the command line, each output being the next
// input, and then checks both ways of showing it.
TEST(ScreenCommand, ConvertsAndShows) {
  TempDir dir;
  std::vector<std::string> notes;
  // The chain passes through both the text form and ANSI art, so the characters that either cannot
  // hold are left out.
  ScreenArt art = MixedScreen({0, 0x09, 0x0A, 0x0D, 0x1A, 0x1B});
  WriteFile(dir.path / "A.SCR", WriteScreen(ScreenFormat::Scr, art, Sauce{}, notes));
  std::string scr = (dir.path / "A.SCR").string();
  // SCR -> ANS -> TXT -> BIN -> PNG -> SCR, every step by the command line.
  const char* chain[] = {"a.ans", "a.txt", "a.bin", "a.png", "b.scr"};
  std::string from = scr;
  for (const char* name : chain) {
    std::string to = (dir.path / name).string();
    CliRun r = RunCli({"screen", "convert", from, to});
    // A failed step ends the test, as the next one would have no input file.
    ASSERT_EQ(r.status, 0) << from << " -> " << to << ": " << r.err;
    from = to;
  }
  std::string error;
  auto back = ReadScreen(ScreenFormat::Scr, ReadFile(dir.path / "b.scr"), error);
  ASSERT_TRUE(back) << error;
  // Picture `a` is drawn before the next line clears bit 7 in `art`. The PNG step shows
  // backgrounds 0 to 7 and cannot carry blinking, so the result is compared with the screen both
  // without bit 7 and as it was.
  RgbImage a = ScreenPicture(art), b = ScreenPicture(back->art);
  for (ArtCell& c : art.cells) c.attribute &= 0x7F;
  EXPECT_TRUE(ScreenPicture(art).rgb == b.rgb || a.rgb == b.rgb) << "the chain changed the picture";

  CliRun shown = RunCli({"screen", "show", "--text", scr});
  EXPECT_EQ(shown.status, 0);
  // One line feed for each of the 25 rows.
  EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '\n'), 25);
  CliRun coloured = RunCli({"screen", "show", "--colors", "16", scr});
  EXPECT_NE(coloured.out.find("\x1b["), std::string::npos);
}

// Each failing command must give its status, name the reason on the error output and leave no
// output file. Afterwards the input must be unchanged and the folder must hold nothing new.
TEST(ScreenCommand, RefusesWithAReasonAndWritesNothing) {
  TempDir dir;
  std::vector<std::string> notes;
  ScreenArt art = MixedScreen();
  WriteFile(dir.path / "A.SCR", WriteScreen(ScreenFormat::Scr, art, Sauce{}, notes));
  WriteFile(dir.path / "PHOTO.PNG", WritePng(RgbImage{720, 400, std::vector<uint8_t>(720 * 400 * 3, 0x12)}));
  std::string scr = (dir.path / "A.SCR").string();
  std::string out = (dir.path / "OUT.ANS").string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* why;
  };
  // Status 2 is for a command line that cannot be carried out as written, status 1 for an input
  // file that is missing or has the wrong content.
  const Case cases[] = {
      {"the output is the input", {"screen", "convert", scr, scr, "--to", "scr"}, 2, "over the input"},
      {"an unknown extension", {"screen", "convert", scr, (dir.path / "OUT.XYZ").string()}, 2, "--to"},
      {"an unknown --from", {"screen", "convert", "--from", "gif", scr, out}, 2, "not a screen format"},
      {"a missing input", {"screen", "convert", (dir.path / "NONE.SCR").string(), out}, 1, "cannot read"},
      {"a picture that is no screen", {"screen", "convert", (dir.path / "PHOTO.PNG").string(), out}, 1,
       "VGA colours"},
      {"a screen file read as one that is not", {"screen", "convert", "--from", "scr",
                                                 (dir.path / "PHOTO.PNG").string(), out}, 1, "not a screen file"},
      {"no command", {"screen"}, 2, "Usage"},
      {"an unknown command", {"screen", "paint"}, 2, "no command paint"},
  };
  for (const Case& c : cases) {
    CliRun r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
  }
  // The expected bytes are made afresh from `art`, so this catches any change to the input,
  // including by the case that names it as its own output.
  EXPECT_EQ(ReadFile(dir.path / "A.SCR"), WriteScreen(ScreenFormat::Scr, art, Sauce{}, notes)) << "the input changed";
  // Nothing but the inputs is left in the folder: no temporary files.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file() ? 1 : 0;
  // The two files are A.SCR and PHOTO.PNG. The count also covers OUT.XYZ, which the check on `out`
  // in the loop does not look at.
  EXPECT_EQ(files, 2);
  EXPECT_EQ(RunCli({"screen", "convert", "--help"}).status, 0);
  EXPECT_EQ(RunCli({"screen", "show", "--help"}).status, 0);
}

// ---- Against programs we did not write ----

bool HaveProgram(const char* name) {
  // `command -v` is the shell's own lookup and succeeds if the name can be run. The name goes into
  // the command unquoted, so it has to be a plain word.
  std::string command = std::string("command -v ") + name + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs a shell command line with its messages dropped (its output goes
// where the command line sends it).
int RunTool(const std::string& command) { return std::system((command + " 2> /dev/null").c_str()); }

// A small picture for img2txt, as binary PPM: a colour gradient, stripes
// or a disc, drawn here.
void WritePicture(const std::filesystem::path& p, int kind) {
  const int w = 96, h = 60;
  // A binary PPM is this text header, ended by a single white-space character, followed by three
  // raw bytes per pixel from the top left.
  std::string ppm = "P6 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r = 0, g = 0, b = 0;
      if (kind == 0) {
        r = x * 255 / w, g = y * 255 / h, b = 255 - r;
      } else if (kind == 1) {
        r = (x / 8) % 2 ? 250 : 20, g = (y / 6) % 3 * 120, b = 90;
      } else {
        int dx = x - w / 2, dy = y - h / 2;
        // The factor 3 flattens the disc: it reaches 29 pixels to each side (841 < 900) but 17 up
        // and down (3 * 289 = 867).
        bool in = dx * dx + dy * dy * 3 < 900;
        r = in ? 255 : 0, g = in ? 220 : 40, b = in ? 30 : 160;
      }
      ppm += static_cast<char>(r);
      ppm += static_cast<char>(g);
      ppm += static_cast<char>(b);
    }
  std::ofstream(p, std::ios::binary) << ppm;
}

// Compares ansilove's picture of an ANSI file with ours of the screen we
// read from it, cell by cell: the colours exactly (every pixel of a cell is
// its foreground or background, and its background where our glyph has no
// pixel and theirs agrees), the glyphs by cell, since ansilove's font is
// not ours. Returns the first fault, and adds to `glyphs` the characters
// whose glyphs differ.
std::string CompareWithAnsilove(const RgbImage& theirs, const ScreenArt& art, std::set<int>& glyphs) {
  int w = theirs.width / 80;
  // ansilove's cells are 8 or 9 pixels wide, so the picture must be 640 or 720 across. Any other
  // width would make the cell arithmetic below read the wrong pixels.
  if ((w != 8 && w != 9) || theirs.width % 80 != 0) return "ansilove drew " + std::to_string(theirs.width) + " wide";
  // A picture with fewer rows is compared as far as it goes. A caller that expects a full screen
  // has to check the height itself.
  int rows = std::min(25, theirs.height / 16);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      const ArtCell& cell = art.cells[static_cast<size_t>(r * 80 + c)];
      // Bit 7 is masked off the background because blinking cells are drawn as plain ones: 0x9F is
      // looked up as foreground 15 on background 1.
      uint32_t fg = VgaColor(cell.attribute & 15), bg = VgaColor((cell.attribute >> 4) & 7);
      std::span<const uint8_t, 16> glyph = VgaGlyph8x16(cell.character);
      int differ = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          // The cell start uses the real width `w`, but x stops at 7, so the ninth column of a
          // 9-pixel cell is not compared.
          uint32_t p = theirs.Pixel(c * w + x, r * 16 + y);
          if (p != fg && p != bg) {
            char buf[120];
            std::snprintf(buf, sizeof buf, "row %d column %d: ansilove's colour %06X is neither %06X nor %06X", r + 1,
                          c + 1, p, fg, bg);
            return buf;
          }
          bool ours = (glyph[static_cast<size_t>(y)] & (0x80 >> x)) != 0;
          // If both colours are equal, the pixel says nothing about the glyph. Otherwise a pixel
          // counts as different when it is lit in one font and not in the other.
          if (fg != bg && (p == fg) != ours) ++differ;
        }
      if (differ > 0) glyphs.insert(cell.character);
      // A cell has 8 * 16 = 128 pixels. Up to 40 may differ, which leaves room for another drawing
      // of the same character; beyond that the cell is reported as a fault.
      if (differ > 40) return "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": " +
                              std::to_string(differ) + " pixels of the glyph differ";
    }
  }
  return "";
}

// Lists the codes in ascending order, as the set keeps them, each followed by a space. An empty
// set gives an empty string, which a test below uses to check that no code went wrong.
std::string Hex(const std::set<int>& codes) {
  std::string s;
  for (int c : codes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X ", c);
    s += buf;
  }
  return s;
}

// The art comes from img2txt and its picture from ansilove, so our reader is measured against
// files and a drawing that our own writer had no part in.
TEST(ScreenAgainstOtherPrograms, Img2txtArtReadAsAnsiloveDrawsIt) {
  if (!HaveProgram("img2txt") || !HaveProgram("ansilove")) GTEST_SKIP() << "img2txt (caca-utils) or ansilove missing";
  TempDir dir;
  // Collected over all three pictures and printed at the end for information. Differing glyphs
  // fail the test only through the limit in CompareWithAnsilove.
  std::set<int> glyphs;
  for (int kind = 0; kind < 3; ++kind) {
    std::filesystem::path ppm = dir.path / ("p" + std::to_string(kind) + ".ppm");
    std::filesystem::path ans = dir.path / ("p" + std::to_string(kind) + ".ans");
    std::filesystem::path png = dir.path / ("p" + std::to_string(kind) + ".png");
    WritePicture(ppm, kind);
    ASSERT_EQ(RunTool("img2txt -W 80 -H 25 -f ansi " + ppm.string() + " > " + ans.string()), 0);
    ASSERT_EQ(RunTool("ansilove -o " + png.string() + " " + ans.string() + " > /dev/null"), 0)
        << "picture " << kind << ": img2txt wrote " << std::filesystem::file_size(ans) << " bytes";
    std::string error;
    auto art = ReadScreen(ScreenFormat::Ans, ReadFile(ans), error);
    ASSERT_TRUE(art) << kind << ": " << error;
    auto theirs = ReadPng(ReadFile(png), error);
    ASSERT_TRUE(theirs) << error;
    EXPECT_EQ(CompareWithAnsilove(*theirs, art->art, glyphs), "") << "picture " << kind;
  }
  std::cout << "[ glyphs that ansilove draws differently: " << Hex(glyphs) << "]\n";
}

// The opposite direction: ansilove draws the file our writer made, and the picture is compared
// with the cells we started from, without our ANSI reader in between.
TEST(ScreenAgainstOtherPrograms, OurAnsiArtAsAnsiloveDrawsIt) {
  if (!HaveProgram("ansilove")) GTEST_SKIP() << "ansilove missing";
  TempDir dir;
  // Besides the five controls our own round trip avoids, codes 0x07 and 0x08 are left out for
  // ansilove.
  ScreenArt art = MixedScreen({0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B});
  for (ArtCell& c : art.cells) c.attribute &= 0x7F;  // ansilove draws blinking cells as plain ones
  std::vector<std::string> notes;
  WriteFile(dir.path / "A.ANS", WriteScreen(ScreenFormat::Ans, art, Sauce{}, notes));
  ASSERT_EQ(RunTool("ansilove -o " + (dir.path / "A.PNG").string() + " " + (dir.path / "A.ANS").string() + " > /dev/null"), 0);
  std::string error;
  auto theirs = ReadPng(ReadFile(dir.path / "A.PNG"), error);
  ASSERT_TRUE(theirs) << error;
  // 25 rows of 16 pixels. Without this check a shorter picture would pass, because the comparison
  // stops at the last row it finds.
  EXPECT_EQ(theirs->height, 400);
  std::set<int> glyphs;
  EXPECT_EQ(CompareWithAnsilove(*theirs, art, glyphs), "");
  std::cout << "[ glyphs that ansilove draws differently: " << Hex(glyphs) << "]\n";
}

// Whether another character of the IBM VGA font draws the same cell, or
// its inverse (such cells read back as the character preferred).
bool AmbiguousInIbmFont(int ch) {
  // The same test as the one for our own font earlier, made on the IBM font's glyphs, because two
  // characters may look alike in one font and not in the other.
  std::span<const uint8_t, 16> g = IbmVgaGlyph8x16(static_cast<uint8_t>(ch));
  for (int other = 0; other < 256; ++other) {
    if (other == ch) continue;
    std::span<const uint8_t, 16> o = IbmVgaGlyph8x16(static_cast<uint8_t>(other));
    bool same = true, inverse = true;
    for (int y = 0; y < 16; ++y) {
      same = same && o[static_cast<size_t>(y)] == g[static_cast<size_t>(y)];
      inverse = inverse && o[static_cast<size_t>(y)] == static_cast<uint8_t>(~g[static_cast<size_t>(y)]);
    }
    if (same || inverse) return true;
  }
  return false;
}

// ansilove's pictures (in its 8- and 9-pixel cells) of our ANSI art and of
// img2txt's read back as the screen they show: every cell whose glyph is
// not ambiguous comes back exactly, and ansilove draws the screen read
// back pixel for pixel as it drew the first.
TEST(ScreenAgainstOtherPrograms, AnsilovePicturesReadBackAsTheScreen) {
  if (!HaveProgram("ansilove") || !HaveProgram("img2txt")) GTEST_SKIP() << "ansilove or img2txt (caca-utils) missing";
  TempDir dir;
  ScreenArt mixed = MixedScreen({0x07, 0x08, 0x09, 0x0A, 0x0D, 0x1A, 0x1B});
  for (ArtCell& c : mixed.cells) c.attribute &= 0x7F;  // ansilove draws blinking cells as plain ones
  std::vector<std::string> notes;
  WriteFile(dir.path / "MIXED.ANS", WriteScreen(ScreenFormat::Ans, mixed, Sauce{}, notes));
  WritePicture(dir.path / "DISC.PPM", 2);
  ASSERT_EQ(RunTool("img2txt -W 80 -H 25 -f ansi " + (dir.path / "DISC.PPM").string() + " > " +
                    (dir.path / "DISC.ANS").string()),
            0);
  struct Case {
    const char* name;
    const char* ans;
    const char* bits;  // ansilove's -b
    int minimumCompared;
  };
  // Our mixed screen has a clear glyph in most cells, so 1500 must be compared. The floor for the
  // disc is far lower, at 100, since its cells are chosen by img2txt.
  const Case cases[] = {
      {"our ANSI art, 8-pixel cells", "MIXED.ANS", "8", 1500},
      {"our ANSI art, 9-pixel cells", "MIXED.ANS", "9", 1500},
      {"img2txt's ANSI art", "DISC.ANS", "8", 100},
  };
  for (const Case& c : cases) {
    std::string error;
    // The expected cells are what our reader makes of the ANSI file, for both sources. They are
    // then compared with what is read from ansilove's picture of that same file.
    auto art = ReadScreen(ScreenFormat::Ans, ReadFile(dir.path / c.ans), error);
    ASSERT_TRUE(art) << c.name << ": " << error;
    std::string png = (dir.path / "THEIRS.PNG").string();
    ASSERT_EQ(RunTool(std::string("ansilove -b ") + c.bits + " -o " + png + " " + (dir.path / c.ans).string() +
                      " > /dev/null"),
              0)
        << c.name;
    std::vector<uint8_t> theirs = ReadFile(png);
    auto back = ReadScreen(ScreenFormat::Png, theirs, error);
    ASSERT_TRUE(back) << c.name << ": " << error;
    // The notes are searched for a mention of the font, whatever their number or order, to confirm
    // that the picture was recognised as drawn in the IBM font and not in ours.
    bool fontNoted = false;
    for (const std::string& n : back->notes) fontNoted = fontNoted || n.find("IBM VGA font") != std::string::npos;
    EXPECT_TRUE(fontNoted) << c.name;
    int exact = 0, compared = 0;
    for (size_t i = 0; i < 2000; ++i) {
      const ArtCell& a = art->art.cells[i];
      if (AmbiguousInIbmFont(a.character) || (a.attribute & 15) == ((a.attribute >> 4) & 7)) continue;
      ++compared;
      // Without iCE colours ansilove draws bit 7 (blinking) as nothing.
      exact += back->art.cells[i].character == a.character && back->art.cells[i].attribute == (a.attribute & 0x7F);
    }
    EXPECT_GE(compared, c.minimumCompared) << c.name;
    EXPECT_EQ(exact, compared) << c.name;
    // The screen read back, drawn by ansilove again.
    WriteFile(dir.path / "BACK.ANS", WriteScreen(ScreenFormat::Ans, back->art, Sauce{}, notes));
    std::string again = (dir.path / "AGAIN.PNG").string();
    ASSERT_EQ(RunTool(std::string("ansilove -b ") + c.bits + " -o " + again + " " + (dir.path / "BACK.ANS").string() +
                      " > /dev/null"),
              0);
    // Decodes the bytes kept from the first drawing, for comparison with the drawing of the screen
    // read back. This also covers the ambiguous cells skipped above: their character may differ,
    // but the picture may not.
    auto first = ReadPng(theirs, error);
    auto second = ReadPng(ReadFile(again), error);
    ASSERT_TRUE(first && second) << c.name << ": " << error;
    // Width and height are compared too, since pictures of different shape can hold the same
    // number of bytes.
    EXPECT_TRUE(first->width == second->width && first->height == second->height && first->rgb == second->rgb)
        << c.name << ": ansilove draws the screen read back differently";
  }
}

// Every character as ansilove draws it (a binary screen of four rows, so a
// picture 64 pixels high) reads back as itself, unless another character
// draws the same; the rows below the picture are blank.
TEST(ScreenAgainstOtherPrograms, AnsiloveDrawsEveryCharacterAsTheIbmFont) {
  if (!HaveProgram("ansilove")) GTEST_SKIP() << "ansilove missing";
  TempDir dir;
  std::vector<uint8_t> bin;
  // 320 cells make four rows of 80. Code n sits in cell n, so code 200 is at row 3, column 41, and
  // the last 64 cells are spaces.
  for (int i = 0; i < 320; ++i) {
    bin.push_back(static_cast<uint8_t>(i < 256 ? i : ' '));
    bin.push_back(0x1F);
  }
  WriteFile(dir.path / "ALL.BIN", bin);
  std::string png = (dir.path / "ALL.PNG").string();
  // A raw screen file does not say how wide it is, so the number of columns is given on the
  // command line.
  ASSERT_EQ(RunTool("ansilove -c 80 -o " + png + " " + (dir.path / "ALL.BIN").string() + " > /dev/null"), 0);
  std::string error;
  auto back = ReadScreen(ScreenFormat::Png, ReadFile(png), error);
  ASSERT_TRUE(back) << error;
  // Wrong codes are gathered before checking, so that one failure message lists them all.
  std::set<int> wrong;
  for (int code = 0; code < 256; ++code)
    if (!AmbiguousInIbmFont(code) && (back->art.cells[static_cast<size_t>(code)].character != code ||
                                      back->art.cells[static_cast<size_t>(code)].attribute != 0x1F))
      wrong.insert(code);
  EXPECT_EQ(Hex(wrong), "");
  // The picture ends after cell 319. The reader has to fill the remaining 21 rows with spaces in
  // light grey on black, not in the picture's white on blue.
  for (size_t i = 320; i < 2000; ++i) {
    EXPECT_EQ(back->art.cells[i].character, ' ') << i;
    EXPECT_EQ(back->art.cells[i].attribute, 0x07) << i;
  }
  bool rowsNoted = false;
  for (const std::string& n : back->notes) rowsNoted = rowsNoted || n.find("holds 4 rows") != std::string::npos;
  EXPECT_TRUE(rowsNoted);
}

}  // namespace
}  // namespace textshow
