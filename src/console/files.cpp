// The file services of the emulated DOS over the host file system (or a
// folder held in memory): DOS names resolved against the carrier's folder
// (drives, case, 8.3 cuts, --safe), the FCB-style wildcard match, the file
// search behind FileExists and FileSize, the memory-image loader and
// whole-file reads.
#include "console/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "console/errors.h"

namespace textshow {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxDosName = 64;    // the name buffer holds 64 characters and a NUL
constexpr off_t kImageHeader = 7;     // marker, segment, offset, length
constexpr size_t kMaxImageRead = 65535;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsWildcard(char c) { return c == '?' || c == '*'; }
bool HasWildcard(std::string_view s) {
  return std::any_of(s.begin(), s.end(), IsWildcard);
}
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters that DOS refuses anywhere in a name handed to its file calls
// (wildcards are judged separately, and a colon is allowed only after a
// drive letter).
bool IsRefused(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  return c < 0x20 || c == '"' || c == '<' || c == '>' || c == '|' || c == ':';
}

// A DOS name taken apart: the drive, whether it starts at the drive's root,
// the folder components and the last component (empty after a trailing
// separator or for a bare "C:").
struct DosName {
  char drive = 0;  // upper-case letter, 0 when the name gives none
  bool fromRoot = false;
  std::vector<std::string> folders;
  std::string last;
};

// Takes a name apart; nothing for an empty name, a refused character, or a
// wildcard outside the last component. Empty components (doubled
// separators) are skipped.
std::optional<DosName> SplitDosName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  DosName out;
  if (name.size() >= 2 && name[1] == ':' && IsLetter(name[0])) {
    out.drive = UpperAscii(name[0]);
    out.fromRoot = true;
    name.remove_prefix(2);
  }
  if (std::any_of(name.begin(), name.end(), IsRefused)) return std::nullopt;
  if (!name.empty() && IsSeparator(name.front())) out.fromRoot = true;
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || IsSeparator(name[i])) {
      if (i > start) parts.emplace_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  bool trailingSeparator = !name.empty() && IsSeparator(name.back());
  if (!trailingSeparator && !parts.empty()) {
    out.last = std::move(parts.back());
    parts.pop_back();
  }
  for (const std::string& p : parts) {
    if (HasWildcard(p)) return std::nullopt;
  }
  out.folders = std::move(parts);
  return out;
}

fs::path CarrierFolder(const FileSystemView& view) {
  return view.carrierDir.empty() ? fs::path(".") : fs::path(view.carrierDir);
}

// The root of a drive: its --drive folder (a later mapping of the same
// letter wins), else the carrier's folder.
fs::path DriveRoot(const FileSystemView& view, char drive) {
  for (auto it = view.drives.rbegin(); it != view.drives.rend(); ++it) {
    if (UpperAscii(it->first) == drive) return fs::path(it->second);
  }
  return CarrierFolder(view);
}

// Whether p, with every symlink and ".." resolved, is the carrier's folder
// or lies inside it. Anything that cannot be resolved counts as outside.
bool InsideCarrier(const FileSystemView& view, const fs::path& p) {
  std::error_code ec;
  fs::path root = fs::weakly_canonical(CarrierFolder(view), ec);
  if (ec) return false;
  fs::path target = fs::weakly_canonical(p, ec);
  if (ec) return false;
  auto t = target.begin();
  for (const fs::path& part : root) {
    if (part.empty()) continue;
    while (t != target.end() && t->empty()) ++t;
    if (t == target.end() || *t != part) return false;
    ++t;
  }
  return true;
}

// The names in a folder, in byte order; empty when it cannot be listed.
std::vector<std::string> SortedEntries(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool EntryExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// The name cut to 8.3 (name part to 8, extension to 3, split at the last
// dot), or nothing when it is not longer than 8.3.
std::optional<std::string> CutTo83(std::string_view name) {
  size_t dot = name.rfind('.');
  std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.size() <= 8 && ext.size() <= 3) return std::nullopt;
  std::string cut(base.substr(0, 8));
  if (!ext.empty()) {
    cut += '.';
    cut += ext.substr(0, 3);
  }
  return cut;
}

