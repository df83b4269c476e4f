// One grid row of each pass of a level, for the fast engine's row order.
#pragma once

#include <cstdint>

#include "cross_keep_test.h"
#include "frame_buffers.h"
#include "pair_keep_table.h"
#include "ratio_vectors.h"
#include "wide_vectors.h"

namespace vasquil::fast {

inline bool WideVectorsAvailable() {
#if VASQUIL_WIDE_VECTORS
  return wide::Available();
#else
  return false;
#endif
}

// Everything a level decides with, built once per level. `wide`: rows of
// neighbouring pixels go eight at a time where the processor can.
struct LevelTests {
  LevelTests(float f, bool allowWide)
      : pairs(f), cross(f), bounds(MakeRatioBounds(f)), wide(allowWide && WideVectorsAvailable()) {}
  PairKeepTable pairs;
  CrossKeepTest cross;
  RatioBounds bounds;
  bool wide;
};

// The edge pass's final values in grid row r: the horizontal pair at every
// grid column from e on and, from row e on, the vertical pair in column 0.
// The vertical results at the other columns are not computed at all, since
// the horizontal ones replace them.
void EdgeRow(const FrameBuffers& frame, uint64_t r, uint64_t e, const LevelTests& tests);

// Horizontal pair steps on the targets row + k, row + k + e, ... while k <
// end, each between its source neighbours e to the left and right, all of
// which must lie in `source`. Returns the first k not done.
uint64_t HorizontalPairs(const Pixel* source, Pixel* working, uint64_t row, uint64_t k,
                         uint64_t end, uint64_t e, const LevelTests& tests);

// The rows a centre row reads and writes: its own (in place), the one above
// and the one below, and the source row for the positions that keep.
struct CentreRowFrames {
  const Pixel* sourceRow;
  Pixel* row;
  const Pixel* above;
  const Pixel* below;
};

// The centre pass over grid row p (e <= p <= height - e). It reads grid rows
// p - e, p and p + e of the working frame and, at e = 1, the first pixel of
// row p + 1, so the edge rows up to p + e must be done and no centre row
// below p.
void CentreRow(const FrameBuffers& frame, uint64_t p, uint64_t e, const LevelTests& tests);

// Centre steps at v, v + e, ... while v + e <= end, in place and left to
// right: the left neighbour is the value the previous position has just
// received, carried along in *left rather than read back. Every right
// neighbour, up to row[end], must be readable. Returns the first v not done.
uint64_t CentreRun(const CentreRowFrames& f, uint64_t v, uint64_t end, uint64_t e, Pixel* left,
                   const LevelTests& tests);

}  // namespace vasquil::fast
