// The engine's one entry, which the bindings call: cleans a frame into a
// working frame whose position (0, 0) already holds the source's pixel (and,
// for a spacing of 1 or less, every position: the run then leaves it as it
// is). Every other position is written from the source alone.
//
// Only the last level of the schedule (e = 1) reaches the picture: its edge
// pass writes every position but (0, 0) from the source alone, and its centre
// pass reads only what that level wrote. So a spacing of 2 or more runs that
// level alone, with the threshold to the power 1; a spacing of 1 or less
// leaves the working frame as it is. See docs/engine.md.
#pragma once

#include <cstdint>

#include "frame_buffers.h"

namespace vasquil {

void CleanFrame(const FrameBuffers& frame, float threshold, int32_t spacing,
                FinishedRows finished = {});

}  // namespace vasquil
