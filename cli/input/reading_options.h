// What the reading stage is told of a run: how it meets damage, and the
// memory its frames may take.
#pragma once

#include <cstdint>
#include <limits>

namespace vasquil_cli {

struct ReadingOptions {
  // Decoding errors are counted and passed over instead of ending the run.
  bool keepGoing = false;
  // The largest frame the run has memory for, in pixels.
  int64_t maxPixels = std::numeric_limits<int64_t>::max();
  // The bytes the decoder's frames may hold at once, on all its threads.
  int64_t frameBytes = std::numeric_limits<int64_t>::max();
};

}  // namespace vasquil_cli
