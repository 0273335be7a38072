// A show's web page: the carrier's check, the files it reaches, the page.
#include "app/web_page.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "app/web_player_files.h"
#include "console/errors.h"
#include "console/files.h"
#include "engine/script_source.h"
#include "screens/library.h"

namespace textshow {

namespace fs = std::filesystem;

namespace {

// A page is read into memory whole, and a browser has to hold it too.
constexpr uintmax_t kMaxPageFiles = 256u << 20;

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

struct Collector {
  fs::path folder;                                   // the carrier's folder, canonical
  std::vector<std::pair<char, fs::path>> outside;    // drives whose folder lies outside it, canonical
  std::map<std::pair<char, std::string>, fs::path> files;  // (drive, path inside its folder) -> host path
  uintmax_t bytes = 0;
};

// The path of host inside root ("" for root itself), or nothing when it
// lies outside; symlinks and ".." resolved.
std::optional<std::string> Inside(const fs::path& root, const fs::path& host) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(host, ec);
  if (ec) return std::nullopt;
  fs::path rel = canonical.lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  return rel == "." ? std::string() : rel.generic_string();
}

// The file's path inside the carrier's folder, or "" when it lies outside.
std::string InsideFolder(const Collector& c, const fs::path& host) { return Inside(c.folder, host).value_or(""); }

// The folder of an outside drive's files (drive 0: the carrier's folder).
const fs::path& RootOf(const Collector& c, char drive) {
  for (const auto& [letter, folder] : c.outside)
    if (letter == drive) return folder;
  return c.folder;
}

// Adds a regular file that lies inside the carrier's folder (drive 0) or
// the drive's folder; false with the reason when it cannot go in a page.
bool AddFile(Collector& c, const fs::path& host, char drive, std::string& error) {
  std::optional<std::string> inside = Inside(RootOf(c, drive), host);
  std::string rel = inside.value_or("");
  if (rel.empty()) {
    error = host.string() + " is not inside the carrier's folder " + c.folder.string();
    return false;
  }
  if (c.files.count({drive, rel})) return true;
  if (!ValidUtf8(rel)) {
    error = "cannot put " + host.string() + " in a page: its name is not UTF-8";
    return false;
  }
  std::error_code ec;
  uintmax_t size = fs::file_size(host, ec);
  if (ec) {
    error = "cannot read " + host.string() + ": " + ec.message();
    return false;
  }
  c.bytes += size;
  if (c.bytes > kMaxPageFiles) {
    error = "the show's files come to more than " + std::to_string(kMaxPageFiles >> 20) + " MiB, too much for a page";
    return false;
  }
  c.files[{drive, rel}] = host;
  return true;
}

// The drive a DOS name goes through when it names one outside the
// carrier's folder (a letter, or a leading backslash for the current
// drive C); 0 for the carrier's folder.
char OutsideDriveOf(const Collector& c, std::string_view name) {
  char letter = 0;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  else if (!name.empty() && name[0] == '\\')
    letter = 'C';
  for (const auto& [d, folder] : c.outside)
    if (d == letter) return d;
  return 0;
}

// The words of a script line that may name a file: the line cut at blanks,
// commas, quotes and equals signs.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : line) {
    if (ch == ' ' || ch == ',' || ch == '"' || ch == '\t' || ch == '=') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool ReadWhole(const fs::path& p, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    error = "cannot read " + p.string() + ": " + std::strerror(errno);
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + p.string();
    return false;
  }
  return true;
}

// Writes the text to path through a temporary file beside it.
bool WriteThroughTemporary(const std::string& path, const std::string& text, std::string& error) {
  std::string temp = path + ".tmp-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == text.size() && close(fd) == 0;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path + ": " + std::strerror(errno);
  std::remove(temp.c_str());
  return false;
}

}  // namespace

