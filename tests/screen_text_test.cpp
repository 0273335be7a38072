// The text form of screens: the code page 437 reverse lookup, UTF-8
// decoding, the reader's rules and faults, and the screen file it writes,
// read back by LOAD.
#include <gtest/gtest.h>

#include "authoring/utf8.h"
#include "authoring/dos_text.h"
#include "authoring/screen_file.h"
#include "authoring/screen_text.h"
#include "base/cp437.h"
#include "show_runner.h"

namespace textshow {
namespace {

// Follows a drawn screen from its UTF-8 source to the display. Source puts together the text form,
// ParseScreenText turns it into a ScreenArt of character and attribute cells, ScreenFileBytes
// writes those as a memory-image file, and a real LOAD in a show must put the same cells on the
// screen. The glyph lookup and the UTF-8 decoder are also tested alone, as is the encoder for DOS
// text. The parser, decoder and encoder report a fault as an empty result plus an offset or a
// message, while ScreenFileBytes throws.
std::string Utf8(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

TEST(Cp437Reverse, EveryGlyphComesBackToItsByte) {
  // Code 0 is left out because it cannot make the round trip: its blank comes back as 20h.
  for (int code = 1; code < 256; ++code) {
    auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code) << code;
  }
}

TEST(Cp437Reverse, BlankIsTheSpaceAndUnknownGlyphsAreRefused) {
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);  // not 00h, which also draws as a blank
  EXPECT_EQ(UnicodeToCp437(U'•'), 0x07);
  EXPECT_EQ(UnicodeToCp437(U'█'), 0xDB);
  EXPECT_EQ(UnicodeToCp437(0x00A0), 0xFF);
  // U+25B6 looks much like the glyph of code 10h, which is U+25BA, but near matches are not
  // accepted. U+1F600 does not fit in 16 bits, so a lookup that cut it short could find a wrong
  // glyph.
  for (char32_t cp : {char32_t{0x0000}, char32_t{0x0009}, char32_t{0x20AC}, char32_t{0x25B6}, char32_t{0x1F600}})
    EXPECT_FALSE(UnicodeToCp437(cp).has_value()) << static_cast<unsigned>(cp);
}

TEST(Utf8, DecodesAndRefusesMalformedText) {
  size_t at = 99;
  // One sequence each of one, two, three and four bytes.
  auto ok = DecodeUtf8("a\xC3\xA9\xE2\x96\x88\xF0\x9F\x98\x80", at);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, (std::u32string{U'a', 0xE9, 0x2588, 0x1F600}));
  struct Case {
    const char* name;
    std::string bytes;
    size_t at;
  };
  // The offset reported is where the faulty sequence starts, not the byte that breaks it: in "a",
  // E2h, 96h it is 1, and for C3h followed by "(" it is 0. The overlong pair would decode to "/",
  // the surrogate to U+D800, and the F4h sequence to U+110000.
  const Case cases[] = {
      {"stray continuation", "ab\x80", 2},
      {"truncated", "a\xE2\x96", 1},
      {"overlong", "\xC0\xAF", 0},
      {"surrogate", "x\xED\xA0\x80", 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"bad lead byte", "\xFF", 0},
      {"continuation missing", "\xC3(", 0},
  };
  for (const Case& c : cases) {
    // 99 is no valid offset here, so a decoder that forgets to set it cannot pass on the value of
    // the previous case.
    at = 99;
    EXPECT_FALSE(DecodeUtf8(c.bytes, at).has_value()) << c.name;
    EXPECT_EQ(at, c.at) << c.name;
  }
}

// A small source with the given rows (text rows and colour rows alike).
std::string Source(const std::string& head, const std::vector<std::string>& text, const std::vector<std::string>& colours) {
  // The head must end with its own line break, since @text follows directly and has to start a
  // line.
  std::string s = head + "@text\n";
  for (const auto& t : text) s += t + "\n";
  s += "@colours\n";
  for (const auto& c : colours) s += c + "\n";
  return s;
}

