#include "engine.h"
#include "fast_engine.h"

namespace vasquil {

void CleanFrame(const FrameBuffers& frame, float threshold, int32_t spacing) {
  fast::RunLevels(frame, threshold, spacing);
}

}  // namespace vasquil
