// A level's grid rows gathered into short arrays of their grid positions, so
// that a level with e >= 2 runs the same stride-one vectors as the last level.
// Each source row is gathered once and each result scattered once; the centre
// pass finds its neighbours above, below and to the right, and the source
// pixels it keeps, in the arrays instead of gathering each of them e pixels
// apart again.
#pragma once

#include <cstdint>

#include "fast_passes.h"
#include "frame_buffers.h"

namespace vasquil::fast {

// The pixels that a level's compact rows take, for a frame `width` wide.
uint64_t CompactRowsPixels(uint32_t width, uint64_t e);

// The copies of the last two source rows and the last three working rows of
// one level, each one grid row long and one place more, for the neighbour
// beyond the row's last grid position.
class CompactRows {
 public:
  // `storage` holds CompactRowsPixels(frame.width, e) pixels; e >= 2.
  // `wide`: rows are gathered and scattered eight pixels at a time.
  CompactRows(const FrameBuffers& frame, uint64_t e, bool wide, Pixel* storage);

  // The edge pass over grid row r, into this level's copy of the row.
  void Edge(uint64_t r, const LevelTests& tests);
  // The centre pass over grid row p (e <= p <= height - e), on the copies of
  // rows p - e, p and p + e: the edge rows up to p + e must be done, and the
  // centre row p - e.
  void Centre(uint64_t p, const LevelTests& tests);
  // Grid row r's values, as they now stand, into the working frame.
  void Scatter(uint64_t r) const;

 private:
  Pixel* SourceCopy(uint64_t r) const { return storage_ + (r / e_) % 2 * length_; }
  Pixel* WorkingCopy(uint64_t r) const { return storage_ + (2 + (r / e_) % 3) * length_; }

  const FrameBuffers& frame_;
  uint64_t e_;
  bool wide_;
  uint64_t columns_;  // grid positions in a row
  uint64_t length_;   // of each copy: columns_ + 1
  Pixel* storage_;
};

}  // namespace vasquil::fast
