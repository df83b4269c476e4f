// The pair test of one level by lookup: for every channel value a, the values
// b whose ChannelRatio(a, b) exceeds the level threshold form one interval.
//
// For a > 0 the ratio rises from 0 (b = 0) to 1 (b = a) and falls again
// towards a / 255, and the division is monotone, so the keeping values are
// contiguous; for a = 0 only b = 0 (ratio 1) can keep, unless the threshold is
// negative and every b keeps. The interval ends are found with the very
// ChannelRatio and Exceeds that the plain engine uses, so the answers match it
// bit for bit.
#pragma once

#include <cstdint>

#include "pixel.h"

namespace vasquil::fast {

class PairKeepTable {
 public:
  explicit PairKeepTable(float levelThreshold);

  bool ChannelKeeps(uint32_t a, uint32_t b) const { return b - low_[a] <= span_[a]; }

  // Red, then green, then blue, as PairTest, which stops at the first keeping
  // channel; the answer does not depend on how many channels are looked at.
  bool Keeps(Pixel m, Pixel l) const {
    return ChannelKeeps(Red(m), Red(l)) || ChannelKeeps(Green(m), Green(l)) ||
           ChannelKeeps(Blue(m), Blue(l));
  }

 private:
  // b keeps when b - low (unsigned) is at most span; an empty interval has a
  // low end past every channel value.
  uint32_t low_[256];
  uint32_t span_[256];
};

}  // namespace vasquil::fast
