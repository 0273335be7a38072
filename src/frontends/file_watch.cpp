// Watching a show's files: inotify on their folders, polling as the
// fallback.
#include "frontends/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>

#include "frontends/monotonic.h"

namespace textshow {

namespace {

namespace fs = std::filesystem;

// The events of a folder that can change one of its files: written and
// closed, renamed onto, created, removed or renamed away.
constexpr uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

// A failed stat leaves the default stamp, whose exists is false, so a file that appears or
// vanishes differs from its earlier stamp. stat follows symlinks, so a link's stamp is that of its
// target.
FileStamp StampOf(const WatchedFile& f) {
  FileStamp s;
  struct stat st{};
  std::string path = f.folder + "/" + f.name;
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  s.size = static_cast<int64_t>(st.st_size);
  s.inode = static_cast<uint64_t>(st.st_ino);
  return s;
}

// The inode tells a file renamed over the old one even when size and times agree; ctime tells a
// rewrite whose mtime was set back.
bool SameStamp(const FileStamp& a, const FileStamp& b) {
  return a.exists == b.exists && a.mtimeNs == b.mtimeNs && a.ctimeNs == b.ctimeNs && a.size == b.size &&
         a.inode == b.inode;
}

const WatchedFolder* FolderOf(const FileWatch& w, const std::string& path) {
  for (const WatchedFolder& f : w.folders)
    if (f.path == path) return &f;
  return nullptr;
}

// Decided per folder: where inotify_add_watch failed (a folder that does not exist, for example),
// its files are polled while those of other folders still rely on events.
bool Polled(const FileWatch& w, const WatchedFile& f) {
  const WatchedFolder* folder = FolderOf(w, f.folder);
  return w.fd < 0 || !folder || folder->descriptor < 0;
}

bool AnyPolled(const FileWatch& w) {
  return std::any_of(w.files.begin(), w.files.end(), [&](const WatchedFile& f) { return Polled(w, f); });
}

void AddOne(FileWatch& w, const fs::path& path) {
  std::string folder = path.parent_path().string();
  std::string name = path.filename().string();
  if (name.empty() || folder.empty()) return;
  for (const WatchedFile& f : w.files)
    if (f.folder == folder && f.name == name) return;
  if (w.files.size() >= kFileWatchMaxFiles) return;
  // One watch serves all the files of a folder. A folder whose watch failed is kept with -1 and
  // not tried again, so its files stay polled.
  if (!FolderOf(w, folder)) {
    WatchedFolder wf{folder, -1};
    if (w.fd >= 0) wf.descriptor = inotify_add_watch(w.fd, folder.c_str(), kFolderEvents);
    w.folders.push_back(wf);
  }
  WatchedFile f{folder, name, {}};
  f.stamp = StampOf(f);
  w.files.push_back(f);
}

// Reads every inotify event there is; true when one names a watched file
// (or events were lost). With any set, every event counts.
bool ReadEvents(FileWatch& w, bool any) {
  if (w.fd < 0) return false;
  bool changed = false;
  // Aligned because events are read in place through a cast pointer; the size leaves room for an
  // event with the longest file name.
  alignas(inotify_event) char buffer[8192];
  while (true) {
    ssize_t n = ::read(w.fd, buffer, sizeof buffer);
    // The descriptor is non-blocking, so an empty queue gives -1 here. Reading on until then keeps
    // a later poll from waking for events already handled.
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      // Advances before the tests below, so that their continue moves on to the next event. len
      // counts the padding after the name too.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // A queue overflow carries no name and belongs to no folder, so it must be caught before the
      // name is looked at; changedName then keeps its earlier value.
      if (any || (e->mask & IN_Q_OVERFLOW)) {
        changed = true;
        continue;
      }
      if (e->len == 0) continue;
      std::string name(e->name);
      // No break at the first match: two paths to the same folder get the same descriptor from
      // inotify, and the file may be listed under either.
      for (const WatchedFolder& folder : w.folders) {
        if (folder.descriptor != e->wd) continue;
        for (const WatchedFile& f : w.files)
          if (f.folder == folder.path && f.name == name) {
            changed = true;
            w.changedName = name;
          }
      }
    }
  }
  return changed;
}

// Looks at the files inotify does not cover; true when one differs.
bool LookAtPolled(FileWatch& w) {
  bool changed = false;
  for (WatchedFile& f : w.files) {
    if (!Polled(w, f)) continue;
    FileStamp now = StampOf(f);
    if (!SameStamp(now, f.stamp)) {
      changed = true;
      w.changedName = f.name;
    }
    // Storing the new stamp makes each change count once.
    f.stamp = now;
  }
  return changed;
}

}  // namespace

