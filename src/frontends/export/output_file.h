// An export's output file: written under a temporary name in the folder
// of the file it becomes, and renamed to that name only once it is
// complete, so that an interrupted or failed export never leaves a
// half-written file under the name, and an older file of that name stays
// until the new one replaces it.
#pragma once

#include <cstdio>
#include <string>

namespace textshow {

struct OutputFile {
  std::string path;      // the name it gets when complete
  std::string tempPath;  // where it is written meanwhile
  std::FILE* file = nullptr;
  bool committed = false;
};

// Whether a file can be made at path: its folder exists and can be
// written, and what has the name now (if anything) is a file that the
// new one may replace. False with a reason otherwise.
bool CheckOutputFolder(const std::string& path, std::string& error);

// Creates the temporary file (a new name of its own, beside path) and opens
// it for writing. False with a reason.
bool OpenOutputFile(OutputFile& f, const std::string& path, std::string& error);

// Closes the temporary file (if still open), gives it the permissions a new
// file gets, and renames it to its final name. False with a reason (the
// temporary file is then removed).
bool CommitOutputFile(OutputFile& f, std::string& error);

// Closes and removes the temporary file (every way out of an export that
// does not commit calls it).
void DiscardOutputFile(OutputFile& f);

}  // namespace textshow
