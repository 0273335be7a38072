// Building a show's files from its source folder.
#include "authoring/demo_sources.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "authoring/library_writer.h"
#include "authoring/screen_file.h"
#include "authoring/screen_text.h"
#include "authoring/sound_list.h"

namespace textshow {

namespace fs = std::filesystem;

namespace {

// Turns a show's source folder into the show's files, held in memory; nothing is written to disk
// here. BuildShowSources runs the four Add steps in turn, and each appends to the same ShowSources
// or sets the error and returns false, which stops the chain. The script and the music keep their
// raw bytes for a later step to encode, while screens, libraries and sounds are converted to their
// final bytes at once. Source names are upper-cased before they are checked, because the name
// checks accept capitals only.
bool ReadFile(const fs::path& p, std::string& text) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed: toupper is undefined for negative values, which bytes
  // from 80h up are where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The regular files of a folder whose names end with `suffix` (any case),
// in name order.
std::vector<fs::path> FilesEndingWith(const fs::path& folder, const std::string& suffix) {
  std::vector<fs::path> out;
  std::error_code ec;
  // A folder that isn't there gives an empty list, not an error, so a show without screens needs
  // no screens folder.
  if (!fs::is_directory(folder, ec)) return out;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    std::string name = Lower(e.path().filename().string());
    // The name must be longer than the suffix, so a file called just ".txt" is passed over.
    // Subfolders are not searched.
    if (e.is_regular_file() && name.size() > suffix.size() && name.ends_with(suffix)) out.push_back(e.path());
  }
  // Directory iteration has no fixed order. Sorting settles which script is taken and the order of
  // library entries, so the same folder gives the same result on each run. Paths are compared as
  // spelled, not lower-cased.
  std::sort(out.begin(), out.end());
  return out;
}

// Lower-case letters, dots, blanks and bytes outside ASCII all fail.
bool NamePart(const std::string& s, size_t most) {
  if (s.empty() || s.size() > most) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// Fills art only on success. The parser's message gets the path in front, so the user sees which
// source is at fault.
bool ReadArt(const fs::path& p, ScreenArt& art, std::string& error) {
  std::string text;
  if (!ReadFile(p, text)) {
    error = p.string() + ": cannot read";
    return false;
  }
  std::string why;
  auto parsed = ParseScreenText(text, why);
  if (!parsed) {
    error = p.string() + ": " + why;
    return false;
  }
  art = std::move(*parsed);
  return true;
}

bool AddScreens(const fs::path& folder, ShowSources& out, std::string& error) {
  for (const fs::path& p : FilesEndingWith(folder / "screens", ".txt")) {
    // Upper-casing comes before the check: title.txt becomes TITLE.SCR and passes, while
    // longtitle.txt fails with 9 characters before the dot.
    std::string name = Upper(p.stem().string()) + ".SCR";
    if (!ValidDosName(name)) {
      error = p.string() + ": " + name + " is no DOS file name";
      return false;
    }
    ScreenArt art;
    if (!ReadArt(p, art, error)) return false;
    if (!art.IsFullScreen()) {
      error = p.string() + ": a screen file covers the whole screen (no @rect)";
      return false;
    }
    out.binary.push_back({name, ScreenFileBytes(art)});
  }
  return true;
}

bool AddLibraries(const fs::path& folder, ShowSources& out, std::string& error) {
  std::error_code ec;
  std::vector<fs::path> libraries;
  // The extension is compared in lower case, so MAIN.LBR and main.lbr both count. Plain files with
  // that ending are ignored, since a library's source is a folder.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_directory() && Lower(e.path().extension().string()) == ".lbr") libraries.push_back(e.path());
  std::sort(libraries.begin(), libraries.end());
  for (const fs::path& lib : libraries) {
    std::string name = Upper(lib.filename().string());
    if (!ValidDosName(name)) {
      error = lib.string() + ": " + name + " is no DOS file name";
      return false;
    }
    std::vector<LibraryEntry> entries;
    for (const fs::path& p : FilesEndingWith(lib, ".txt")) {
      LibraryEntry entry;
      entry.name = Upper(p.stem().string());
      if (!ValidEntryName(entry.name)) {
        error = p.string() + ": " + entry.name + " is no entry name (1 to 8 characters, no blank)";
        return false;
      }
      if (!ReadArt(p, entry.art, error)) return false;
      // Entries are appended in file name order, and that is the order they are handed to the
      // library writer in.
      entries.push_back(std::move(entry));
    }
    // The library writer reports entries it cannot store by throwing. That is turned into the
    // error string here, so callers have one way to learn of a fault; other exception types pass
    // through.
    try {
      out.binary.push_back({name, LibraryFileBytes(entries)});
    } catch (const std::invalid_argument& e) {
      error = lib.string() + ": " + e.what();
      return false;
    }
  }
  return true;
}

bool AddSounds(const fs::path& folder, ShowSources& out, std::string& error) {
  fs::path list = folder / "sounds.txt";
  std::error_code ec;
  // The sound list is optional: without it the step succeeds and adds nothing.
  if (!fs::exists(list, ec)) return true;
  std::string text;
  if (!ReadFile(list, text)) {
    error = list.string() + ": cannot read";
    return false;
  }
  std::string why;
  auto sounds = ParseSoundList(text, why);
  if (!sounds) {
    error = list.string() + ": " + why;
    return false;
  }
  for (const SoundSpec& s : *sounds) {
    std::string name = Upper(s.file);
    if (!ValidDosName(name)) {
      error = list.string() + ": " + name + " is no DOS file name";
      return false;
    }
    out.binary.push_back({name, SoundFileBytes(s)});
  }
  return true;
}

bool AddScriptAndMusic(const fs::path& folder, ShowSources& out, std::string& error) {
  std::vector<fs::path> scripts;
  // The sound list shares the script's ending and folder, so it has to be left out or it could be
  // taken for the script.
  for (const fs::path& p : FilesEndingWith(folder, ".txt"))
    if (Lower(p.filename().string()) != "sounds.txt") scripts.push_back(p);
  if (scripts.empty()) {
    error = folder.string() + ": no script (NAME.TXT)";
    return false;
  }
  std::string text;
  if (!ReadFile(scripts.front(), text)) {
    error = scripts.front().string() + ": cannot read";
    return false;
  }
  // With INTRO.TXT and SHOW.TXT in the folder, INTRO.TXT becomes the script and the other is not
  // read.
  out.script = {Upper(scripts.front().filename().string()), std::vector<uint8_t>(text.begin(), text.end())};
  if (!ValidDosName(out.script.name)) {
    error = scripts.front().string() + ": " + out.script.name + " is no DOS file name";
    return false;
  }
  for (const fs::path& p : FilesEndingWith(folder, ".mus")) {
    std::string music;
    if (!ReadFile(p, music)) {
      error = p.string() + ": cannot read";
      return false;
    }
    std::string name = Upper(p.filename().string());
    if (!ValidDosName(name)) {
      error = p.string() + ": " + name + " is no DOS file name";
      return false;
    }
    out.texts.push_back({name, std::vector<uint8_t>(music.begin(), music.end())});
  }
  return true;
}

}  // namespace

bool ValidDosName(const std::string& name) {
  // Splits at the first dot, so a second one lands in the extension and fails: A.B.C is tested as
  // A and B.C. A trailing dot fails too, as the extension is then empty.
  size_t dot = name.find('.');
  if (dot == std::string::npos) return NamePart(name, 8);
  return NamePart(name.substr(0, dot), 8) && NamePart(name.substr(dot + 1), 3);
}

bool BuildShowSources(const fs::path& folder, ShowSources& out, std::string& error) {
  // Clears what an earlier call left. After a failure, out may still hold the files made before
  // the fault. Equal names are not looked for here; the main of textshow_assets refuses them.
  out = ShowSources{};
  return AddScriptAndMusic(folder, out, error) && AddScreens(folder, out, error) &&
         AddLibraries(folder, out, error) && AddSounds(folder, out, error);
}

}  // namespace textshow
