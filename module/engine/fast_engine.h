// The fast engine: the same frames as the plain engine, bit for bit, with the
// ratio tests decided by lookups and the two passes of a level run row by row
// together, while the rows they touch are still in the cache.
#pragma once

#include <cstdint>

#include "frame_buffers.h"

namespace vasquil::fast {

// One level: the edge pass and then the centre pass at half-spacing e.
void RunLevel(const FrameBuffers& frame, uint32_t e, float f);

// Runs every level on a working frame that already holds the source.
void RunLevels(const FrameBuffers& frame, float threshold, int32_t spacing);

}  // namespace vasquil::fast