// The entry of dir that a component names: the exact name when it exists,
// else the first case-insensitive match in sorted order, and for a
// component longer than 8.3 the same again with its 8.3 cut.
std::optional<std::string> FindEntry(const fs::path& dir, const std::string& component) {
  std::optional<std::vector<std::string>> entries;
  auto tryName = [&](const std::string& n) -> std::optional<std::string> {
    if (EntryExists(dir / n)) return n;
    if (!entries) entries = SortedEntries(dir);
    for (const std::string& e : *entries) {
      if (EqualNoCase(e, n)) return e;
    }
    return std::nullopt;
  };
  if (auto found = tryName(component)) return found;
  if (auto cut = CutTo83(component)) return tryName(*cut);
  return std::nullopt;
}

enum class Lookup : uint8_t { Ok, BadName, PathNotFound, Refused };

struct Located {
  Lookup status = Lookup::Ok;
  fs::path folder;    // the folder the last component is looked up in
  std::string last;   // the last component as given
};

// Walks the folder part of a DOS name. With --safe every step, the drive's
// root included, has to stay inside the carrier's folder, so that no "..",
// drive mapping or symlink is even listed outside it.
Located LocateFolder(const FileSystemView& view, std::string_view dosName) {
  Located out;
  std::optional<DosName> parts = SplitDosName(dosName);
  if (!parts) {
    out.status = Lookup::BadName;
    return out;
  }
  fs::path here = parts->fromRoot ? DriveRoot(view, parts->drive ? parts->drive : 'C')
                                  : CarrierFolder(view);
  if (view.safe && !InsideCarrier(view, here)) {
    out.status = Lookup::Refused;
    return out;
  }
  for (const std::string& component : parts->folders) {
    fs::path next;
    if (component == "." || component == "..") {
      next = here / component;
    } else {
      std::optional<std::string> entry = FindEntry(here, component);
      if (!entry) {
        out.status = Lookup::PathNotFound;
        return out;
      }
      next = here / *entry;
    }
    std::error_code ec;
    if (!fs::is_directory(next, ec)) {
      out.status = Lookup::PathNotFound;
      return out;
    }
    if (view.safe && !InsideCarrier(view, next)) {
      out.status = Lookup::Refused;
      return out;
    }
    here = std::move(next);
  }
  out.folder = std::move(here);
  out.last = std::move(parts->last);
  return out;
}

// The host path of the last component (no wildcards) in its folder; the
// component as given when nothing matches. Nothing when --safe refuses it.
std::optional<fs::path> LocateLast(const FileSystemView& view, const Located& where) {
  fs::path p;
  if (where.last.empty()) {
    p = where.folder;
  } else if (where.last == "." || where.last == "..") {
    p = where.folder / where.last;
  } else {
    std::optional<std::string> entry = FindEntry(where.folder, where.last);
    p = where.folder / (entry ? *entry : where.last);
  }
  if (view.safe && !InsideCarrier(view, p)) return std::nullopt;
  return p;
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);  // follows symlinks
}

// The first regular file a name finds, as the DOS file search does: with
// wildcards in the last component the first entry in sorted order whose
// 8.3 name matches, else the file the name resolves to. Directories and
// other non-files never match.
std::optional<fs::path> SearchFile(const FileSystemView& view, std::string_view name) {
  if (name.empty() || name.size() > kMaxDosName) return std::nullopt;
  Located where = LocateFolder(view, name);
  if (where.status != Lookup::Ok || where.last.empty()) return std::nullopt;
  if (!HasWildcard(where.last)) {
    std::optional<fs::path> p = LocateLast(view, where);
    if (!p || !IsRegularFile(*p)) return std::nullopt;
    return p;
  }
  for (const std::string& entry : SortedEntries(where.folder)) {
    if (!DosWildcardMatch(where.last, entry)) continue;
    fs::path p = where.folder / entry;
    if (!IsRegularFile(p)) continue;
    if (view.safe && !InsideCarrier(view, p)) continue;
    return p;
  }
  return std::nullopt;
}

// Opens a regular file for reading; -1 when it cannot be opened or is not
// a regular file (a FIFO or device would block or never end). O_NONBLOCK
// keeps the open of a FIFO from waiting for a writer.
int OpenRegular(const fs::path& p, bool* notRegular) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (notRegular) *notRegular = true;
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads up to n bytes into dest; the count read before EOF or an error,
// and whether an error stopped it.
size_t ReadUpTo(int fd, uint8_t* dest, size_t n, bool* failed) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, dest + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (failed) *failed = true;
      break;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

