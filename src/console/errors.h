// How a run stops early: a fatal error of the player with its standard
// text, or the end of the program with an exit status.
#pragma once

#include <string>

namespace textshow {

inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kSubscriptOutOfRange = "Subscript out of range";
inline constexpr const char* kInputPastEnd = "Input past end of file";
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kBadFileName = "Bad file name";
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kDeviceIoError = "Device I/O error";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kBadRecordNumber = "Bad record number";

// Thrown for a fatal error; the program stops with exit status 3.
struct FatalError {
  std::string text;
};

// Thrown to end the program: status 0 after the end of the show, 1 after a
// show message (which goes to standard error as well), 4 when a headless
// run runs out of input or reaches --stop-after.
struct ProgramEnd {
  int status = 0;
  std::string message;
  int signal = 0;  // the run ended on this signal, and the program ends as it
  bool byViewer = false;  // the viewer ended the show (ESC, a closed window), not the script
};

// Thrown at a wait when --watch saw a file of the show change: the player
// starts the show again in the same frontend.
struct ReloadShow {};

[[noreturn]] inline void Fatal(const char* text) { throw FatalError{text}; }

}  // namespace textshow
