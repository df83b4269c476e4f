// The two ends of a wavefront band, where some lanes would lie outside
// columns 1 to width - 1: done one position at a time by baseline code, so
// the AVX2 and SSE2 bands share them and no AVX2 instruction reaches a
// processor without it.
#include "engine/level_decisions.h"
#include "kernels_x86.h"

namespace vasquil::fast::x86 {
namespace {

// Position (p + i, v) of a band, with every neighbour read from the working
// frame: the right one of the last column is the first pixel of the row
// below, which the band's rows all have inside the frame.
inline void CentreStepAt(const FrameBuffers& frame, uint64_t row, uint64_t v,
                         const LevelDecisions& decisions) {
  Pixel* const at = frame.WorkingRow(row) + v;
  const Pixel right = v + 1 < frame.width ? at[1] : frame.WorkingRow(row + 1)[0];
  *at = CentreStepValue(decisions, frame.WorkingRow(row - 1)[v], frame.WorkingRow(row + 1)[v],
                        at[-1], right, frame.SourceRow(row)[v]);
}

}  // namespace

void WavefrontFirstTriangle(const FrameBuffers& frame, uint64_t p, uint64_t rows,
                            const LevelDecisions& decisions) {
  const uint64_t w = frame.width;
  // Row i's columns before step kWavefrontRows.
  for (uint64_t i = 0; i < rows; ++i) {
    for (uint64_t v = 1; v + i < kWavefrontRows && v < w; ++v) {
      CentreStepAt(frame, p + i, v, decisions);
    }
  }
}

void WavefrontLastTriangle(const FrameBuffers& frame, uint64_t p, uint64_t rows, uint64_t t0,
                           const LevelDecisions& decisions) {
  const uint64_t w = frame.width;
  // Row by row: row i from column t0 - i on. Row i - 1 is final through
  // column t0 - i by then, and row i to its left.
  for (uint64_t i = 0; i < rows; ++i) {
    for (uint64_t v = t0 - i; v < w; ++v) CentreStepAt(frame, p + i, v, decisions);
  }
}

}  // namespace vasquil::fast::x86
