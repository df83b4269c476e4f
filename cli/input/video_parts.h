// A video cut into parts at frame boundaries, for cleaning on several
// machines and joining again. The frames are counted from the video's
// packets, without decoding them, and ordered by their presentation times;
// part K of N holds the frames from number (K - 1) * T / N up to K * T / N
// of the T frames, so that the parts hold every frame exactly once. A
// part is bounded by the times of its first frame and of the next part's,
// so that what decodes in between is exactly its frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/failure.h"

extern "C" {
#include <libavutil/rational.h>
}

namespace vasquil_cli {

// Part `index` (from 1) of `count`.
struct PartChoice {
  int32_t index = 1;
  int32_t count = 1;
};

// "K/N", as --part takes it and a part's tag says it.
std::string PartLabel(const PartChoice& choice);

// The presentation times of every frame of a video stream.
struct FrameTimes {
  std::vector<int64_t> starts;  // ascending, in `timeBase`
  int64_t end = 0;              // where the last frame ends
  AVRational timeBase{1, 1};
};

// Reads the times from the packets of the video stream that a run cleans.
// A failure names the file: unreadable, damaged, or without timestamps.
Result<FrameTimes> ReadFrameTimes(const std::string& path);

struct VideoPart {
  PartChoice choice;
  int64_t firstFrame = 0;  // its number among the video's frames, from 0
  int64_t frames = 0;
  // From the time of its first frame up to that of the next part's first
  // (or the end of the last frame), in the video stream's time base.
  int64_t begin = 0;
  int64_t end = 0;
};

// The frames of part `choice` of the video `name`; a failure when the video
// has fewer frames than parts, whichever part is asked for.
Result<VideoPart> ChoosePart(const FrameTimes& times, const PartChoice& choice,
                             const std::string& name);

}  // namespace vasquil_cli
