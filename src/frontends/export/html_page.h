// The HTML page of a show: one self-contained file that holds the web
// player (its script and WebAssembly), the page's template and script, and
// the show's files, and plays the show in a browser without loading
// anything from the network.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textshow {

// The web player and the page's template, as the program embeds them.
struct WebPlayerFiles {
  std::string_view playerJs;
  std::string_view playerWasm;
  std::string_view pageHtml;   // with the placeholders @TITLE@ @SHOW@ @WASM@ @PLAYER_JS@ @PAGE_JS@
  std::string_view pageJs;
};

// A file of the show, by its path inside the carrier's folder ("/"
// between folders, UTF-8), or inside the folder of a --drive letter that
// lies outside the carrier's folder (drive set).
struct PageFile {
  std::string path;
  std::vector<uint8_t> bytes;
  char drive = 0;
};

// A --drive mapping as the page's player has it: the letter and its folder
// in the page's file system ("/show/..." for a folder inside the carrier's
// folder, "/drives/X" for one outside it, which holds the files with that
// drive).
struct PageDrive {
  char letter = 'C';
  std::string folder;
};

// Option bits the player takes (the same as app/web_player.cpp's).
inline constexpr int kPageBareScript = 1;
inline constexpr int kPageMono = 2;
inline constexpr int kPageNoMouse = 4;
inline constexpr int kPageNoSoundCard = 8;
inline constexpr int kPageSafe = 16;  // files outside the carrier's folder refused, as --safe does

struct ShowPageContent {
  std::string title;         // UTF-8
  std::string carrierPath;   // the carrier's path among the files
  int options = 0;
  int64_t seed = -1;               // the random effects' seed, -1: a fresh one each run
  std::vector<PageDrive> drives;
  std::vector<PageFile> files;
};

// Standard base64 (RFC 4648, with padding).
std::string Base64(std::string_view bytes);

// A JSON string literal of UTF-8 text that is safe inside a <script>
// element ("<" escaped).
std::string ScriptJsonString(std::string_view text);

// Text with &, <, >, " escaped for HTML.
std::string HtmlEscape(std::string_view text);

// The page. Empty when the player is missing (a build without emscripten)
// or the template lacks one of its placeholders.
std::string ShowPageHtml(const WebPlayerFiles& player, const ShowPageContent& content);

}  // namespace textshow
