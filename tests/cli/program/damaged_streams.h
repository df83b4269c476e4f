// Streams changed byte by byte into hostile ones, for the tests of damaged
// inputs and of a run's faults.
#pragma once

#include <cstdint>
#include <string>

namespace vasquil_test {

// An H.264 stream in Annex B whose sequence parameter sets (baseline
// profile) declare `side` x `side` pixels: the fields are rewritten bit by
// bit, as they are Exp-Golomb numbers of their own lengths.
std::string H264WithSide(const std::string& stream, uint32_t side);

}  // namespace vasquil_test