TEST(ScreenText, ReadsARectangleWithPaddingAndContinuedColours) {
  // Rows 5 to 7 and columns 20 to 25 make 3 rows of 6 cells, hence the 18 below. The head also
  // brings in a comment line, a remark after a legend colour, and a blank line, all of which the
  // reader must pass over.
  std::string src = Source("' a comment\n@legend\nb 1F white on blue\ny 1E\n\n@rect 5,20,7,25\n",
                           {"AB█", "", "•••┌─┐"}, {"byb", "y", "bbbbby"});
  std::string error;
  auto art = ParseScreenText(src, error);
  ASSERT_TRUE(art.has_value()) << error;
  EXPECT_EQ(art->top, 5);
  EXPECT_EQ(art->left, 20);
  EXPECT_EQ(art->bottom, 7);
  EXPECT_EQ(art->right, 25);
  ASSERT_EQ(art->cells.size(), 18u);
  // Row and column count from 0 at the rectangle's own corner, so at(0, 0) is screen position (5,
  // 20).
  auto at = [&](int r, int c) { return art->cells[static_cast<size_t>(r * 6 + c)]; };
  EXPECT_EQ(at(0, 0).character, 'A');
  EXPECT_EQ(at(0, 2).character, 0xDB);
  EXPECT_EQ(at(0, 3).character, ' ');  // padded with blanks
  EXPECT_EQ(at(0, 0).attribute, 0x1F);
  EXPECT_EQ(at(0, 1).attribute, 0x1E);
  EXPECT_EQ(at(0, 5).attribute, 0x1F);  // the row goes on with its last letter
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(at(1, c).character, ' ');
    EXPECT_EQ(at(1, c).attribute, 0x1E);
  }
  EXPECT_EQ(at(2, 0).character, 0x07);
  EXPECT_EQ(at(2, 3).character, 0xDA);
  EXPECT_EQ(at(2, 5).attribute, 0x1E);
}

TEST(ScreenText, TheWholeScreenIsTheDefaultAndCrLfIsAccepted) {
  // Without @rect the reader expects all 25 rows. Empty text rows are allowed and become blanks,
  // but a colour row needs at least one letter, so each gets a dot, which is an ordinary legend
  // letter here.
  std::vector<std::string> text(25, ""), colours(25, ".");
  text[24] = std::string(80, 'x');
  std::string src = Source("@legend\r\n. 07\r\n", text, colours);
  std::string error;
  auto art = ParseScreenText(src, error);
  ASSERT_TRUE(art.has_value()) << error;
  EXPECT_TRUE(art->IsFullScreen());
  EXPECT_EQ(art->cells[24 * 80 + 79].character, 'x');
  EXPECT_EQ(art->cells[0].character, ' ');
}

