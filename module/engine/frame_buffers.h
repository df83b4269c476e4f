// The two frames a run works on, as plain pixel arrays of width x height
// words, rows following each other without gaps.
#pragma once

#include <cstdint>

#include "pixel.h"

namespace vasquil {

struct FrameBuffers {
  const Pixel* source;  // read only
  Pixel* working;       // the working frame; see CleanFrame for what it holds at the start
  uint32_t width;       // at least 1
  uint32_t height;      // at least 1

  uint64_t PixelCount() const { return uint64_t{width} * height; }

  // Where a neighbour's index lies past the frame's last pixel, both passes
  // read the source's last row in the same column instead: a value that
  // depends on the source alone, so no level can leak into a later one.
  Pixel SourceBeyondEnd(uint64_t index) const {
    return source[uint64_t{height - 1} * width + index % width];
  }
  Pixel SourceAt(uint64_t index) const {
    return index < PixelCount() ? source[index] : SourceBeyondEnd(index);
  }
  Pixel WorkingAt(uint64_t index) const {
    return index < PixelCount() ? working[index] : SourceBeyondEnd(index);
  }
};

}  // namespace vasquil
