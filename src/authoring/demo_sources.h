// A show's source folder turned into the files the show plays.
//
// The folder's layout:
//   DEMO.TXT          the script (any NAME.TXT at the top: the first in name
//                     order is the script; the carrier is NAME.EXE)
//   screens/X.txt     a screen in the text form (screen_text.h) -> X.SCR
//   L.lbr/E.txt       entry E of the screen library L.LBR, one file an
//                     entry, in name order (the text form with @rect)
//   sounds.txt        the VOC files to synthesize (sound_list.h)
//   X.mus             a music file
// File and entry names are upper-cased; a name must fit DOS's 8.3.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace textshow {

struct NamedFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

struct ShowSources {
  NamedFile script;               // as written: UTF-8, line ends unchanged
  std::vector<NamedFile> texts;   // music files, as written
  std::vector<NamedFile> binary;  // screens, libraries, sounds
};

// Reads and converts everything. On a fault returns false with a message
// that names the file (and the line) in error.
bool BuildShowSources(const std::filesystem::path& folder, ShowSources& out, std::string& error);

// Whether a name fits DOS: 1 to 8 characters, optionally a dot and 1 to 3
// more, of capitals, digits, _ and -.
bool ValidDosName(const std::string& name);

}  // namespace textshow