// The two fields of a name in a DOS file control block: the name part
// (before the last dot) and the extension.
std::pair<std::string_view, std::string_view> FcbFields(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, std::string_view()};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// Whether one field of a pattern matches that field of a name, as their
// file control blocks compare: both cut or blank-padded to the width, in
// capitals; `?` matches any character, and `*` makes the rest of its field
// `?` (what follows it in that field is ignored).
bool FcbFieldMatches(std::string_view pattern, std::string_view name, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    char p = i < pattern.size() ? UpperAscii(pattern[i]) : ' ';
    if (p == '*') return true;
    char n = i < name.size() ? UpperAscii(name[i]) : ' ';
    if (p != '?' && p != n) return false;
  }
  return true;
}

// --- The folder in memory ------------------------------------------------

// The entry of the memory folder that a component names, by the rules of
// FindEntry: the exact name, else the first case-insensitive match in
// sorted order, and for a component longer than 8.3 the same with its cut.
const MemoryFile* FindMemoryEntry(const std::vector<MemoryFile>& files, const std::string& component) {
  auto tryName = [&](const std::string& n) -> const MemoryFile* {
    const MemoryFile* best = nullptr;
    for (const MemoryFile& f : files) {
      if (f.name == n) return &f;
      if (EqualNoCase(f.name, n) && (!best || f.name < best->name)) best = &f;
    }
    return best;
  };
  if (const MemoryFile* found = tryName(component)) return found;
  if (auto cut = CutTo83(component)) return tryName(*cut);
  return nullptr;
}

// The memory file a DOS name finds, as SearchFile does on disk (wildcards
// in the last component take the first match in sorted order), with the
// lookup's status: the folder has no subfolders, so any folder component
// but "." is a missing path.
const MemoryFile* SearchMemory(const FileSystemView& view, std::string_view name, bool wildcards, Lookup& status) {
  status = Lookup::Ok;
  std::optional<DosName> parts = SplitDosName(name);
  if (!parts) {
    status = Lookup::BadName;
    return nullptr;
  }
  for (const std::string& component : parts->folders) {
    if (component != ".") {
      status = Lookup::PathNotFound;
      return nullptr;
    }
  }
  const std::string& last = parts->last;
  if (last.empty() || last == "." || last == "..") return nullptr;
  const std::vector<MemoryFile>& files = *view.memory;
  if (!HasWildcard(last)) return FindMemoryEntry(files, last);
  if (!wildcards) return nullptr;
  const MemoryFile* best = nullptr;
  for (const MemoryFile& f : files) {
    if (DosWildcardMatch(last, f.name) && (!best || f.name < best->name)) best = &f;
  }
  return best;
}

}  // namespace

std::optional<std::string> ResolveDosPath(const FileSystemView& view, std::string_view dosName) {
  if (view.memory) return std::nullopt;
  Located where = LocateFolder(view, dosName);
  if (where.status != Lookup::Ok || HasWildcard(where.last)) return std::nullopt;
  std::optional<fs::path> p = LocateLast(view, where);
  if (!p) return std::nullopt;
  return p->string();
}

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  auto [patternBase, patternExtension] = FcbFields(pattern);
  auto [nameBase, nameExtension] = FcbFields(name);
  return FcbFieldMatches(patternBase, nameBase, 8) && FcbFieldMatches(patternExtension, nameExtension, 3);
}

int FileExists(Machine& m, std::string_view name) {
  if (m.files.memory) {
    Lookup status;
    bool found = name.size() <= kMaxDosName && SearchMemory(m.files, name, true, status);
    return found ? -1 : 0;
  }
  return SearchFile(m.files, name) ? -1 : 0;
}

