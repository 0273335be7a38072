// Safely writing the tools' files.
#include "app/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace textshow {

namespace fs = std::filesystem;

bool WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes, const std::vector<std::string>& inputs,
                     std::string& error) {
  std::error_code ec;
  if (path == "-") {
    error = "cannot write to -: the file is written whole and then put in place; give a file name";
    return false;
  }
  if (fs::is_directory(path, ec)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  // The file is renamed over the name: that would put it in the place of
  // a device, a pipe or a socket rather than write into it.
  if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
    error = "cannot write " + path + ": it is not a regular file (a device, a pipe or a socket)";
    return false;
  }
  for (const std::string& in : inputs) {
    if (fs::exists(path, ec) && fs::equivalent(path, in, ec)) {
      error = "will not write " + path + " over the input " + in;
      return false;
    }
  }
  fs::path target(path);
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The new file gets the permissions an ordinary new file would.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  bool ok = done == bytes.size() && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0) ok = false;
  if (!ok || std::rename(name.data(), path.c_str()) != 0) {
    if (ok) saved = errno;
    unlink(name.data());
    error = "cannot write " + path + ": " + std::strerror(saved);
    return false;
  }
  return true;
}

}  // namespace textshow
