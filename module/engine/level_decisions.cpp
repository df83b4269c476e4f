#include "level_decisions.h"

#include <cmath>

#include "channel_rules.h"

namespace vasquil::fast {

namespace {

// For 0 <= f < 1. A ratio of channel values is exactly a / b (the double
// quotient of two values below 256 is never rounded across a float f), so the
// search is in exact integers.
uint16_t PairBound(double f) {
  // The smallest fraction num / den above f with den below 256: for each
  // denominator b, floor(f * b) + 1 (f * b is exact) is the least numerator
  // above f, and it is at most b.
  uint64_t num = 1;
  uint64_t den = 1;
  for (uint64_t b = 1; b < 256; ++b) {
    const auto a = static_cast<uint64_t>(std::floor(f * static_cast<double>(b))) + 1;
    if (a * den < num * b) {
      num = a;
      den = b;
    }
  }
  return static_cast<uint16_t>((num * 65536 - 1) / den);
}

}  // namespace

FractionBounds MakeFractionBounds(float levelThreshold) {
  const double f = levelThreshold;
  if (!(f >= 0 && f < 1)) return {false, 0, 0, 0};
  // Exact: f has 24 significant bits. `above` stays strictly above f and
  // `below` strictly below it; capped, `above` still lets only equal values
  // keep.
  const double scaled = f * 65536;
  const double above = std::fmin(std::floor(scaled) + 1, 65535);
  const double below = std::fmax(std::ceil(scaled) - 1, 0);
  return {true, static_cast<uint16_t>(above), static_cast<uint16_t>(below), PairBound(f)};
}

Pixel PairStepValue(const LevelDecisions& decisions, Pixel n1, Pixel n2, Pixel source) {
  return decisions.pairs.Keeps(n1, n2) ? source : AveragePair(n1, n2);
}

Pixel CentreStepValue(const LevelDecisions& decisions, Pixel above, Pixel below, Pixel left,
                      Pixel right, Pixel source) {
  return decisions.cross.Keeps(above, below, left, right) ? source
                                                          : AverageFour(above, below, left, right);
}

}  // namespace vasquil::fast
