// The entries of screen libraries for the library tools: listed and taken
// out of a library file's bytes, and made from screens for a new library
// (a rectangle given, or the screen's bounding box of visible cells).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/library_writer.h"
#include "authoring/screen_art.h"

namespace textshow {

// One entry as a library file holds it.
struct LibraryListing {
  int number = 0;        // 1 to E
  std::string name;      // its 8 name bytes up to the first NUL
  int record = 0;        // the word index of its record
  int top = 0, left = 0, bottom = 0, right = 0;
  int words = 0;         // the record's words up to the next record or the end
  bool showable = false; // whether SHOW can show it (a whole record on the screen)
  ScreenArt art;         // its cells, unpacked as SHOW unpacks them (when showable)
};

// The entries of a library file, read as OPEN reads it. Refused with a
// reason: a file OPEN would refuse.
std::optional<std::vector<LibraryListing>> ListLibrary(std::span<const uint8_t> file, std::string& error);

// What `lib build` is given for one entry: [NAME=]FILE[@TOP,LEFT,BOTTOM,RIGHT].
struct EntrySource {
  std::string name;  // as given, or "" for the file's name
  std::string file;
  bool hasRect = false;
  int top = 0, left = 0, bottom = 0, right = 0;
};

// Reads an entry argument. Refused: an empty file, a rectangle that is not
// four whole numbers on the screen with top <= bottom and left <= right.
std::optional<EntrySource> ParseEntrySource(std::string_view argument, std::string& error);

// The entry name a file gives: its name without folders and extension, in
// capitals.
std::string EntryNameOfFile(const std::string& path);

// The part of a whole screen an entry keeps: the rectangle given, else the
// bounding box of the cells that show something (any character but a
// blank, NUL or FFh, or a background other than black). Nothing when the
// screen shows nothing and no rectangle is given.
std::optional<ScreenArt> EntryArt(const ScreenArt& screen, const EntrySource& source);

}  // namespace textshow
