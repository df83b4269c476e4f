// What a run that succeeded has to say: its counts, and the lines about
// what the outputs leave out of the input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vasquil_cli {

struct RunResult {
  int64_t frames = 0;
  int64_t pixels = 0;
  int64_t blended = 0;
  unsigned workersUsed = 0;  // the most that cleaned at once
  // What the output leaves out of the input, a line each, said after a run
  // that succeeds.
  std::vector<std::string> notices;
  // The output that could not keep the input's transparency, with why.
  std::string alphaDropped;
};

}  // namespace vasquil_cli