void FileWatchOpen(FileWatch& w, bool polling) {
  // Closes a descriptor still open from an earlier watch before the next line overwrites it.
  FileWatchClose(w);
  w = FileWatch{};
  w.active = true;
  if (!polling) w.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  w.nextLookNs = MonotonicNs() + kFileWatchPollNs;
}

void FileWatchClose(FileWatch& w) {
  if (w.fd >= 0) ::close(w.fd);
  w.fd = -1;
  w.active = false;
}

void FileWatchAdd(FileWatch& w, const std::string& path) {
  if (!w.active || path.empty()) return;
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return;
  absolute = absolute.lexically_normal();
  AddOne(w, absolute);
  // An edit of a symlink's target happens in the target's folder.
  fs::path target = fs::weakly_canonical(absolute, ec);
  // Both paths are kept, since replacing the link itself shows only in the link's folder.
  if (!ec && target != absolute) AddOne(w, target);
}

bool FileWatchChanged(FileWatch& w, int64_t nowNs) {
  if (!w.active) return false;
  // The list is moved out and cleared, so each noted path is added once.
  std::vector<std::string> noted = std::move(w.noted);
  w.noted.clear();
  for (const std::string& path : noted) FileWatchAdd(w, path);
  bool changed = ReadEvents(w, false);
  if (nowNs >= w.nextLookNs) {
    w.nextLookNs = nowNs + kFileWatchPollNs;
    if (LookAtPolled(w)) changed = true;
  }
  return changed;
}

int FileWatchDescriptor(const FileWatch& w) { return w.active ? w.fd : -1; }

int64_t FileWatchNextLookNs(const FileWatch& w) {
  return w.active && AnyPolled(w) ? w.nextLookNs : INT64_MAX;
}

// Each round waits up to quietNs, and activity starts another, until a quiet round or maxNs.
void FileWatchSettle(FileWatch& w, int64_t quietNs, int64_t maxNs) {
  if (!w.active) return;
  int64_t start = MonotonicNs();
  int64_t end = start + maxNs;
  while (true) {
    int64_t now = MonotonicNs();
    if (now >= end) break;
    int64_t until = std::min(end, now + quietNs);
    bool more = false;
    if (w.fd >= 0) {
      pollfd p{w.fd, POLLIN, 0};
      // Rounded up to whole milliseconds: 1500000 ns gives 2, and a rest below 1 ms gives 1 rather
      // than a poll that returns at once.
      int ms = static_cast<int>(std::max<int64_t>(1, (until - now + 999999) / 1000000));
      // Here every event counts, so an editor's temporary files in the same folders prolong the
      // wait too.
      if (::poll(&p, 1, ms) > 0) more = ReadEvents(w, true);
    } else {
      SleepUntilMonotonic(until);
    }
    if (LookAtPolled(w)) more = true;
    if (!more) break;
  }
  // What the files look like now is what later looks compare with.
  for (WatchedFile& f : w.files) f.stamp = StampOf(f);
  w.nextLookNs = MonotonicNs() + kFileWatchPollNs;
}

}  // namespace textshow
