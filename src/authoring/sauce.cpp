// Reading and writing SAUCE records.
#include "authoring/sauce.h"

#include <cstring>

namespace textshow {

namespace {

// Bytes in one line of the comment block; the lines have a fixed width, so their count alone gives
// the block's size.
constexpr size_t kCommentLine = 64;

// A fixed-width text field without its padding (blanks or NULs).
std::string Field(std::span<const uint8_t> bytes, size_t at, size_t length) {
  std::string s(reinterpret_cast<const char*>(bytes.data() + at), length);
  // The length 2 is needed: without it the NUL would end the literal and only blanks would be
  // trimmed. A field of padding alone gives an empty string.
  size_t end = s.find_last_not_of(std::string(" \0", 2));
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Low byte first: 50h 00h is 80.
uint16_t Word(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Writes exactly length bytes, cutting a longer text and padding a shorter one, so the fields
// after it keep their offsets.
void PutField(std::vector<uint8_t>& out, const std::string& s, size_t length, char pad) {
  for (size_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(i < s.size() ? s[i] : pad));
}

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w & 0xFF));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

}  // namespace

std::optional<SauceSplit> ReadSauce(std::span<const uint8_t> file) {
  if (file.size() < kSauceBytes) return std::nullopt;
  std::span<const uint8_t> r = file.subspan(file.size() - kSauceBytes);
  if (std::memcmp(r.data(), "SAUCE00", 7) != 0) return std::nullopt;
  SauceSplit s;
  s.sauce.title = Field(r, 7, 35);
  s.sauce.author = Field(r, 42, 20);
  s.sauce.group = Field(r, 62, 20);
  s.sauce.date = Field(r, 82, 8);
  // The top byte is widened before its shift, which would otherwise reach the sign bit of an int.
  s.sauce.fileSize = static_cast<uint32_t>(r[90] | (r[91] << 8) | (r[92] << 16) | (uint32_t{r[93]} << 24));
  s.sauce.dataType = r[94];
  s.sauce.fileType = r[95];
  s.sauce.width = Word(r, 96);
  s.sauce.height = Word(r, 98);
  s.sauce.commentLines = r[104];
  s.sauce.flags = r[105];
  s.sauce.font = Field(r, 106, 22);
  size_t end = file.size() - kSauceBytes;
  // A comment block "COMNT" and its lines stands before the record when
  // the record counts them and they are there.
  size_t comments = 5 + kCommentLine * static_cast<size_t>(s.sauce.commentLines);
  // Two comment lines make a block of 5 + 128 = 133 bytes. The size test keeps the subtraction
  // from wrapping; without a COMNT mark there, the bytes stay part of the data.
  if (s.sauce.commentLines > 0 && end >= comments &&
      std::memcmp(file.data() + end - comments, "COMNT", 5) == 0)
    end -= comments;
  // Takes off one Ctrl-Z at most; an earlier one remains data.
  if (end > 0 && file[end - 1] == 0x1A) --end;
  s.dataEnd = end;
  return s;
}

// Gives 129 bytes, the Ctrl-Z and the 128 of the record, in the order of the offsets that
// ReadSauce uses.
std::vector<uint8_t> SauceBytes(const Sauce& sauce) {
  std::vector<uint8_t> out;
  out.push_back(0x1A);
  PutField(out, "SAUCE00", 7, ' ');
  PutField(out, sauce.title, 35, ' ');
  PutField(out, sauce.author, 20, ' ');
  PutField(out, sauce.group, 20, ' ');
  PutField(out, sauce.date, 8, ' ');
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(sauce.fileSize >> (8 * i)));
  out.push_back(sauce.dataType);
  out.push_back(sauce.fileType);
  PutWord(out, sauce.width);
  PutWord(out, sauce.height);
  // These two words fill offsets 100 to 103, which ReadSauce skips, and bring the comment count to
  // 104.
  PutWord(out, 0);
  PutWord(out, 0);
  out.push_back(0);  // no comment lines
  out.push_back(sauce.flags);
  PutField(out, sauce.font, 22, '\0');
  return out;
}

}  // namespace textshow
