// Thresholds and pixels that put the fast engine's decisions on their edges:
// exact ties between ratios, zeros, and thresholds outside [0, 1).
#pragma once

#include <cstdint>
#include <vector>

namespace vasquil_test {

// Level thresholds of every kind: NaN, infinities, signed zeros, the smallest
// subnormal, negatives, values at and next to 1, the dyadic values where
// ratios tie, and some entered in thousandths.
std::vector<float> InterestingThresholds();

// Channel values with many equal ratios among them (0, 1, 2, 3, 4, 5, 6, 8, 9,
// ...), and pixels built from them.
uint32_t TieProneChannel(uint32_t random);
std::vector<uint32_t> TieProneFrame(uint32_t width, uint32_t height, uint64_t seed);

}  // namespace vasquil_test
