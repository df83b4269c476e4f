#include "frames/frame_memory.h"

#include <sys/mman.h>

namespace vasquil_frames {

void* ReserveFrameMemory(size_t bytes) {
  if (bytes == 0) return nullptr;
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // In ordinary pages: huge pages would fault in a frame in far fewer
  // steps, but the system clears each one whole, which costs a single
  // large picture more time than the faults it saves.
  return memory == MAP_FAILED ? nullptr : memory;
}

void ReleaseFrameMemory(void* memory, size_t bytes) {
  if (memory != nullptr) munmap(memory, bytes);
}

}  // namespace vasquil_frames
