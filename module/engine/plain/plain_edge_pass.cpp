#include "engine/channel_rules.h"
#include "engine/plain/plain_engine.h"

namespace vasquil::plain {
namespace {

void PairStep(const FrameBuffers& frame, uint64_t target, uint64_t first, uint64_t second,
              float f) {
  const Pixel n1 = frame.SourceAt(first);
  const Pixel n2 = frame.SourceAt(second);
  frame.working[target] = PairTest(n1, n2, f) ? frame.source[target] : AveragePair(n1, n2);
}

}  // namespace

// Both steps of an iteration run before the next, so a grid position is first
// written by its vertical step and then overwritten by its horizontal one.
void EdgePass(const FrameBuffers& frame, uint32_t e, float f) {
  const uint64_t w = frame.width;
  const uint64_t h_end = uint64_t{frame.height} + e;
  const uint64_t x_end = w + e;
  for (uint64_t h = e; h < h_end; h += e) {
    for (uint64_t x = e; x < x_end; x += e) {
      if (x < w) {
        const uint64_t row = (h - e) * w;
        PairStep(frame, row + x, row + x - e, row + x + e, f);
      }
      if (h < frame.height) {
        const uint64_t column = x - e;
        PairStep(frame, h * w + column, (h - e) * w + column, (h + e) * w + column, f);
      }
    }
  }
}

}  // namespace vasquil::plain
