// Counts what the process reserves from the heap while a counting scope is
// open on its thread: the bench's own program replaces malloc and free, so
// the module's reservations inside FilterRun are seen too.
#pragma once

#include <cstddef>

namespace vasquil_bench {

struct AllocationCount {
  size_t peakBytes = 0;  // most bytes reserved at once within the scope
  size_t heldBytes = 0;  // bytes reserved within the scope and not released
};

class CountingAllocations {
 public:
  CountingAllocations();
  ~CountingAllocations();
  CountingAllocations(const CountingAllocations&) = delete;
  CountingAllocations& operator=(const CountingAllocations&) = delete;

  AllocationCount count() const;
};

}  // namespace vasquil_bench
