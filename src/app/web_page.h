// Writing a show's web page: the carrier checked as the player opens it,
// the files the show can reach found by the player's own DOS name
// resolution, and the page written with the embedded web player.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "frontends/export/html_page.h"

namespace textshow {

struct WebPageOptions {
  std::string carrier;
  std::string output;                 // the page's path
  bool bareScript = false;            // --script
  bool mono = false;
  bool noMouse = false;
  bool noSoundCard = false;
  bool safe = false;                  // --safe: nothing through a drive outside the carrier's folder
  std::optional<uint32_t> seed;       // --seed: the same random effects every run
  std::vector<std::pair<char, std::string>> drives;  // --drive X=DIR, as the player takes them
  std::vector<std::string> includes;  // --include: more files or folders inside the carrier's or a drive's folder
  std::string title;                  // empty: the carrier's file name
};

// The files of a show's page: the carrier, and every file that a word of
// the script names, resolved the way the player resolves DOS names (a
// library name without extension with .LBR, a drive letter or a leading
// backslash through the --drive mappings), when it lies inside the
// carrier's folder or inside the folder of the drive it was named through;
// and the includes (a folder with everything under it). False with the
// reason when the carrier cannot be opened (status 2) or the player would
// stop on it at once (status 3, the player's own text).
bool CollectPageFiles(const WebPageOptions& options, ShowPageContent& content, int& status, std::string& error);

// Writes the page (through a temporary file renamed at the end) and
// returns the exit status: 0, 2 for a carrier that cannot be opened, an
// include outside the folders, a file that cannot be written or a program
// built without the web player, 3 for a carrier the player stops on.
// Messages go to err; fileCount, when given, takes the number of the
// show's files in the page.
int WriteWebPage(const WebPageOptions& options, std::ostream& err, size_t* fileCount = nullptr);

}  // namespace textshow
