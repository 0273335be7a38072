// Time as the program's files write it.
#include "base/time_format.h"

#include <cstdio>

namespace textshow {

namespace {

// ns rounded to the microsecond, written as whole units of unitUs
// microseconds with the rest as decimals ("%03lld" or "%06lld").
std::string Microseconds(int64_t ns, int64_t unitUs, const char* format) {
  int64_t us = (ns + 500) / 1000;
  char buf[40];
  std::snprintf(buf, sizeof buf, format, static_cast<long long>(us / unitUs), static_cast<long long>(us % unitUs));
  return buf;
}

}  // namespace

std::string FormatMilliseconds(int64_t ns) { return Microseconds(ns, 1000, "%lld.%03lld"); }

std::string FormatSeconds(int64_t ns) { return Microseconds(ns, 1000000, "%lld.%06lld"); }

}  // namespace textshow
