#include "engine.h"
#include "plain_engine.h"

namespace vasquil {

void CleanFrame(const FrameBuffers& frame, float threshold, int32_t spacing) {
  plain::RunLevels(frame, threshold, spacing);
}

}  // namespace vasquil
