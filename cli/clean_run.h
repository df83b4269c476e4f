// Cleaning one input into its outputs: frames decoded, cleaned by the
// workers' filter instances and encoded, all at once on threads of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "frame_cleaner.h"
#include "media_input.h"

namespace vasquil_cli {

struct RunResult {
  int64_t frames = 0;
  int64_t pixels = 0;
  int64_t blended = 0;
  // 2 when the output's name or an option does not suit the input, else 1.
  int failureStatus = 1;
  // The output that could not keep the input's transparency, with why.
  std::string alphaDropped;
};

// The memory one more worker keeps in flight for frames of this size.
uint64_t BytesPerJob(int width, int height, bool sideBySide);

// One cleaner per worker. False, with `error`, when anything fails; then no
// output is left behind.
bool CleanFile(const CommandLine& commandLine, MediaInput& input,
               std::vector<FrameCleaner>& cleaners, RunResult* result, std::string* error);

}  // namespace vasquil_cli
