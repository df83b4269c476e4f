#include "level_decisions.h"

#include <cmath>

#include "channel_rules.h"

namespace vasquil::fast {

FractionBounds MakeFractionBounds(float levelThreshold) {
  const double f = levelThreshold;
  if (!(f >= 0 && f < 1)) return {false, 0, 0};
  // Exact: f has 24 significant bits. `above` stays strictly above f and
  // `below` strictly below it; capped, `above` still lets only equal values
  // keep.
  const double scaled = f * 65536;
  const double above = std::fmin(std::floor(scaled) + 1, 65535);
  const double below = std::fmax(std::ceil(scaled) - 1, 0);
  return {true, static_cast<uint16_t>(above), static_cast<uint16_t>(below)};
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
