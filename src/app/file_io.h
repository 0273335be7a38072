// Whole files for the tools written the safe way (a temporary file in the
// same folder, renamed over the target at the end, so that no half file is
// ever left, and never over one of the inputs). They are read with
// ReadFileBytes (app/show_file.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace textshow {

// Writes bytes to path through a temporary file and a rename. Refuses
// (false, with the reason in error) a path that is one of inputs (the same
// file, however named) and a path that is a folder.
bool WriteFileSafely(const std::string& path, const std::vector<uint8_t>& bytes, const std::vector<std::string>& inputs,
                     std::string& error);

}  // namespace textshow
