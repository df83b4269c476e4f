#include "pair_keep_table.h"

#include "channel_tests.h"

namespace vasquil::fast {
namespace {

constexpr uint32_t kEmptyLow = 256;

// The first value in [first, last] where a monotone predicate turns true;
// last + 1 when it never does.
template <typename Predicate>
uint32_t FirstTrue(uint32_t first, uint32_t last, Predicate&& holds) {
  uint32_t low = first;
  uint32_t high = last + 1;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (holds(middle)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace

PairKeepTable::PairKeepTable(float levelThreshold) {
  const float f = levelThreshold;
  const bool equalKeeps = Exceeds(1.0, f);  // also decides a = 0 against b = 0
  const bool zeroKeeps = Exceeds(0.0, f);   // a negative threshold: every ratio keeps
  for (uint32_t a = 0; a < 256; ++a) {
    uint32_t low = kEmptyLow;
    uint32_t high = 0;
    if (zeroKeeps) {
      low = 0;
      high = 255;
    } else if (equalKeeps && a == 0) {
      low = 0;
      high = 0;
    } else if (equalKeeps) {
      // Below a the ratio rises with b, above a it falls; b = a keeps.
      low = FirstTrue(1, a, [&](uint32_t b) { return Exceeds(ChannelRatio(a, b), f); });
      high = FirstTrue(a, 255, [&](uint32_t b) { return !Exceeds(ChannelRatio(a, b), f); }) - 1;
    }
    low_[a] = low;
    span_[a] = low == kEmptyLow ? 0 : high - low;
  }
}

}  // namespace vasquil::fast
