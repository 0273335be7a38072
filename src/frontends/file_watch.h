// Watching the files a show is made of, for --watch: inotify on the
// folders that hold them (so that an editor that saves by writing a new
// file and renaming it over the old one is seen as well as one that writes
// in place), or, where inotify cannot be had, a look at each file's status
// twice a second. The frontends' waits ask it whether something changed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace textshow {

// What a file looked like at the last look (polling only).
struct FileStamp {
  bool exists = false;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  int64_t size = 0;
  uint64_t inode = 0;
};

struct WatchedFile {
  std::string folder;  // absolute, normalized
  std::string name;    // the file's name in that folder
  FileStamp stamp;
};

struct WatchedFolder {
  std::string path;
  int descriptor = -1;  // inotify's watch descriptor; -1: could not be watched (then polled)
};

struct FileWatch {
  bool active = false;  // --watch: files are noted and looked at
  int fd = -1;          // inotify, non-blocking; -1: every file is polled
  std::vector<WatchedFolder> folders;
  std::vector<WatchedFile> files;
  int64_t nextLookNs = 0;    // the next poll (CLOCK_MONOTONIC)
  std::string changedName;   // the file whose change was seen last
  std::vector<std::string> noted;  // noted by FileWatchNote, watched from the next look on
};

// How often files that inotify does not cover are looked at.
inline constexpr int64_t kFileWatchPollNs = 500000000;

// The most files a show's watch keeps (later ones are not watched).
inline constexpr size_t kFileWatchMaxFiles = 1024;

// Starts watching (nothing yet). With polling set, or when inotify cannot
// be had, every file is polled.
void FileWatchOpen(FileWatch& w, bool polling = false);

// Stops watching and closes inotify. Safe to call more than once.
void FileWatchClose(FileWatch& w);

// Adds a file (it need not exist yet: its creation counts as a change).
// A symlink's target is watched as well. Files already watched, and any
// beyond kFileWatchMaxFiles, are ignored.
void FileWatchAdd(FileWatch& w, const std::string& path);

// Notes a file that the show read or tried to read: it is watched from the
// next call of FileWatchChanged on. Nothing happens while the watch is not
// active (the emulated PC notes its files through this alone, so that it
// needs nothing of the platform).
inline void FileWatchNote(FileWatch& w, std::string path) {
  if (!w.active || w.noted.size() >= kFileWatchMaxFiles) return;
  if (std::find(w.noted.begin(), w.noted.end(), path) == w.noted.end()) w.noted.push_back(std::move(path));
}

// Whether a watched file was written, replaced, created or removed since
// the last call: inotify's events are read without blocking, and files
// that are polled are looked at when their look is due (nowNs on
// CLOCK_MONOTONIC). Events about other files of the same folders do not
// count.
bool FileWatchChanged(FileWatch& w, int64_t nowNs);

// The descriptor a wait should poll along with its own (-1: none), and the
// latest CLOCK_MONOTONIC time at which it should call FileWatchChanged
// again (INT64_MAX when nothing is polled).
int FileWatchDescriptor(const FileWatch& w);
int64_t FileWatchNextLookNs(const FileWatch& w);

// After a change: waits (in poll, or by sleeping when polling) until the
// watched files have been quiet for quietNs, at most maxNs in all, so that
// an editor's save is complete before the show reads the files again; the
// events of the save are used up.
void FileWatchSettle(FileWatch& w, int64_t quietNs, int64_t maxNs);

}  // namespace textshow
