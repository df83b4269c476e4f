// The engine that FilterRun uses to clean a frame: every level of the
// schedule, run on a working frame that already holds the source.
#pragma once

#include <cstdint>

#include "frame_buffers.h"

namespace vasquil {

void CleanFrame(const FrameBuffers& frame, float threshold, int32_t spacing);

}  // namespace vasquil
