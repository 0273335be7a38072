// The screen library writer: the run-length packing against a decoder of
// the test's own, the marker rule for character 7, the file layout, and
// the library read back by the player's OPEN and unpacking.
#include <gtest/gtest.h>

#include <array>

#include "authoring/library_writer.h"
#include "console/regions.h"
#include "screens/library.h"
#include "show_runner.h"

namespace textshow {
namespace {

// The test's own reading of a packed cell stream: a word with low byte 7
// is a marker whose high byte is the count less one of the cell after it.
std::vector<ArtCell> Unpack(const std::vector<uint16_t>& words, size_t cells) {
  std::vector<ArtCell> out;
  // Words 0 and 1 are the corners of the rectangle; the cells start after them.
  size_t i = 2;
  while (out.size() < cells && i < words.size()) {
    uint16_t w = words[i++];
    size_t count = 1;
    if ((w & 0xFF) == 7) {
      // The count is stored less one, so FF07h stands for 256 cells, the longest run one marker
      // can give.
      count = (w >> 8) + 1;
      // A marker with no cell after it ends the reading; the result is then too short, which the
      // caller sees from its size.
      if (i >= words.size()) break;
      // This word is taken as a cell without looking at its low byte, which is how character 7
      // itself gets through.
      w = words[i++];
    }
    for (size_t k = 0; k < count && out.size() < cells; ++k)
      out.push_back(ArtCell{static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)});
  }
  return out;
}

// Checks that every word that is not a marker's cell is either a marker or
// a plain cell whose character is not 7.
void ExpectMarkerRule(const std::vector<uint16_t>& words, const std::string& name) {
  // The walk must step over the cell of each marker. Taking that cell for a marker when its
  // character is 7 would put the rest of the stream out of step.
  for (size_t i = 2; i < words.size(); ++i) {
    if ((words[i] & 0xFF) == 7) {
      ++i;  // the cell after a marker may hold anything, character 7 too
      ASSERT_LT(i, words.size()) << name << ": a marker at the end of the stream";
    }
  }
}

// Nothing is checked here, so that the refusal test can also build art with an inverted rectangle
// or too few cells.
ScreenArt Art(int top, int left, int bottom, int right, const std::vector<ArtCell>& cells) {
  ScreenArt a;
  a.top = top;
  a.left = left;
  a.bottom = bottom;
  a.right = right;
  a.cells = cells;
  return a;
}

std::vector<ArtCell> Repeat(ArtCell c, size_t n) { return std::vector<ArtCell>(n, c); }

std::vector<ArtCell> Join(std::initializer_list<std::vector<ArtCell>> parts) {
  std::vector<ArtCell> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(PackedRecord, RoundTripsAndKeepsTheMarkerRule) {
  const ArtCell a{'A', 0x07}, b{' ', 0x17}, bell{7, 0x0F}, bell2{7, 0x4E};
  struct Case {
    const char* name;
    int rows, columns;
    std::vector<ArtCell> cells;
    size_t words;  // the stream's length in words, header excluded
  };
  // A run costs two words, a marker and a cell. A pair therefore gains nothing and stays plain,
  // while three equal cells save one word. 257 equal cells take 2 words for 256 and 1 for the cell
  // left over, and the 63 others take 2 more: 5 in all.
  const Case cases[] = {
      {"single cells", 1, 3, {a, b, a}, 3},
      {"a pair stays plain", 1, 3, {a, b, b}, 3},
      {"three make a run", 1, 4, {a, b, b, b}, 3},
      {"a run of 256 is one marker", 4, 64, Repeat(b, 256), 2},
      {"257 need a run, a cell and a run", 4, 80, Join({Repeat(b, 257), Repeat(a, 63)}), 5},
      {"a lone bell goes through a marker", 1, 3, {a, bell, a}, 4},
      {"two bells", 1, 2, {bell, bell}, 2},
      {"different bells", 1, 2, {bell, bell2}, 4},
      {"a run across rows", 3, 5, Join({Repeat(a, 2), Repeat(b, 11), Repeat(a, 2)}), 6},
  };
  for (const Case& c : cases) {
    // The record starts at row 2, so the bottom row is 1 + rows; with top and left unequal,
    // swapped bytes in the header would show.
    ScreenArt art = Art(2, 1, 1 + c.rows, c.columns, c.cells);
    std::vector<uint16_t> words = PackRecordWords(art);
    ASSERT_GE(words.size(), 2u) << c.name;
    EXPECT_EQ(words[0], 2 | (1 << 8)) << c.name;
    // Row in the low byte, column in the high one: 4 rows of 80 columns end at row 5, column 80,
    // which is 5005h.
    EXPECT_EQ(words[1], (1 + c.rows) | (c.columns << 8)) << c.name;
    // The round trip alone would also accept a stream with no runs at all; the exact length pins
    // down where the writer uses them.
    EXPECT_EQ(words.size() - 2, c.words) << c.name;
    ExpectMarkerRule(words, c.name);
    std::vector<ArtCell> back = Unpack(words, c.cells.size());
    ASSERT_EQ(back.size(), c.cells.size()) << c.name;
    for (size_t i = 0; i < back.size(); ++i) {
      EXPECT_EQ(back[i].character, c.cells[i].character) << c.name << " cell " << i;
      EXPECT_EQ(back[i].attribute, c.cells[i].attribute) << c.name << " cell " << i;
    }
  }
}

TEST(PackedRecord, ALoneBellIsMarkerCountZeroThenTheCell) {
  std::vector<uint16_t> words = PackRecordWords(Art(1, 1, 1, 1, {ArtCell{7, 0x0F}}));
  // The two equal words are the corners 1,1 and 1,1. Written without its marker, the cell 0F07h
  // would itself be read as a marker for 0Fh + 1 = 16 cells.
  EXPECT_EQ(words, (std::vector<uint16_t>{0x0101, 0x0101, 0x0007, 0x0F07}));
}

std::vector<LibraryEntry> SampleEntries() {
  std::vector<ArtCell> logo;
  // Every ninth cell is a character 7, starting with the first. A row has 41 cells, no multiple of
  // 9, so these cells shift columns from row to row.
  for (int i = 0; i < 6 * 41; ++i) logo.push_back(ArtCell{static_cast<uint8_t>(i % 9 == 0 ? 7 : 'a' + i % 26), 0x1E});
  // The three cover different edges: lone cells of character 7, a full screen of one cell that
  // needs several runs (2000 = 7 * 256 + 208), and a single cell in the last corner under a name
  // of 8 characters, which leaves no room for padding.
  return {
      {"LOGO", Art(5, 20, 10, 60, logo)},
      {"FULL", Art(1, 1, 25, 80, Repeat(ArtCell{0xB0, 0x19}, 2000))},
      {"A1-_8CHR", Art(25, 80, 25, 80, {ArtCell{'Z', 0x4F}})},
  };
}

// The body starts after 7 header bytes and its words are low byte first, so word 1 is in bytes 9
// and 10.
uint16_t WordAt(const std::vector<uint8_t>& f, size_t k) { return static_cast<uint16_t>(f[7 + 2 * k] | (f[8 + 2 * k] << 8)); }

TEST(LibraryFile, HeaderTableNamesAndRecords) {
  std::vector<LibraryEntry> entries = SampleEntries();
  std::vector<uint8_t> f = LibraryFileBytes(entries);
  ASSERT_GT(f.size(), 8u);
  EXPECT_EQ(f[0], 0xFD);
  EXPECT_EQ(f[5] | (f[6] << 8), static_cast<int>(f.size() - 8));  // the body's length
  EXPECT_EQ(f.back(), 0x1A);
  EXPECT_EQ(WordAt(f, 0), entries.size());
  EXPECT_EQ(WordAt(f, 1), 26);
  for (size_t k = 2; k <= 6; ++k) EXPECT_EQ(WordAt(f, k), 0) << k;
  // Records are counted in words from the start of the body. The table takes 7 words for the head
  // and 7 for each entry, so with three entries the first record starts at word 28.
  size_t expectedRecord = 7 * (entries.size() + 1);
  for (size_t i = 1; i <= entries.size(); ++i) {
    const LibraryEntry& e = entries[i - 1];
    size_t s = WordAt(f, 7 * i);
    EXPECT_EQ(s, expectedRecord) << e.name;
    std::string name;
    // An entry is 14 bytes: the index of its record in the first two, four more that are not
    // looked at here, then the name in the last eight.
    for (size_t k = 0; k < 8; ++k) name += static_cast<char>(f[7 + 14 * i + 6 + k]);
    std::string padded = e.name + std::string(8 - e.name.size(), '\0');
    EXPECT_EQ(name, padded) << e.name;
    std::vector<uint16_t> record = PackRecordWords(e.art);
    for (size_t k = 0; k < record.size(); ++k) ASSERT_EQ(WordAt(f, s + k), record[k]) << e.name << " word " << k;
    // The next record must follow directly, with no gap; after the last one the sum gives the file
    // size.
    expectedRecord += record.size();
  }
  EXPECT_EQ(7 + 2 * expectedRecord + 1, f.size());
}

TEST(LibraryFile, RefusesBadNamesRectanglesAndSizes) {
  const ArtCell c{'x', 7};
  struct Case {
    const char* name;
    LibraryEntry entry;
  };
  // Each case breaks one rule and keeps the others: the bad names come with a good single cell,
  // and the rectangle reaching row 26 has the two cells it asks for.
  const Case cases[] = {
      {"empty name", {"", Art(1, 1, 1, 1, {c})}},
      {"nine characters", {"TOOLONGNM", Art(1, 1, 1, 1, {c})}},
      {"lower case", {"logo", Art(1, 1, 1, 1, {c})}},
      {"a blank", {"MY LOGO", Art(1, 1, 1, 1, {c})}},
      {"off the screen", {"LOW", Art(25, 1, 26, 1, {c, c})}},
      {"inverted", {"INV", Art(5, 5, 4, 5, {})}},
      {"cells missing", {"SHORT", Art(1, 1, 1, 3, {c})}},
  };
  for (const Case& k : cases) EXPECT_THROW(LibraryFileBytes({k.entry}), std::invalid_argument) << k.name;
  // Seventeen screens of distinct cells do not fit 65535 bytes.
  std::vector<LibraryEntry> many;
  // Alternating characters leave no runs, so a screen packs to 2002 words or 4004 bytes. Seventeen
  // make 68068 bytes, while sixteen with their table would come to 64302 and still fit.
  for (int i = 0; i < 17; ++i) {
    std::vector<ArtCell> cells;
    for (int k = 0; k < 2000; ++k) cells.push_back(ArtCell{static_cast<uint8_t>('a' + k % 2), 7});
    many.push_back({"S" + std::to_string(i), Art(1, 1, 25, 80, cells)});
  }
  EXPECT_THROW(LibraryFileBytes(many), std::invalid_argument);
  EXPECT_TRUE(ValidEntryName("A1-_8CHR"));
  // A byte of 80h is negative where char is signed, so the check of a name must not depend on the
  // sign.
  EXPECT_FALSE(ValidEntryName("A\x80"));
}

TEST(LibraryFile, ThePlayerOpensItAndUnpacksEveryEntry) {
  std::vector<LibraryEntry> entries = SampleEntries();
  std::vector<uint8_t> bytes = LibraryFileBytes(entries);
  testing::TempDir dir;
  testing::WriteBytes(dir.path / "SAMPLE.LBR", std::string(bytes.begin(), bytes.end()));
  Machine m = testing::MakeTestMachine();
  m.files.carrierDir = dir.path.string();
  ScreenLibrary library;
  ASSERT_EQ(LoadLibrary(m, "SAMPLE.LBR", library), 0);
  ASSERT_GE(library.words.size(), 7u);
  for (size_t i = 1; i <= entries.size(); ++i) {
    const LibraryEntry& e = entries[i - 1];
    // The player holds the words as signed; without the cast an index above 32767 would turn into
    // a huge size_t.
    size_t s = static_cast<uint16_t>(library.words[7 * i]);
    ASSERT_LT(s, library.words.size()) << e.name;
    // No sample entry holds this cell, so a write outside the rectangle, or a cell left out inside
    // it, shows up.
    std::vector<Cell> page(2000, MakeCell('.', 0x70));
    // The span runs on to the end of the library, so unpacking has to stop by the size of the
    // rectangle and not by the end of the words.
    UnpackRegion(m, std::span<const int16_t>(library.words).subspan(s), page, 0);
    for (int r = 1; r <= 25; ++r) {
      for (int col = 1; col <= 80; ++col) {
        Cell got = page[static_cast<size_t>((r - 1) * 80 + col - 1)];
        bool inside = r >= e.art.top && r <= e.art.bottom && col >= e.art.left && col <= e.art.right;
        Cell want = MakeCell('.', 0x70);
        if (inside) {
          // The cells of an entry are stored row by row from its own corner: for LOGO, (6,20) is
          // index 1 * 41 + 0 = 41.
          const ArtCell& a = e.art.cells[static_cast<size_t>((r - e.art.top) * e.art.Columns() + col - e.art.left)];
          want = MakeCell(a.character, a.attribute);
        }
        ASSERT_EQ(got, want) << e.name << " at " << r << "," << col;
      }
    }
  }
}

}  // namespace
}  // namespace textshow
