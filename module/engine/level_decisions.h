// Everything the last level decides with, built once per run from its
// threshold f: exact tables for the scalar steps and the 16-bit bounds that
// the vector kernels compare exact fractions with.
#pragma once

#include <cstdint>

#include "cross_keep_table.h"
#include "pair_keep_table.h"
#include "pixel.h"

namespace vasquil::fast {

// A ratio (or ratio of ratios) is an exact fraction low / high of integers
// below 2^16. `above` is floor(f * 2^16) + 1 and `below` ceil(f * 2^16) - 1:
// low <= floor(high * above / 2^16) fails only where the fraction is
// certainly greater than f, and low <= floor(high * below / 2^16) holds only
// where it is certainly not. Between the two lie the exact ties, whose last
// bit the rounded double quotients decide: those go to the scalar tables.
//
// The pair ratios' fractions have denominators below 256, and two different
// such fractions lie more than 2^-16 apart, so `pair`, the largest k with
// k / 2^16 below the smallest of them above f, decides them exactly: low / high
// is above f exactly when low > floor(high * pair / 2^16). No pair is left to
// the tables.
struct FractionBounds {
  bool usable;  // f in [0, 1); otherwise the kernels take the scalar steps
  uint16_t above;
  uint16_t below;
  uint16_t pair;
};

FractionBounds MakeFractionBounds(float levelThreshold);

struct LevelDecisions {
  explicit LevelDecisions(float levelThreshold)
      : f(levelThreshold),
        pairs(levelThreshold),
        cross(levelThreshold),
        bounds(MakeFractionBounds(levelThreshold)) {}
  float f;
  PairKeepTable pairs;
  CrossKeepTable cross;
  FractionBounds bounds;
};

// One pair step and one centre step, out of line: what the vector kernels
// call for the lanes whose fraction fell between the bounds. `source` is the
// target's own source pixel, written when the rule keeps.
Pixel PairStepValue(const LevelDecisions& decisions, Pixel n1, Pixel n2, Pixel source);
Pixel CentreStepValue(const LevelDecisions& decisions, Pixel above, Pixel below, Pixel left,
                      Pixel right, Pixel source);

}  // namespace vasquil::fast
