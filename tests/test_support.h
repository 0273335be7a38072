// Helpers shared by the tests: a machine on the headless frontend,
// temporary folders for fixture files, and shell commands.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/machine.h"

namespace textshow::testing {

// Runs a shell command; its standard output, and whether it succeeded.
inline std::string Shell(const std::string& command, bool* ok = nullptr) {
  std::string out;
  std::FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) {
    if (ok) *ok = false;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  if (ok) *ok = status == 0;
  return out;
}

// A machine after boot with the headless frontend on the virtual clock.
inline Machine MakeTestMachine() {
  Machine m;  // a new machine's frontend is the headless one
  ResetMachine(m);
  return m;
}

// Every cell of video memory different from its neighbours, so that a
// stray or missing write shows.
inline void FillPattern(Machine& m) {
  for (int i = 0; i < kVideoCells; ++i)
    m.video[i] = MakeCell(static_cast<uint8_t>(i * 7 + 3), static_cast<uint8_t>(i * 13 + 1));
}

// A fresh empty folder under the system's temporary folder, removed when
// the object goes.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "textshow-test-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    path = made ? made : tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

// Writes bytes to a file, creating or replacing it.
inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace textshow::testing
