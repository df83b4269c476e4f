/*
 * Runs each level's edge pass to the end before its centre pass, which reads those results in
 * place.
 */
#include "engine/plain/plain_engine.h"

#include "engine/level_schedule.h"

namespace vasquil::plain {

void RunLevels(const FrameBuffers& frame, float threshold, int32_t spacing) {
  ForEachLevel(spacing, threshold, [&](uint32_t e, float f) {
    EdgePass(frame, e, f);
    CentrePass(frame, e, f);
  });
}

}  // namespace vasquil::plain
