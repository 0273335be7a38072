// Removing registered files when a signal ends the program.
#include "frontends/signal_cleanup.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace textshow {

namespace {

// Keeps one folder and the paths of its files in static buffers, so that a signal handler can
// delete them without allocating memory. RemoveOnFatalSignal fills the buffers, arms them and puts
// OnSignal on the signals still at their default action. When one arrives, the handler deletes the
// files, then the folder, and raises the signal again under its default action.
// ForgetFatalSignalCleanup disarms and puts the earlier actions back.
constexpr size_t kMaxPath = 4096;
constexpr size_t kMaxFiles = 32;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Prepared outside any handler; read by the handlers only.
struct Registered {
  volatile sig_atomic_t armed = 0;
  char folder[kMaxPath] = {};
  char files[kMaxFiles][kMaxPath] = {};
  size_t fileCount = 0;
};
Registered gRegistered;

struct Installed {
  bool any[std::size(kSignals)] = {};
  struct sigaction previous[std::size(kSignals)] = {};
};
Installed gInstalled;

bool CopyPath(char* to, const std::string& from) {
  // The longest path accepted is 4095 bytes, which leaves room for the terminating null.
  if (from.size() >= kMaxPath) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

void OnSignal(int sig) {
  int savedErrno = errno;
  CleanUpForFatalSignal();
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  raise(sig);  // acted on once this handler returns
  errno = savedErrno;
}

void RemoveHandlers() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (gInstalled.any[i]) sigaction(kSignals[i], &gInstalled.previous[i], nullptr);
    gInstalled.any[i] = false;
  }
}

}  // namespace

void RemoveOnFatalSignal(const std::string& folder, const std::vector<std::string>& names) {
  gRegistered.armed = 0;
  if (names.size() > kMaxFiles || !CopyPath(gRegistered.folder, folder)) return;
  gRegistered.fileCount = 0;
  for (const std::string& n : names) {
    if (!CopyPath(gRegistered.files[gRegistered.fileCount], folder + "/" + n)) return;
    ++gRegistered.fileCount;
  }
  // Raised only once every path is in place; an earlier return leaves it 0, so nothing is removed.
  gRegistered.armed = 1;
  InstallCleanupHandlers();
}

void HoldFatalSignals(bool hold) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void ForgetFatalSignalCleanup() {
  gRegistered.armed = 0;
  RemoveHandlers();
}

void CleanUpForFatalSignal() {
  if (!gRegistered.armed) return;
  gRegistered.armed = 0;
  // Deleting entries needs write and search permission on the folder itself.
  chmod(gRegistered.folder, 0700);
  // Failures are ignored: a name not yet made is passed over, and rmdir removes only an empty
  // folder.
  for (size_t i = 0; i < gRegistered.fileCount; ++i) unlink(gRegistered.files[i]);
  rmdir(gRegistered.folder);
}

void InstallCleanupHandlers() {
  if (!gRegistered.armed) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    if (gInstalled.any[i]) continue;
    struct sigaction current {};
    sigaction(kSignals[i], nullptr, &current);
    // A signal that is ignored, as SIGHUP is under nohup, or that has another handler keeps its
    // action.
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) continue;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    gInstalled.previous[i] = current;
    gInstalled.any[i] = sigaction(kSignals[i], &sa, nullptr) == 0;
  }
}

}  // namespace textshow
