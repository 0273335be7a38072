// SAUCE, the 128-byte record that ANSI art and other text art files carry
// at their end (after a Ctrl-Z and an optional comment block): title,
// author, group, date, and what the art is (its width and height, whether
// bit 7 of an attribute means blinking or a bright background).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace textshow {

inline constexpr size_t kSauceBytes = 128;

struct Sauce {
  std::string title;   // up to 35 characters
  std::string author;  // up to 20
  std::string group;   // up to 20
  std::string date;    // CCYYMMDD, or empty
  uint32_t fileSize = 0;
  uint8_t dataType = 1;  // 1 character art, 5 binary text
  uint8_t fileType = 1;  // with data type 1: 0 ASCII, 1 ANSi; with 5: width / 2
  uint16_t width = 80;   // TInfo1 (data type 1)
  uint16_t height = 25;  // TInfo2 (data type 1)
  uint8_t flags = 0;     // bit 0: iCE colours (bit 7 = bright background); bits 1-2 letter spacing
  std::string font;      // TInfoS, "IBM VGA" and the like
  int commentLines = 0;
};

// The record at the end of a file and where the art's data ends (before
// the Ctrl-Z, the comment block and the record); nothing when the file has
// no SAUCE record.
struct SauceSplit {
  Sauce sauce;
  size_t dataEnd = 0;
};
std::optional<SauceSplit> ReadSauce(std::span<const uint8_t> file);

// The Ctrl-Z that ends the data, and the record (no comment block).
std::vector<uint8_t> SauceBytes(const Sauce& sauce);

}  // namespace textshow
