// The machine's hold on its frontend: one Frontend record on the heap,
// copied as a value.
#include "frontends/frontend_records.h"

namespace textshow {

FrontendHandle::FrontendHandle() : record(new Frontend) {}

FrontendHandle::FrontendHandle(const FrontendHandle& other) : record(new Frontend(*other.record)) {}

FrontendHandle& FrontendHandle::operator=(const FrontendHandle& other) {
  if (this != &other) *record = *other.record;
  return *this;
}

FrontendHandle::~FrontendHandle() { delete record; }

}  // namespace textshow
