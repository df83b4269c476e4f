#include "fast_engine.h"

#include "fast_passes.h"
#include "level_schedule.h"

namespace vasquil::fast {

// The edge pass reads only the source and writes only grid row r when it does
// row r, and a centre row p needs nothing of the edge pass below row p + e:
// so each centre row runs as soon as the edge row e below it is done, and the
// frames come out as if the whole edge pass ran first.
void RunLevel(const FrameBuffers& frame, uint32_t e, float f) {
  const LevelTests tests(f);
  const uint64_t step = e;
  const uint64_t h = frame.height;
  const bool hasCentre = 2 * step <= h && 2 * step <= frame.width;
  uint64_t r = 0;
  for (; r < h; r += step) {
    EdgeRow(frame, r, step, tests);
    if (hasCentre && r >= 2 * step) CentreRow(frame, r - step, step, tests);
  }
  // A last centre row with its below neighbours past the frame.
  if (hasCentre && r == h) CentreRow(frame, h - step, step, tests);
}

void RunLevels(const FrameBuffers& frame, float threshold, int32_t spacing) {
  ForEachLevel(spacing, threshold, [&](uint32_t e, float f) { RunLevel(frame, e, f); });
}

}  // namespace vasquil::fast
