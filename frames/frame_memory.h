// Memory for the frames a run keeps from its first frame to its last: mapped
// from the system directly, not from the C library's heaps. Kept out of the
// heaps, these long-lived frames never share a heap with the blocks that the
// filter module and the codecs reserve and free for every frame, so those
// blocks are reused as they are freed instead of faulting in fresh pages.
#pragma once

#include <cstddef>

namespace vasquil_frames {

// `bytes` of zero-filled memory; null when there is no memory.
void* ReserveFrameMemory(size_t bytes);
void ReleaseFrameMemory(void* memory, size_t bytes);

}  // namespace vasquil_frames
