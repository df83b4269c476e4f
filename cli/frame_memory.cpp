#include "frame_memory.h"

#include <sys/mman.h>

namespace vasquil_cli {

void* ReserveFrameMemory(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  // A frame of megabytes then faults in a few pages instead of thousands.
  madvise(memory, bytes, MADV_HUGEPAGE);
  return memory;
}

void ReleaseFrameMemory(void* memory, size_t bytes) {
  if (memory != nullptr) munmap(memory, bytes);
}

}  // namespace vasquil_cli