int32_t FileSize(Machine& m, std::string_view name) {
  if (m.files.memory) {
    Lookup status;
    const MemoryFile* f = name.size() <= kMaxDosName ? SearchMemory(m.files, name, true, status) : nullptr;
    if (!f) return -1;
    return static_cast<int32_t>(std::min<size_t>(f->bytes.size(), std::numeric_limits<int32_t>::max()));
  }
  std::optional<fs::path> p = SearchFile(m.files, name);
  if (!p) return -1;
  std::error_code ec;
  uintmax_t size = fs::file_size(*p, ec);
  if (ec) return -1;
  // The DOS size field is 32 bits; a host file of 2 GiB or more reads as
  // the largest size a long holds rather than as a negative number.
  constexpr uintmax_t kMax = static_cast<uintmax_t>(std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(std::min(size, kMax));
}

namespace {

// With --watch, the file a read names becomes one of the show's files
// (when it is missing too: its creation is a change).
void NoteForWatch(Machine& m, std::string_view name) {
  if (!FrontendWatchesFiles(*m.frontend) || m.files.memory) return;
  if (std::optional<std::string> path = ResolveDosPath(m.files, name)) FrontendWatchFile(*m.frontend, *path);
}

}  // namespace

size_t LoadFileToArray(Machine& m, std::string_view name, std::span<uint8_t> destination) {
  if (name.empty() || name.size() > kMaxDosName) return 0;
  NoteForWatch(m, name);
  if (m.files.memory) {
    Lookup status;
    const MemoryFile* f = HasWildcard(name) ? nullptr : SearchMemory(m.files, name, false, status);
    if (!f || f->bytes.size() <= static_cast<size_t>(kImageHeader)) return 0;
    size_t got = std::min({destination.size(), kMaxImageRead, f->bytes.size() - static_cast<size_t>(kImageHeader)});
    std::copy_n(f->bytes.begin() + kImageHeader, got, destination.begin());
    return got;
  }
  std::optional<std::string> path = ResolveDosPath(m.files, name);
  if (!path) return 0;
  int fd = OpenRegular(*path, nullptr);
  if (fd < 0) return 0;
  size_t got = 0;
  if (::lseek(fd, kImageHeader, SEEK_SET) == kImageHeader) {
    size_t want = std::min(destination.size(), kMaxImageRead);
    got = ReadUpTo(fd, destination.data(), want, nullptr);
  }
  ::close(fd);
  return got;
}

std::string ProgramPath(Machine& m) { return m.files.carrierPath; }

FileRead ReadDosFile(Machine& m, std::string_view name, size_t maxBytes) {
  FileRead out;
  if (name.empty() || name.size() > kMaxDosName || HasWildcard(name)) {
    out.error = FileError::BadName;
    return out;
  }
  NoteForWatch(m, name);
  if (m.files.memory) {
    Lookup status;
    const MemoryFile* f = SearchMemory(m.files, name, false, status);
    if (status == Lookup::BadName) {
      out.error = FileError::BadName;
    } else if (status == Lookup::PathNotFound) {
      out.error = FileError::PathNotFound;
    } else if (!f) {
      out.error = FileError::NotFound;
    } else if (f->bytes.size() > maxBytes) {
      out.error = FileError::TooLarge;
    } else {
      out.bytes = f->bytes;
    }
    return out;
  }
  Located where = LocateFolder(m.files, name);
  switch (where.status) {
    case Lookup::Ok:
      break;
    case Lookup::BadName:
      out.error = FileError::BadName;
      return out;
    case Lookup::PathNotFound:
      out.error = FileError::PathNotFound;
      return out;
    case Lookup::Refused:
      out.error = FileError::NotFound;
      return out;
  }
  std::optional<fs::path> path = LocateLast(m.files, where);
  if (!path || !IsRegularFile(*path)) {
    out.error = FileError::NotFound;
    return out;
  }
  bool notRegular = false;
  int fd = OpenRegular(*path, &notRegular);
  if (fd < 0) {
    out.error = notRegular ? FileError::NotFound : FileError::ReadError;
    return out;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    out.error = FileError::ReadError;
    return out;
  }
  if (static_cast<uintmax_t>(st.st_size) > maxBytes) {
    ::close(fd);
    out.error = FileError::TooLarge;
    return out;
  }
  out.bytes.resize(static_cast<size_t>(st.st_size));
  bool failed = false;
  size_t got = ReadUpTo(fd, out.bytes.data(), out.bytes.size(), &failed);
  ::close(fd);
  if (failed) {
    out.bytes.clear();
    out.error = FileError::ReadError;
    return out;
  }
  out.bytes.resize(got);
  return out;
}

const char* FileErrorText(FileError e) {
  switch (e) {
    case FileError::None:
      return "";
    case FileError::NotFound:
      return kFileNotFound;
    case FileError::BadName:
      return kBadFileName;
    case FileError::PathNotFound:
      return kPathNotFound;
    case FileError::ReadError:
      return kDeviceIoError;
    case FileError::TooLarge:
      return "Out of memory";
  }
  return "";
}

}  // namespace textshow