TEST(ScreenText, FaultsNameTheirLine) {
  std::vector<std::string> two = {"ab", "cd"}, colours = {"b", "b"};
  const std::string head = "@legend\nb 1F\n@rect 1,1,2,3\n";
  struct Case {
    const char* name;
    std::string source;
    const char* message;  // a part of the error
  };
  const Case cases[] = {
      {"no @text", "@legend\nb 1F\n", "no @text"},
      {"no legend", "@rect 1,1,1,1\n@text\nx\n@colours\nb\n", "no legend"},
      {"legend without hex", "@legend\nb zz\n@text\n", "line 2"},
      {"legend letter twice", "@legend\nb 1F\nb 1E\n@text\n", "given twice"},
      {"blank as a letter", "@legend\n  1F\n@text\n", "line 2"},
      {"bad rect", "@legend\nb 1F\n@rect 1,1,26,80\n@text\n", "line 3"},
      {"inverted rect", "@legend\nb 1F\n@rect 5,5,4,10\n@text\n", "line 3"},
      {"unknown directive", "@legend\nb 1F\n@size 3\n@text\n", "unknown directive"},
      {"stray text in the head", "hello\n@legend\nb 1F\n@text\n", "line 1"},
      {"too few text rows", head + "@text\nab\n", "text rows"},
      {"text row too long", Source(head, {"abcd", "x"}, colours), "line 5"},
      {"not a glyph", Source(head, {"a\t", "x"}, colours), "U+0009"},
      {"not UTF-8", Source(head, {"a\xFF", "x"}, colours), "not UTF-8"},
      {"no @colours", head + "@text\nab\ncd\nb\n", "@colours"},
      {"unknown letter", Source(head, two, {"b", "q"}), "'q' is not in the legend"},
      {"empty colour row", Source(head, two, {"b", ""}), "at least one"},
      {"colour row too long", Source(head, two, {"bbbb", "b"}), "longer"},
      {"too few colour rows", head + "@text\nab\ncd\n@colours\nb\n", "colour rows"},
      {"text after the colours", Source(head, two, colours) + "more\n", "after the last colour row"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseScreenText(c.source, error).has_value()) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

ScreenArt Pattern() {
  ScreenArt art;
  art.cells.resize(2000);
  // The character steps by 7, which shares no factor with 256, so it goes through all byte values
  // before repeating, while the attribute changes every third cell. Shifted cells or swapped bytes
  // therefore show.
  for (size_t i = 0; i < art.cells.size(); ++i)
    art.cells[i] = ArtCell{static_cast<uint8_t>(i * 7 + 1), static_cast<uint8_t>(i / 3)};
  return art;
}

TEST(ScreenFile, HeaderCellsAndTrailingByte) {
  ScreenArt art = Pattern();
  std::vector<uint8_t> f = ScreenFileBytes(art);
  ASSERT_EQ(f.size(), 7u + 4000u + 1u);
  EXPECT_EQ(f[0], 0xFD);
  EXPECT_EQ(f[1] | (f[2] << 8), 0xB800);  // segment
  EXPECT_EQ(f[3] | (f[4] << 8), 0);       // offset
  EXPECT_EQ(f[5] | (f[6] << 8), 4000);    // length
  for (size_t i = 0; i < 2000; ++i) {
    ASSERT_EQ(f[7 + 2 * i], art.cells[i].character) << i;
    ASSERT_EQ(f[8 + 2 * i], art.cells[i].attribute) << i;
  }
  EXPECT_EQ(f.back(), 0x1A);
  ScreenArt part;
  // 800 cells are exactly 10 rows of 80, so the cell count agrees with the rectangle, and the
  // refusal can only come from its not being the full screen.
  part.bottom = 10;
  part.cells.resize(800);
  EXPECT_THROW(ScreenFileBytes(part), std::invalid_argument);
}

TEST(ScreenFile, LoadShowsWhatTheSourceDrew) {
  std::vector<std::string> text(25, ""), colours(25, ".");
  text[0] = "┌── textshow ──┐";
  text[12] = "  Grüße • ░▒▓█ ☺";
  // The dots cover columns 1, 2 and 8, and the last one carries on to column 80; the y's colour
  // columns 3 to 7.
  colours[12] = "..yyyyy.";
  text[24] = std::string(79, '=') + "►";
  std::string error;
  auto art = ParseScreenText(Source("@legend\n. 1F\ny CE\n", text, colours), error);
  ASSERT_TRUE(art.has_value()) << error;
  std::vector<uint8_t> bytes = ScreenFileBytes(*art);
  testing::TempDir dir;
  testing::WriteBytes(dir.path / "ART.SCR", std::string(bytes.begin(), bytes.end()));
  testing::ShowRun run = testing::RunShowIn(dir, testing::CrLf({"LOAD ART.SCR 1", "SLEEP 0"}));
  ASSERT_EQ(run.status, 4) << run.err;  // the SLEEP waits for a key that never comes
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const ArtCell& cell = art->cells[static_cast<size_t>((r - 1) * 80 + c - 1)];
      ASSERT_EQ(run.Char(r, c), cell.character) << r << "," << c;
      ASSERT_EQ(run.Attr(r, c), cell.attribute) << r << "," << c;
    }
  // The loop compares the screen with the parser's own result, so a glyph or colour misread by the
  // parser would pass there. These fixed values tie both to the source text.
  EXPECT_EQ(run.Char(13, 5), 0x81);  // ü
  EXPECT_EQ(run.Char(13, 9), 0x07);  // •
  EXPECT_EQ(run.Attr(13, 3), 0xCE);
  EXPECT_EQ(run.Attr(13, 8), 0x1F);
  EXPECT_EQ(run.Char(25, 80), 0x10);
}

TEST(DosText, EncodesGlyphsAndRefusesBytesThatEndLines) {
  std::string error;
  // The line ends pass through as they stand, both CR LF and a lone LF, while the glyphs become
  // single bytes.
  auto ok = EncodeDosText("PRINT \"► ·\"\r\nÉ\n", error);
  ASSERT_TRUE(ok.has_value()) << error;
  EXPECT_EQ(*ok, (std::vector<uint8_t>{'P', 'R', 'I', 'N', 'T', ' ', '"', 0x10, ' ', 0xFA, '"', '\r', '\n', 0x90, '\n'}));
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  // The first three glyphs do have codes, 1Ah, 0Ah and 0Dh, but in a DOS text file those bytes
  // mean end of file or end of line, so they must be refused here even though a screen cell may
  // hold them.
  const Case cases[] = {
      {"Ctrl-Z", "ab\n" + Utf8(0x2192), "line 2, column 1"},
      {"line feed glyph", Utf8(0x25D9), "line-end"},
      {"carriage return glyph", "x" + Utf8(0x266A), "column 2"},
      {"tab", "a\tb", "control character"},
      {"no glyph", "price: " + Utf8(0x20AC), "no code page 437 glyph"},
      {"not UTF-8", "\xC3", "not UTF-8"},
  };
  for (const Case& c : cases) {
    // Cleared so that a message left from the previous case cannot satisfy the search.
    error.clear();
    EXPECT_FALSE(EncodeDosText(c.text, error).has_value()) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace textshow
