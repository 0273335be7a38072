// Memory that an encoder library reserves and fills with zeros at once,
// given back to the system until it is used: the pages of the private
// memory mappings made meanwhile that hold only zeros are dropped, and read
// back as zeros (the kernel maps a fresh zero page when one is touched
// again). libvpx clears a token buffer sized for the worst picture (55 MB
// at 1440 x 800), of which a screen picture uses a small part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace textshow {

// The process's private anonymous mappings at a moment, [start, end).
struct AnonymousMappings {
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
};

// The mappings now (empty where /proc/self/maps cannot be read).
AnonymousMappings ReadAnonymousMappings();

// Drops the all-zero pages of the private anonymous memory mapped since
// `before` (the parts of mappings that were not there then), in mappings
// of at least minBytes. Only for memory that nothing else writes
// meanwhile (no other thread): a page is looked at and then dropped.
// Returns the bytes dropped.
size_t DropNewZeroPages(const AnonymousMappings& before, size_t minBytes);

}  // namespace textshow
