// Screen libraries: one file of named, run-length packed screens, read
// whole by OPEN and shown by name with SHOW.
//
// The library file: a 7-byte memory-image header, then the body as signed
// 16-bit little-endian words W[0], W[1], ...: W[0] the number of entries E,
// W[1] the mark 26, and entry i (1 to E) in W[7i] .. W[7i + 6]: W[7i] the
// word index s of its packed screen record, W[7i + 3] .. W[7i + 6] its name
// as 8 bytes, NUL-padded. The record at W[s]: the low and high bytes of
// W[s] the top row and left column, of W[s + 1] the bottom row and right
// column, then the packed cell stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/machine.h"

namespace textshow {

// The library in memory: the file's words from byte 7 on, W[0] .. W[n].
struct ScreenLibrary {
  std::vector<int16_t> words;
};

// The library name OPEN uses: ".LBR" appended when it holds no full stop.
std::string LibraryFileName(const std::string& name);

// Kept: reads the library and returns the status OPEN prints: 0 loaded, -1
// not a library (shorter than 12 bytes, larger than its array, no mark 26
// in W[1]), -2 file not found.
int LoadLibrary(Machine& m, const std::string& fileName, ScreenLibrary& library);

// The library from a file's bytes, as LoadLibrary reads them: status 0
// loaded, -1 not a library.
int ReadLibraryBytes(std::span<const uint8_t> file, ScreenLibrary& library);

// Kept: the number (1 to E) of the first entry whose 8 name bytes equal the
// first 8 characters of name (SHOW TITLESCREEN finds TITLESCR), NUL-padded where name is shorter; 0 when there is
// none. Entries that do not lie wholly inside the library's words are
// never found (a count E beyond the words stops the search there).
int FindLibraryEntry(const std::string& name, const ScreenLibrary& library);

// The name as SHOW looks it up: blanks trimmed at both ends, a-z folded
// to capitals.
void TrimAndFold(std::string& name);

// SHOW: the name loses its leading and trailing blanks and is turned into
// capitals (in place), the entry is looked up and its screen revealed.
// Status 0 shown, 1 no entry of that name, 2 entry too tall (bottom row
// above 25), 3 an entry that cannot be shown safely: its record index lies
// outside the words, or its rectangle is not on the screen (a top row or
// left column below 1, a right column above 80, or inverted). Nothing is
// drawn unless the status is 0.
int ShowLibraryEntry(Machine& m, std::string& name, const ScreenLibrary& library, int effect, int monoDisplay,
                     int effectDelay);

// Unpacks the record at W[s] over a copy of the display (with the
// monochrome attribute mode when monoDisplay is 3) and brings the result
// onto the display with the effect: effects 25 and 26 inside the record's
// rectangle, effects 17, 21 and 22 with a second copy of the display as
// their previous page. Nothing happens when W[s] or W[s + 1] does not
// exist; a cell stream that ends early stops the unpacking there.
void RevealLibraryScreen(Machine& m, const ScreenLibrary& library, int s, int effect, int monoDisplay,
                         int effectDelay);

}  // namespace textshow
