// The levels of a run: half-spacings from spacing >> 1 halving down to 1, and
// each level's threshold, threshold to the power e rounded to single precision.
#pragma once

#include <cmath>
#include <cstdint>

namespace vasquil {

inline float LevelThreshold(float threshold, int32_t e) {
  return static_cast<float>(std::pow(static_cast<double>(threshold), static_cast<double>(e)));
}

// Calls level(e, levelThreshold) for every level, in order. A spacing of 1 or
// less runs no level and computes no power.
template <typename Level>
void ForEachLevel(int32_t spacing, float threshold, Level&& level) {
  int32_t s = spacing;
  while (s > 1) {
    const int32_t e = s >> 1;
    level(static_cast<uint32_t>(e), LevelThreshold(threshold, e));
    s = e;
  }
}

}  // namespace vasquil
