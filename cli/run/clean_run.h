// Cleaning one input into its outputs as three stages on threads of their
// own: a reader decodes frames into slots, the workers' cleaners clean them
// with their own filter instances, and a writer hands each cleaned frame,
// in order, to the sinks: the output (a video or a picture) and the
// side-by-side output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/run_result.h"
#include "input/media_input.h"
#include "input/time_span.h"
#include "output/encoder_choice.h"
#include "output/stream_choice.h"
#include "run/frame_cleaner.h"

namespace vasquil_cli {

// What the run is told: the files it writes, what their encoders are asked
// for, the part of the input it cleans, and how many of its workers clean.
struct RunRequest {
  std::string output;
  std::string sideBySide;  // empty: none
  EncoderRequest encoder;
  SpanOptions span;
  StreamChoice streams;  // the input's streams the video outputs take
  // Only as many workers clean as keep up with the reading and the writing
  // (no --jobs given); else all of them.
  bool workersAsNeeded = true;
};

// The memory one more worker keeps in flight for frames of this size.
uint64_t BytesPerJob(int width, int height, bool sideBySide);

// One cleaner per worker. On failure no output is left behind.
std::optional<Failure> CleanFile(const RunRequest& request, MediaInput& input,
                                 std::vector<FrameCleaner>& cleaners, RunResult* result);

}  // namespace vasquil_cli