bool CollectPageFiles(const WebPageOptions& o, ShowPageContent& content, int& status, std::string& error) {
  ScriptSource source;
  try {
    std::string reason;
    if (!OpenScript(source, o.carrier, o.bareScript, reason)) {
      status = 2;
      error = "cannot open " + o.carrier + ": " + reason;
      return false;
    }
  } catch (const FatalError& e) {
    CloseScript(source);
    status = 3;
    error = e.text;
    return false;
  }
  status = 2;
  Collector c;
  std::error_code ec;
  fs::path carrier = fs::weakly_canonical(fs::absolute(o.carrier, ec), ec);
  c.folder = carrier.parent_path();
  // The drives as the player maps them (a later mapping of a letter wins):
  // one inside the carrier's folder is that folder in the page too, one
  // outside it a folder of its own with the files named through it.
  std::vector<PageDrive> drives;
  for (auto it = o.drives.rbegin(); it != o.drives.rend(); ++it) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(it->first)));
    if (std::any_of(drives.begin(), drives.end(), [&](const PageDrive& d) { return d.letter == letter; })) continue;
    fs::path folder = fs::weakly_canonical(fs::absolute(it->second, ec), ec);
    if (std::optional<std::string> rel = Inside(c.folder, folder)) {
      drives.push_back({letter, rel->empty() ? "/show" : "/show/" + *rel});
    } else {
      drives.push_back({letter, std::string("/drives/") + letter});
      if (!o.safe) c.outside.emplace_back(letter, folder);  // --safe refuses what lies outside
    }
  }
  bool ok = AddFile(c, carrier, 0, error);
  content.carrierPath = InsideFolder(c, carrier);

  FileSystemView view;
  view.carrierPath = o.carrier;
  view.carrierDir = c.folder.string();
  view.drives = o.drives;
  // Without a drive outside the folder nothing outside it can go in the
  // page, and the player's --safe walk refuses it on the way.
  view.safe = o.safe || c.outside.empty();
  while (ok && !AtScriptEnd(source)) {
    std::string line = FoldLine(ReadScriptLine(source));
    if (line.empty() || line[0] == ':') continue;
    for (const std::string& word : Words(line)) {
      for (const std::string& name : {word, LibraryFileName(word)}) {
        std::optional<std::string> host = ResolveDosPath(view, name);
        if (!host || !fs::is_regular_file(*host, ec)) continue;
        // A file named through a way that leads outside its drive's folder
        // ("..") is not in the page, as --safe would not give it.
        char drive = OutsideDriveOf(c, name);
        if (!Inside(RootOf(c, drive), *host).value_or("").empty() && !AddFile(c, *host, drive, error)) ok = false;
      }
    }
  }
  CloseScript(source);
  for (const std::string& include : o.includes) {
    if (!ok) break;
    fs::path p = fs::absolute(include, ec);
    char drive = 0;
    bool placed = Inside(c.folder, p).has_value();
    for (size_t i = 0; i < c.outside.size() && !placed; ++i)
      if (Inside(c.outside[i].second, p)) {
        drive = c.outside[i].first;
        placed = true;
      }
    if (!placed && fs::exists(p, ec)) {
      error = "--include " + include + ": not inside the carrier's folder " + c.folder.string() +
              (c.outside.empty() ? "" : " or a --drive folder");
      ok = false;
      break;
    }
    if (fs::is_directory(p, ec)) {
      for (auto it = fs::recursive_directory_iterator(p, ec); ok && !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_regular_file(ec) && !AddFile(c, it->path(), drive, error)) ok = false;
    } else if (fs::is_regular_file(p, ec)) {
      if (!AddFile(c, p, drive, error)) {
        error = "--include " + include + ": " + error;
        ok = false;
      }
    } else {
      error = "--include " + include + ": no such file or folder";
      ok = false;
    }
  }
  if (!ok) return false;
  content.files.clear();
  for (const auto& [where, host] : c.files) {
    PageFile f;
    f.drive = where.first;
    f.path = where.second;
    if (!ReadWhole(host, f.bytes, error)) return false;
    content.files.push_back(std::move(f));
  }
  content.options = (o.bareScript ? kPageBareScript : 0) | (o.mono ? kPageMono : 0) |
                    (o.noMouse ? kPageNoMouse : 0) | (o.noSoundCard ? kPageNoSoundCard : 0) |
                    (o.safe || c.outside.empty() ? kPageSafe : 0);
  content.seed = o.seed ? static_cast<int64_t>(*o.seed) : -1;
  content.drives = std::move(drives);
  content.title = o.title.empty() ? carrier.filename().string() : o.title;
  status = 0;
  return true;
}

int WriteWebPage(const WebPageOptions& o, std::ostream& err, size_t* fileCount) {
  WebPlayerFiles player = EmbeddedWebPlayer();
  if (player.playerWasm.empty()) {
    err << "textshow: this textshow was built without the web player (emscripten was not installed), so it "
           "cannot write HTML pages\n";
    return 2;
  }
  ShowPageContent content;
  int status = 0;
  std::string error;
  if (!CollectPageFiles(o, content, status, error)) {
    err << (status == 3 ? "" : "textshow: ") << error << "\n";
    return status;
  }
  std::string page = ShowPageHtml(player, content);
  if (page.empty()) {
    err << "textshow: the embedded page template is damaged\n";
    return 2;
  }
  if (!WriteThroughTemporary(o.output, page, error)) {
    err << "textshow: " << error << "\n";
    return 2;
  }
  if (fileCount) *fileCount = content.files.size();
  return 0;
}

}  // namespace textshow
