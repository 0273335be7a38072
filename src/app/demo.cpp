// The demo's files on disk: the private folder a play runs from, and the
// extraction.
#include "app/demo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/cp437.h"
#include "frontends/signal_cleanup.h"

namespace textshow {

namespace fs = std::filesystem;

namespace {

// Writes the whole file, creating it anew (never through an existing name
// or a symlink) with the given permissions.
bool WriteNewFile(const fs::path& p, const DemoFile& f, mode_t mode, std::string& error) {
  int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    error = p.string() + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < f.size) {
    ssize_t n = write(fd, f.bytes + done, f.size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = p.string() + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) {
    error = p.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

DemoFolder::~DemoFolder() { RemoveDemoFolder(*this); }

void RemoveDemoFolder(DemoFolder& folder) {
  if (folder.path.empty()) return;
  ForgetFatalSignalCleanup();
  chmod(folder.path.c_str(), 0700);  // the files may go once the folder is writable again
  std::error_code ec;
  fs::remove_all(folder.path, ec);
  folder.path.clear();
}

bool MakeDemoFolder(DemoFolder& folder, std::string& error) {
  RemoveDemoFolder(folder);
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string tmpl = (base / "textshow-demo-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  std::vector<std::string> names;
  for (const DemoFile& f : DemoFiles()) names.push_back(f.name);
  // Made and registered with no signal in between: from here on a signal
  // that ends the program removes the folder.
  HoldFatalSignals(true);
  bool made = mkdtemp(buf.data()) != nullptr;
  if (made) RemoveOnFatalSignal(buf.data(), names);
  int madeErrno = errno;
  HoldFatalSignals(false);
  if (!made) {
    error = tmpl + ": " + std::strerror(madeErrno);
    return false;
  }
  folder.path = buf.data();
  for (const DemoFile& f : DemoFiles()) {
    if (!WriteNewFile(fs::path(folder.path) / f.name, f, 0444, error)) {
      RemoveDemoFolder(folder);
      return false;
    }
  }
  // The owner may write to the folder, so that one left behind by a
  // SIGKILL goes with rm -rf like any other.
  if (chmod(folder.path.c_str(), 0700) != 0) {
    error = folder.path + ": " + std::strerror(errno);
    RemoveDemoFolder(folder);
    return false;
  }
  return true;
}

std::string ScriptAsUtf8(const DemoFile& script) {
  std::string out;
  for (size_t i = 0; i < script.size; ++i) {
    uint8_t b = script.bytes[i];
    if (b == '\r' && i + 1 < script.size && script.bytes[i + 1] == '\n') continue;  // LF alone ends lines
    if (b == '\n' || b == '\r')
      out += static_cast<char>(b);
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

std::vector<MemoryFile> DemoMemoryFiles() {
  std::vector<MemoryFile> files;
  for (const DemoFile& f : DemoFiles()) files.push_back(MemoryFile{f.name, std::vector<uint8_t>(f.bytes, f.bytes + f.size)});
  return files;
}

bool ExtractDemo(const std::string& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    error = dir + " is not a folder that can be made";
    return false;
  }
  std::vector<std::string> names = {kDemoScriptUtf8};
  for (const DemoFile& f : DemoFiles()) names.push_back(f.name);
  for (const std::string& name : names) {
    fs::path p = fs::path(dir) / name;
    if (fs::exists(fs::symlink_status(p, ec))) {
      error = p.string() + " is already there; extract into a folder without the demo's files";
      return false;
    }
  }
  for (const DemoFile& f : DemoFiles()) {
    if (!WriteNewFile(fs::path(dir) / f.name, f, 0644, error)) return false;
    if (std::string(f.name) == kDemoScript) {
      std::string text = ScriptAsUtf8(f);
      DemoFile utf8{kDemoScriptUtf8, reinterpret_cast<const unsigned char*>(text.data()), text.size()};
      if (!WriteNewFile(fs::path(dir) / kDemoScriptUtf8, utf8, 0644, error)) return false;
    }
  }
  return true;
}

}  // namespace textshow
