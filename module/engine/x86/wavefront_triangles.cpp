// The two ends of a wavefront band, where some lanes would lie outside
// columns 1 to width - 1: done one position at a time by baseline code, so
// the AVX2 and SSE2 bands share them and no AVX2 instruction reaches a
// processor without it.
#include "engine/level_decisions.h"
#include "kernels_x86.h"

namespace vasquil::fast::x86 {
namespace {

// One position, with every neighbour read from the working frame.
inline void CentreStepAt(Pixel* at, const Pixel* source, uint64_t width,
                         const LevelDecisions& decisions) {
  *at = CentreStepValue(decisions, at[-static_cast<int64_t>(width)], at[width], at[-1], at[1],
                        *source);
}

}  // namespace

void WavefrontFirstTriangle(const FrameBuffers& frame, uint64_t p, uint64_t rows,
                            const LevelDecisions& decisions) {
  const uint64_t w = frame.width;
  // Row i's columns before step kWavefrontRows.
  for (uint64_t i = 0; i < rows; ++i) {
    Pixel* const row = frame.working + (p + i) * w;
    const Pixel* const sourceRow = frame.source + (p + i) * w;
    for (uint64_t v = 1; v + i < kWavefrontRows && v < w; ++v) {
      CentreStepAt(row + v, sourceRow + v, w, decisions);
    }
  }
}

void WavefrontLastTriangle(const FrameBuffers& frame, uint64_t p, uint64_t rows, uint64_t t0,
                           const LevelDecisions& decisions) {
  const uint64_t w = frame.width;
  // Row by row: row i from column t0 - i on. Row i - 1 is final through
  // column t0 - i by then, and row i to its left.
  for (uint64_t i = 0; i < rows; ++i) {
    Pixel* const row = frame.working + (p + i) * w;
    const Pixel* const sourceRow = frame.source + (p + i) * w;
    for (uint64_t v = t0 - i; v < w; ++v) {
      CentreStepAt(row + v, sourceRow + v, w, decisions);
    }
  }
}

}  // namespace vasquil::fast::x86
