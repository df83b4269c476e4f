// The fast engine: the same frames as the plain engine, bit for bit, with the
// ratio tests decided by lookups and the two passes of a level run row by row
// together, while the rows they touch are still in the cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame_buffers.h"

namespace vasquil::fast {

// The ways a run may take, which all give the same frames; tests hold each
// of them to the plain engine.
struct EnginePaths {
  bool wide = true;     // eight-pixel vectors, where the processor has them
  bool compact = true;  // levels with e >= 2 on compact rows (compact_rows.h)
};

struct LevelSpec {
  uint32_t e;  // half-spacing
  float f;     // level threshold
};

// One level: the edge pass and then the centre pass at half-spacing e.
void RunLevel(const FrameBuffers& frame, uint32_t e, float f, EnginePaths paths = {});

// The levels in order, with the same result as running them one after the
// other, but in one sweep down the frame.
void RunLevelsTogether(const FrameBuffers& frame, const LevelSpec* levels, size_t count,
                       EnginePaths paths = {});

// Runs every level on a working frame that already holds the source.
void RunLevels(const FrameBuffers& frame, float threshold, int32_t spacing, EnginePaths paths = {});

}  // namespace vasquil::fast
