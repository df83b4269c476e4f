#include "channel_tests.h"
#include "fast_passes.h"

namespace vasquil::fast {

// In place, left to right: the left neighbour is the value this row's previous
// position has just received, carried along rather than read back.
void CentreRow(const FrameBuffers& frame, uint64_t p, uint64_t e, const CrossKeepTest& cross) {
  const uint64_t w = frame.width;
  const uint64_t h = frame.height;
  const Pixel* sourceRow = frame.source + p * w;
  Pixel* row = frame.working + p * w;
  const Pixel* above = row - e * w;
  // Below the last row the neighbours come from the source's last row.
  const Pixel* below = p + e < h ? row + e * w : frame.source + (h - 1) * w;

  // At e = 1 the last position of the last row has its right neighbour past
  // the frame; everywhere else the right neighbour lies inside it.
  const uint64_t inFrameEnd = p + 1 < h ? w : w - e;
  Pixel left = row[0];
  uint64_t v = e;
  for (; v + e <= inFrameEnd; v += e) {
    const Pixel a = above[v];
    const Pixel b = below[v];
    const Pixel r = row[v + e];
    // A branch rather than a select: the next position's left neighbour is
    // then known as soon as the test is predicted, not when it is computed.
    if (cross.Keeps(a, b, left, r)) {
      left = sourceRow[v];
    } else {
      left = AverageFour(a, b, left, r);
    }
    row[v] = left;
  }
  if (v + e <= w) {
    const Pixel a = above[v];
    const Pixel b = below[v];
    const Pixel r = frame.SourceBeyondEnd(p * w + v + e);
    row[v] = cross.Keeps(a, b, left, r) ? sourceRow[v] : AverageFour(a, b, left, r);
  }
}

}  // namespace vasquil::fast
