// Writing a screen library: named rectangles of screens, each stored as a
// run-length packed record, behind an entry table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/screen_art.h"

namespace textshow {

struct LibraryEntry {
  std::string name;  // 1 to 8 characters, capitals, digits and signs, no blank
  ScreenArt art;
};

// The packed record of a rectangle as 16-bit words: top | left << 8,
// bottom | right << 8, then the cell stream. A run of 3 to 256 equal cells
// becomes a marker word (low byte 7, high byte the count less one) and the
// cell; a cell whose character is 7 always goes through a marker (count 0
// when it stands alone), since a plain word with low byte 7 would read as
// one. Runs go on across the ends of rows.
std::vector<uint16_t> PackRecordWords(const ScreenArt& art);

// Whether a name can be an entry name (see LibraryEntry).
bool ValidEntryName(const std::string& name);

// The library file: a memory-image header (FDh, segment 0, offset 0, the
// body's length), the body of words W[0] = number of entries, W[1] = 26,
// W[2..6] = 0, entry i at W[7i..7i+6] (record index, two unused words,
// the name NUL-padded to 8 bytes), the records after the table in entry
// order, and the trailing 1Ah. Throws std::invalid_argument for a bad
// name or a body beyond 65535 bytes.
std::vector<uint8_t> LibraryFileBytes(const std::vector<LibraryEntry>& entries);

}  // namespace textshow
