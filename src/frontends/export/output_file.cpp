// Temporary output files renamed into place.
#include "frontends/export/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace textshow {

namespace {

// Checks a target path, writes beside it through a mkstemp file, and renames that file over the
// target on commit. OpenOutputFile fills the OutputFile that commit and discard then work on; a
// non-empty tempPath marks a temporary file still to be removed. The target's folder comes from
// the path, with a bare name such as a.gif giving ".".
std::string FolderOf(const std::string& path) {
  std::filesystem::path p(path);
  std::string folder = p.parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

bool CheckOutputFolder(const std::string& path, std::string& error) {
  std::string folder = FolderOf(path);
  struct stat st{};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "the folder " + folder + " of " + path + " does not exist";
    return false;
  }
  // Making and renaming entries in a folder needs both write and search permission on it.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "the folder " + folder + " of " + path + " cannot be written";
    return false;
  }
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = path + " is a folder";
    return false;
  }
  // The finished file is renamed over the name: that would put it in the
  // place of a device, a pipe or a socket rather than write into it.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = path + " is not a regular file (a device, a pipe or a socket); an export replaces only a file";
    return false;
  }
  if (path == "-") {
    error = "an export is written to a file and put in place when complete; give -o a file name, not -";
    return false;
  }
  return true;
}

bool OpenOutputFile(OutputFile& f, const std::string& path, std::string& error) {
  // Reusing f first drops any unfinished file it still holds.
  DiscardOutputFile(f);
  f.path = path;
  f.committed = false;
  std::filesystem::path p(path);
  // For out/a.gif the template is out/.a.gif.XXXXXX; staying in the target's folder keeps the
  // later rename within one filesystem.
  std::string name = (std::filesystem::path(FolderOf(path)) / ("." + p.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  int fd = mkstemp(buf.data());
  if (fd < 0) {
    error = "cannot write in the folder of " + path + ": " + std::strerror(errno);
    return false;
  }
  f.tempPath = buf.data();
  f.file = fdopen(fd, "wb");
  if (!f.file) {
    // A failed fdopen leaves the descriptor open, so it is closed here.
    close(fd);
    unlink(f.tempPath.c_str());
    f.tempPath.clear();
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool CommitOutputFile(OutputFile& f, std::string& error) {
  bool ok = true;
  if (f.file) {
    ok = std::fflush(f.file) == 0 && !std::ferror(f.file);
    // fclose comes before && ok so that it runs even after a failed flush.
    ok = std::fclose(f.file) == 0 && ok;
    f.file = nullptr;
  }
  if (!ok) {
    error = "cannot write " + f.path + ": " + std::strerror(errno);
    DiscardOutputFile(f);
    return false;
  }
  // mkstemp makes the file private; a finished export gets the permissions
  // of any new file.
  mode_t mask = umask(0);
  umask(mask);
  // With a umask of 022 this gives 0644.
  chmod(f.tempPath.c_str(), 0666 & ~mask);
  if (std::rename(f.tempPath.c_str(), f.path.c_str()) != 0) {
    error = "cannot rename the finished file to " + f.path + ": " + std::strerror(errno);
    DiscardOutputFile(f);
    return false;
  }
  // With tempPath empty, a later DiscardOutputFile does nothing.
  f.tempPath.clear();
  f.committed = true;
  return true;
}

void DiscardOutputFile(OutputFile& f) {
  if (f.file) {
    std::fclose(f.file);
    f.file = nullptr;
  }
  if (!f.tempPath.empty()) {
    unlink(f.tempPath.c_str());
    f.tempPath.clear();
  }
}

}  // namespace textshow
