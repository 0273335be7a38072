// The real machine's monotonic clock, which every frontend on real time
// reads and sleeps on.
#pragma once

#include <cstdint>

namespace textshow {

// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicNs();

// Sleeps until CLOCK_MONOTONIC reaches ns (an absolute deadline, so no
// drift gathers), resuming after signals unless one ends the run.
void SleepUntilMonotonic(int64_t ns);

}  // namespace textshow
