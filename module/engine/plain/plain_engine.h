// The plain engine: each pass written as directly as it is defined, one
// division per ratio. It is the oracle that the fast engine is tested against.
#pragma once

#include <cstdint>

#include "engine/frame_buffers.h"

namespace vasquil::plain {

void EdgePass(const FrameBuffers& frame, uint32_t e, float f);
void CentrePass(const FrameBuffers& frame, uint32_t e, float f);

// Runs every level on a working frame that already holds the source.
void RunLevels(const FrameBuffers& frame, float threshold, int32_t spacing);

}  // namespace vasquil::plain
