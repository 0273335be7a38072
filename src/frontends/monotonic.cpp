// The monotonic clock.
#include "frontends/monotonic.h"

#include <time.h>

#include <cerrno>

#include "frontends/end_signal.h"

namespace textshow {

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepUntilMonotonic(int64_t ns) {
  timespec ts{};
  ts.tv_sec = ns / 1000000000;
  ts.tv_nsec = ns % 1000000000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    if (EndSignalPending()) return;  // the run ends: the wait need not go on
  }
}

}  // namespace textshow
