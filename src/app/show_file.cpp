// Telling carriers, bare scripts, folders and other files apart, and
// preparing a bare script's bytes.
#include "app/show_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "authoring/carrier.h"
#include "authoring/utf8.h"
#include "base/cp437.h"

namespace textshow {

namespace {

// How much of a file decides whether it is text.
constexpr size_t kSniffBytes = 64 * 1024;

bool IsCarrierStart(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z';
}

// Reads up to `limit` bytes (0: all) of an open descriptor.
bool ReadDescriptor(int fd, size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  uint8_t buf[65536];
  while (limit == 0 || bytes.size() < limit) {
    size_t want = sizeof buf;
    if (limit != 0) want = std::min(want, limit - bytes.size());
    ssize_t n = read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  return true;
}

// Opens a file for reading; a folder is refused with kind Folder.
int OpenForReading(const std::string& path, FileKind& kind, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    kind = FileKind::Missing;
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    kind = FileKind::Folder;
    return -1;
  }
  return fd;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  FileKind kind = FileKind::Missing;
  int fd = OpenForReading(path, kind, error);
  if (fd < 0) {
    error = kind == FileKind::Folder ? path + " is a folder" : "cannot read " + path + ": " + error;
    return false;
  }
  bool ok = ReadDescriptor(fd, 0, bytes, error);
  close(fd);
  if (!ok) error = "cannot read " + path + ": " + error;
  return ok;
}

bool LooksLikeText(const std::vector<uint8_t>& bytes) {
  size_t controls = 0;
  size_t n = std::min(bytes.size(), kSniffBytes);
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = bytes[i];
    if (b == 0) return false;
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != 0x0C && b != 0x1B && b != 0x1A) ++controls;
  }
  // Glyph bytes such as ► (10h) appear in shows, but never as one byte in
  // ten; a program's code or data has NUL bytes long before that.
  return controls * 10 <= n;
}

FileKind ClassifyFile(const std::string& path, std::string& error) {
  FileKind kind = FileKind::Missing;
  int fd = OpenForReading(path, kind, error);
  if (fd < 0) return kind;
  std::vector<uint8_t> head;
  bool ok = ReadDescriptor(fd, kSniffBytes, head, error);
  close(fd);
  if (!ok) return FileKind::Missing;
  return ClassifyBytes(head);
}

FileKind ClassifyBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return FileKind::Empty;
  if (IsCarrierStart(bytes)) return FileKind::Carrier;
  return LooksLikeText(bytes) ? FileKind::Text : FileKind::Binary;
}

std::string NotAShowReason(const std::string& path, FileKind kind, const std::string& error, const char* what) {
  switch (kind) {
    case FileKind::Missing:
      return "cannot open " + path + ": " + error;
    case FileKind::Folder:
      return path + " is a folder";
    case FileKind::Empty:
      return path + " is empty";
    case FileKind::Binary:
      return path + " is not " + what + ": no DOS program header";
    case FileKind::Carrier:
    case FileKind::Text:
      return "";
  }
  return "";
}

std::optional<ScriptEncoding> ParseScriptEncoding(const std::string& name) {
  if (name == "auto") return ScriptEncoding::Auto;
  if (name == "cp437") return ScriptEncoding::Cp437;
  if (name == "utf-8" || name == "utf8") return ScriptEncoding::Utf8;
  return std::nullopt;
}

bool IsUtf8BeyondAscii(const std::vector<uint8_t>& bytes) {
  bool beyond = false;
  for (uint8_t b : bytes) beyond = beyond || b >= 0x80;
  if (!beyond) return false;
  size_t bad = 0;
  return DecodeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), bad)
      .has_value();
}

bool Utf8ToCp437Script(const std::vector<uint8_t>& utf8, std::vector<uint8_t>& out, std::string& error) {
  size_t bad = 0;
  auto points = DecodeUtf8(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), bad);
  if (!points) {
    error = "not UTF-8 at byte " + std::to_string(bad + 1);
    return false;
  }
  out.clear();
  out.reserve(points->size());
  int line = 1, column = 0;
  // The byte order mark that some editors write first is no character of
  // the text.
  size_t first = !points->empty() && (*points)[0] == 0xFEFF ? 1 : 0;
  for (size_t i = first; i < points->size(); ++i) {
    char32_t cp = (*points)[i];
    ++column;
    if (cp == '\n') {
      ++line;
      column = 0;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<uint8_t>(cp));
      continue;
    }
    auto code = UnicodeToCp437(cp);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    std::string where = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
    if (!code) {
      error = where + name + " is no code page 437 glyph";
      return false;
    }
    if (*code == 0x0A || *code == 0x0D || *code == 0x1A) {
      // ◙, ♪ and → would end the line or the script when read back.
      error = where + name + " is a line-end byte in code page 437 and cannot be in a script";
      return false;
    }
    out.push_back(*code);
  }
  return true;
}

bool PrepareBareScript(std::vector<uint8_t>& bytes, ScriptEncoding encoding, std::string& notes,
                       std::string& error) {
  bool utf8 = encoding == ScriptEncoding::Utf8 || (encoding == ScriptEncoding::Auto && IsUtf8BeyondAscii(bytes));
  if (utf8) {
    std::vector<uint8_t> converted;
    if (!Utf8ToCp437Script(bytes, converted, error)) return false;
    bytes = std::move(converted);
    notes += "read as UTF-8";
  }
  bool anyCr = false, anyLf = false;
  for (uint8_t b : bytes) {
    anyCr = anyCr || b == '\r';
    anyLf = anyLf || b == '\n';
  }
  // Kept: where a script has CRs, a LF without one stays in its line, as
  // the player always read it; only a script with no CR at all is one
  // written with Linux line ends.
  if (anyLf && !anyCr) {
    bytes = WithCrLf(bytes);
    if (!notes.empty()) notes += ", ";
    notes += "lines end with LF";
  }
  return true;
}

}  // namespace textshow
