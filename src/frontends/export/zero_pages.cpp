// The zero pages of zero_pages.h: /proc/self/maps read for the private
// anonymous mappings, madvise(MADV_DONTNEED) on the runs of pages that hold
// only zeros.
#include "frontends/export/zero_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace textshow {

namespace {

// Reads whole pages of mappings that the allocator handed out in pieces:
// the bytes between and after its blocks are mapped and readable, but an
// address sanitizer counts a read of them as an overflow. This read is
// meant, so it is left unchecked.
__attribute__((no_sanitize_address)) bool PageIsZero(const uint8_t* page, size_t size) {
  const uint64_t* words = reinterpret_cast<const uint64_t*>(page);
  uint64_t any = 0;
  for (size_t i = 0; i < size / 8; ++i) any |= words[i];
  return any == 0;
}

// Drops the runs of all-zero pages in [start, end) (page aligned).
size_t DropZeroPagesIn(uintptr_t start, uintptr_t end, size_t page) {
  size_t dropped = 0;
  uintptr_t run = 0;  // the start of the current run of zero pages, 0: none
  for (uintptr_t at = start; at <= end; at += page) {
    bool zero = at < end && PageIsZero(reinterpret_cast<const uint8_t*>(at), page);
    if (zero && run == 0) run = at;
    if (!zero && run != 0) {
      if (madvise(reinterpret_cast<void*>(run), at - run, MADV_DONTNEED) == 0) dropped += at - run;
      run = 0;
    }
  }
  return dropped;
}

}  // namespace

AnonymousMappings ReadAnonymousMappings() {
  AnonymousMappings m;
  FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return m;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long start = 0, end = 0, offset = 0, inode = 0;
    char perms[8] = {}, device[16] = {};
    int used = 0;
    if (std::sscanf(line, "%lx-%lx %7s %lx %15s %lu%n", &start, &end, perms, &offset, device, &inode, &used) < 6)
      continue;
    const char* rest = line + used;
    while (*rest == ' ' || *rest == '\t') ++rest;
    // Private, readable and writable, no file and no name ([heap], [stack] ...).
    if (inode != 0 || (*rest != '\n' && *rest != '\0') || std::strcmp(perms, "rw-p") != 0) continue;
    m.ranges.emplace_back(start, end);
  }
  std::fclose(f);
  std::sort(m.ranges.begin(), m.ranges.end());
  return m;
}

size_t DropNewZeroPages(const AnonymousMappings& before, size_t minBytes) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return 0;
  const size_t page = static_cast<size_t>(pageSize);
  size_t dropped = 0;
  for (const auto& [start, end] : ReadAnonymousMappings().ranges) {
    if (end - start < minBytes) continue;
    // The parts of the mapping that no mapping held before (the kernel
    // joins a new mapping to an old neighbour).
    uintptr_t from = start;
    for (const auto& [oldStart, oldEnd] : before.ranges) {
      if (oldEnd <= from || oldStart >= end) continue;
      if (oldStart > from) dropped += DropZeroPagesIn(from, oldStart, page);
      from = std::max(from, oldEnd);
    }
    if (from < end) dropped += DropZeroPagesIn(from, end, page);
  }
  return dropped;
}

}  // namespace textshow
