// The two frames a run works on, as pixel arrays of width x height words:
// rows following each other without gaps, or, for a frame whose rows lie in
// memory the other way round, from the last row's words backwards.
#pragma once

#include <cstdint>

#include "pixel.h"

namespace vasquil {

struct FrameBuffers {
  const Pixel* source;  // read only
  Pixel* working;       // the working frame; see CleanFrame for what it holds at the start
  uint32_t width;       // at least 1
  uint32_t height;      // at least 1
  // Pixels from the start of a row to the start of the next, in both frames:
  // width (the default, 0 says the same) or -width. Only the fast engine
  // takes -width; the plain engine and the fuzzers address rows as width
  // apart.
  int64_t pitch = 0;

  uint64_t PixelCount() const { return uint64_t{width} * height; }
  int64_t Pitch() const { return pitch != 0 ? pitch : int64_t{width}; }
  // Whether a row's right neighbour past its end, the next row's first pixel
  // as the frame's addressing gives it, is the word after the row.
  bool RowsFollowInMemory() const { return Pitch() == int64_t{width}; }
  const Pixel* SourceRow(uint64_t r) const { return source + static_cast<int64_t>(r) * Pitch(); }
  Pixel* WorkingRow(uint64_t r) const { return working + static_cast<int64_t>(r) * Pitch(); }

  // Where a neighbour's index (row x width + column) lies past the frame's
  // last pixel, both passes read the source's last row in the same column
  // instead: a value that depends on the source alone, so no level can leak
  // into a later one.
  Pixel SourceBeyondEnd(uint64_t index) const { return SourceRow(height - 1)[index % width]; }
  Pixel SourceAt(uint64_t index) const {
    return index < PixelCount() ? source[index] : SourceBeyondEnd(index);
  }
  Pixel WorkingAt(uint64_t index) const {
    return index < PixelCount() ? working[index] : SourceBeyondEnd(index);
  }
};

// Told, in the frame's row order, of each run of rows [first, end) once a
// run has written their last value; each row once. The run reads nothing of
// those rows of the source again, so the binding may overwrite them; and
// only the top bytes of finished working rows may change: no rule and no
// blend looks at them, so nothing else of the frame depends on them. A
// binding that puts its own top bytes back, or moves the rows into a frame of
// its host that is also the source, does so while the rows are in the cache.
struct FinishedRows {
  void (*call)(void* context, uint64_t first, uint64_t end) = nullptr;
  void* context = nullptr;

  void operator()(uint64_t first, uint64_t end) const {
    if (call != nullptr && first < end) call(context, first, end);
  }
};

}  // namespace vasquil
