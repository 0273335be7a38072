// Screen libraries: one file of named, run-length packed screens, read
// whole by OPEN and shown by name with SHOW.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/machine.h"

namespace textshow {

// The library in memory: the file's words from byte 7 on, W[0] .. W[n].
struct ScreenLibrary {
  std::vector<int16_t> words;
};

// The library name OPEN uses: ".LBR" appended when it holds no full stop.
std::string LibraryFileName(const std::string& name);

// Reads the library: status 0 loaded, -1 not a library (shorter than 12
// bytes, larger than its array, no mark 26 in W[1]), -2 file not found.
int LoadLibrary(Machine& m, const std::string& fileName, ScreenLibrary& library);

// SHOW: status 0 shown, 1 no entry of that name, 2 entry too tall.
int ShowLibraryEntry(Machine& m, std::string name, const ScreenLibrary& library, int effect, int monoDisplay,
                     int effectDelay);

}  // namespace textshow
