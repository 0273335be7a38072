// The file services of the emulated DOS: names given the DOS way and
// resolved against the carrier's folder, the file search with wildcards,
// sizes, the memory-image loader, and the program path. When the view holds
// a folder in memory (FileSystemView::memory), every service reads that
// folder by the same name rules and the host's files are never touched.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/machine.h"

namespace textshow {

// The host path a DOS name stands for. `\` separates components; a drive
// letter or a leading `\` means the root of the drive, which is the
// carrier's folder unless --drive maps that letter (the current drive is
// C); each component matches exactly or, failing that, case-insensitively;
// a component longer than 8.3 is also tried cut to 8.3. The last component
// may be a name that does not exist yet (the result then names it, in the
// case given); a folder component that does not exist gives nothing, and so
// does an empty name, a wildcard, or a character DOS refuses in a name. "."
// and ".." keep their meaning. With --safe a path that leads outside the
// carrier's folder at any step (through "..", a drive mapping or a
// symlink) gives nothing. A folder in memory has no host paths: nothing.
std::optional<std::string> ResolveDosPath(const FileSystemView& view, std::string_view dosName);

// Whether a file name matches a pattern with ? and *, compared as DOS does
// in its file control blocks: both are split at the last dot into a name
// field of 8 and an extension field of 3, blank-padded; `*` fills the rest
// of its field with `?`; `?` matches any character, padding included; case
// does not matter; a name longer than 8.3 counts by its 8.3 cut.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);

// Kept: -1 (the truth value of the player's language) when a regular file
// matches the name (wildcards allowed in its last component), else 0; a name of 0 or more than 64 characters gives 0.
// Directories never match; a symlink to a regular file does. Whether the
// file can be read is not asked.
int FileExists(Machine& m, std::string_view name);

// Kept: the size of the first matching file (sorted order), -1 on any
// failure. A
// file of 2 GiB or more gives INT32_MAX.
int32_t FileSize(Machine& m, std::string_view name);

// Kept: skips the first 7 bytes of the file (a memory-image header) and reads
// the rest, at most 65535 bytes and at most destination.size(), into
// destination. Fails silently (a file shorter than 7 bytes delivers
// nothing). Returns the number of bytes read.
size_t LoadFileToArray(Machine& m, std::string_view name, std::span<uint8_t> destination);

// The carrier named on the command line.
std::string ProgramPath(Machine& m);

// The DOS error of a file read, which the player reports as its standard
// text (FileErrorText).
enum class FileError : uint8_t { None, NotFound, BadName, PathNotFound, ReadError, TooLarge };

struct FileRead {
  FileError error = FileError::None;
  std::vector<uint8_t> bytes;
};

// Reads a whole file named the DOS way (no wildcards), refusing files
// larger than maxBytes (TooLarge). BadName for an empty name, one over 64
// characters, wildcards or characters DOS refuses; PathNotFound for a
// missing folder; NotFound for a missing file, a directory, and any path
// that --safe refuses; ReadError when the file cannot be opened or read.
FileRead ReadDosFile(Machine& m, std::string_view name, size_t maxBytes);

// The standard text of a file error ("File not found", ...); TooLarge is
// "Out of memory", ReadError "Device I/O error".
const char* FileErrorText(FileError e);

}  // namespace textshow
