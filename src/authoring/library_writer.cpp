// The screen library writer and the run-length packing of its records.
#include "authoring/library_writer.h"

#include <stdexcept>

namespace textshow {

namespace {

// Turns named screen rectangles into the bytes of one library file. LibraryFileBytes reserves the
// header words and the entry table first, then takes the entries in order: it checks one, notes
// where its record will start, and appends the words PackRecordWords makes of its cells. Only when
// the body is whole is its length known, so the file header is written last, in front of it. Bad
// input throws along the way, so a caller gets a whole file or none.
constexpr uint8_t kMarker = 7;
constexpr size_t kMaxRun = 256;
constexpr size_t kMaxBodyBytes = 65535;

uint16_t CellWord(const ArtCell& c) { return static_cast<uint16_t>(c.character | (c.attribute << 8)); }

bool SameCell(const ArtCell& a, const ArtCell& b) { return a.character == b.character && a.attribute == b.attribute; }

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w & 0xFF));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

}  // namespace

std::vector<uint16_t> PackRecordWords(const ScreenArt& art) {
  std::vector<uint16_t> words;
  words.push_back(static_cast<uint16_t>(art.top | (art.left << 8)));
  words.push_back(static_cast<uint16_t>(art.bottom | (art.right << 8)));
  const std::vector<ArtCell>& cells = art.cells;
  size_t i = 0;
  while (i < cells.size()) {
    size_t run = 1;
    while (i + run < cells.size() && run < kMaxRun && SameCell(cells[i + run], cells[i])) ++run;
    bool bell = cells[i].character == kMarker;
    // A pair takes two words either way, so a marker pays from three cells on. Five cells of
    // character 41h with attribute 7 become 0407h, 0741h: the count less one in the high byte,
    // then the cell.
    if (run >= 3 || bell) {
      words.push_back(static_cast<uint16_t>(kMarker | ((run - 1) << 8)));
      words.push_back(CellWord(cells[i]));
    } else {
      for (size_t k = 0; k < run; ++k) words.push_back(CellWord(cells[i]));
    }
    i += run;
  }
  return words;
}

bool ValidEntryName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c >= 127 || (c >= 'a' && c <= 'z')) return false;
  }
  return true;
}

std::vector<uint8_t> LibraryFileBytes(const std::vector<LibraryEntry>& entries) {
  // Word indexes: the 7 header words, 7 words per entry, then the records.
  std::vector<uint16_t> body(7 + 7 * entries.size(), 0);
  body[0] = static_cast<uint16_t>(entries.size());
  body[1] = 26;
  for (size_t e = 0; e < entries.size(); ++e) {
    const LibraryEntry& entry = entries[e];
    if (!ValidEntryName(entry.name))
      throw std::invalid_argument("\"" + entry.name + "\" is no entry name: 1 to 8 capitals, digits or signs");
    const ScreenArt& a = entry.art;
    if (a.top < 1 || a.left < 1 || a.bottom > 25 || a.right > 80 || a.top > a.bottom || a.left > a.right)
      throw std::invalid_argument("the rectangle of " + entry.name + " does not lie on the 80 x 25 screen");
    if (a.cells.size() != static_cast<size_t>(a.Rows() * a.Columns()))
      throw std::invalid_argument("the cells of " + entry.name + " do not fill its rectangle");
    size_t at = 7 * (e + 1);
    size_t record = body.size();
    // Index 8000h is byte 65536, already past the limit, so stopping here also keeps the index
    // whole in its 16-bit table word.
    if (record > 0x7FFF) throw std::invalid_argument("the library body is larger than 65535 bytes");
    body[at] = static_cast<uint16_t>(record);
    for (size_t k = 0; k < 8; ++k) {
      uint8_t c = k < entry.name.size() ? static_cast<uint8_t>(entry.name[k]) : 0;
      size_t word = at + 3 + k / 2;
      // Two name bytes share a word, the even one low: "AB" is stored as 4241h. The mask keeps the
      // half written before.
      body[word] = static_cast<uint16_t>(k % 2 == 0 ? (body[word] & 0xFF00) | c : (body[word] & 0x00FF) | (c << 8));
    }
    std::vector<uint16_t> packed = PackRecordWords(entry.art);
    body.insert(body.end(), packed.begin(), packed.end());
  }
  size_t bodyBytes = body.size() * 2;
  // The check in the loop sees only where records start; this one also catches a last record that
  // runs past the end.
  if (bodyBytes > kMaxBodyBytes) throw std::invalid_argument("the library body is larger than 65535 bytes");
  std::vector<uint8_t> out = {0xFD, 0x00, 0x00, 0x00, 0x00};
  PutWord(out, static_cast<uint16_t>(bodyBytes));
  for (uint16_t w : body) PutWord(out, w);
  out.push_back(0x1A);
  return out;
}

}  // namespace textshow
