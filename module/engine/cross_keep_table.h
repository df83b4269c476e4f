// The cross test of one level, decided in the logarithm of the ratios.
//
// For channel values above a, below b, left c and right d, the ratio of ratios
// exceeds f exactly when |log rv - log rh| < -log f, and log rv is
// log min(a, b) - log max(a, b). With a fixed-point table of channel-value
// logarithms the distance costs four lookups and no division. The table's
// rounding is far smaller than the margin around the threshold, so outside the
// margin the answer is certain; inside it (which includes every exact tie,
// whose last bit the rounded double ratios decide) the channel falls back to
// the plain rule with its divisions.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "channel_rules.h"
#include "pixel.h"

namespace vasquil::fast {

// log(v) in units of 2^-20, rounded to nearest, for v = 1..255. Zero gets a far
// negative value of its own for each pair, different for the vertical and the
// horizontal pair: a zero ratio then lies far from every other ratio, and two
// zero ratios (whose ratio of ratios is NaN) lie far from each other, so
// neither ever falls inside the keeping distance.
struct ChannelLogs {
  int32_t vertical[256];
  int32_t horizontal[256];
};
extern const ChannelLogs kChannelLogs;

class CrossKeepTable {
 public:
  explicit CrossKeepTable(float levelThreshold);

  bool ChannelKeeps(uint32_t above, uint32_t below, uint32_t left, uint32_t right) const {
    const int32_t vertical = std::abs(kChannelLogs.vertical[above] - kChannelLogs.vertical[below]);
    const int32_t horizontal =
        std::abs(kChannelLogs.horizontal[left] - kChannelLogs.horizontal[right]);
    const int32_t distance = std::abs(vertical - horizontal);
    if (distance <= keepMax_) return true;
    if (distance >= blendMin_) return false;
    return CrossChannelKeeps(above, below, left, right, f_);
  }

  // Red, then green, then blue, as CrossTest.
  bool Keeps(Pixel above, Pixel below, Pixel left, Pixel right) const {
    return ChannelKeeps(Red(above), Red(below), Red(left), Red(right)) ||
           ChannelKeeps(Green(above), Green(below), Green(left), Green(right)) ||
           ChannelKeeps(Blue(above), Blue(below), Blue(left), Blue(right));
  }

 private:
  int32_t keepMax_;   // distances up to this keep for certain
  int32_t blendMin_;  // distances from this on blend for certain
  float f_;
};

}  // namespace vasquil::fast
