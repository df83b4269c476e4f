#include "channel_tests.h"
#include "fast_passes.h"

namespace vasquil::fast {
namespace {

inline void PairStep(const Pixel* source, Pixel* working, uint64_t target, Pixel n1, Pixel n2,
                     const PairKeepTable& pairs) {
  working[target] = pairs.Keeps(n1, n2) ? source[target] : AveragePair(n1, n2);
}

}  // namespace

void EdgeRow(const FrameBuffers& frame, uint64_t r, uint64_t e, const PairKeepTable& pairs) {
  const Pixel* source = frame.source;
  Pixel* working = frame.working;
  const uint64_t w = frame.width;
  const uint64_t h = frame.height;
  const uint64_t row = r * w;

  if (r >= e) {
    const Pixel below = r + e < h ? source[row + e * w] : frame.SourceBeyondEnd(row + e * w);
    PairStep(source, working, row, source[row - e * w], below, pairs);
  }
  if (e >= w) return;

  // Second neighbours wrap into the next row, which exists except on the last
  // row; there the ones past the row's end lie past the frame.
  const uint64_t inFrameEnd = r + 1 < h ? w : w - e;
  uint64_t k = e;
  if (e == 1) {
    // Neighbouring targets share neighbours: walk them along.
    Pixel n1 = source[row];
    Pixel middle = source[row + 1];
    for (; k < inFrameEnd; ++k) {
      const Pixel n2 = source[row + k + 1];
      working[row + k] = pairs.Keeps(n1, n2) ? middle : AveragePair(n1, n2);
      n1 = middle;
      middle = n2;
    }
  } else {
    for (; k < inFrameEnd; k += e) {
      PairStep(source, working, row + k, source[row + k - e], source[row + k + e], pairs);
    }
  }
  for (; k < w; k += e) {
    PairStep(source, working, row + k, source[row + k - e], frame.SourceBeyondEnd(row + k + e),
             pairs);
  }
}

}  // namespace vasquil::fast
