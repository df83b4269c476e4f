#include "engine/channel_rules.h"
#include "engine/plain/plain_engine.h"

namespace vasquil::plain {

// In place: each position sees the results this pass already wrote above it
// and to its left, and the edge pass's results below and to its right.
void CentrePass(const FrameBuffers& frame, uint32_t e, float f) {
  const uint64_t w = frame.width;
  const uint64_t step = e;
  for (uint64_t p = step; p + step <= frame.height; p += step) {
    for (uint64_t v = step; v + step <= w; v += step) {
      const uint64_t at = p * w + v;
      const Pixel above = frame.WorkingAt(at - step * w);
      const Pixel below = frame.WorkingAt(at + step * w);
      const Pixel left = frame.WorkingAt(at - step);
      const Pixel right = frame.WorkingAt(at + step);
      frame.working[at] = CrossTest(above, below, left, right, f)
                              ? frame.source[at]
                              : AverageFour(above, below, left, right);
    }
  }
}

}  // namespace vasquil::plain
