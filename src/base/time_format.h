// Time as the program's files write it: milliseconds or seconds with a
// fixed number of decimals.
#pragma once

#include <cstdint>
#include <string>

namespace textshow {

// Milliseconds with three decimals (rounded to the microsecond), from
// nanoseconds, as the frames and trace files write time: 1234567 ns is
// "1.235".
std::string FormatMilliseconds(int64_t ns);

// Seconds with six decimals (rounded to the microsecond), from
// nanoseconds, as asciicast times its events: 1234567 ns is "0.001235".
std::string FormatSeconds(int64_t ns);

}  // namespace textshow
