#include "allocation_counter.h"

#include <malloc.h>

#include <algorithm>

// glibc's own allocator, under the names it keeps for programs that replace
// malloc and free.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* pointer);

namespace {

// Only the thread that opened a scope counts, and only while it is open.
thread_local bool counting = false;
thread_local size_t held = 0;
thread_local size_t peak = 0;

}  // namespace

extern "C" void* malloc(size_t size) {
  void* pointer = __libc_malloc(size);
  if (counting && pointer != nullptr) {
    held += malloc_usable_size(pointer);
    peak = std::max(peak, held);
  }
  return pointer;
}

extern "C" void free(void* pointer) {
  if (counting && pointer != nullptr) held -= std::min(held, malloc_usable_size(pointer));
  __libc_free(pointer);
}

namespace vasquil_bench {

CountingAllocations::CountingAllocations() {
  held = 0;
  peak = 0;
  counting = true;
}

CountingAllocations::~CountingAllocations() {
  counting = false;
}

AllocationCount CountingAllocations::count() const {
  return {peak, held};
}

}  // namespace vasquil_bench
