#include "pair_keep_table.h"

#include "channel_rules.h"

namespace vasquil::fast {
namespace {

constexpr uint32_t kEmptyLow = 256;

// Moves a guess of where a monotone predicate turns true to the exact place,
// one step at a time: the guesses below are off by a step or two at most.
template <typename Keeps>
uint32_t LowestKeeping(uint32_t guess, uint32_t lowest, uint32_t highest, Keeps&& keeps) {
  while (guess > lowest && keeps(guess - 1)) --guess;
  while (guess < highest && !keeps(guess)) ++guess;
  return guess;
}
template <typename Keeps>
uint32_t HighestKeeping(uint32_t guess, uint32_t lowest, uint32_t highest, Keeps&& keeps) {
  while (guess < highest && keeps(guess + 1)) ++guess;
  while (guess > lowest && !keeps(guess)) --guess;
  return guess;
}

uint32_t Clamp(double value, uint32_t lowest, uint32_t highest) {
  if (!(value > lowest)) return lowest;
  if (!(value < highest)) return highest;
  return static_cast<uint32_t>(value);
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
      // Below a the ratio b / a rises with b, above a the ratio a / b falls;
      // b = a keeps. 0 <= f < 1 here, so b / a > f starts near f * a and
      // a / b > f ends near a / f; the guesses are then made exact with the
      // very tests the plain engine runs.
      const auto keeps = [&](uint32_t b) { return Exceeds(ChannelRatio(a, b), f); };
      const double fd = f;
      low = LowestKeeping(Clamp(fd * a + 1, 1, a), 1, a, keeps);
      high = HighestKeeping(fd > 0 ? Clamp(a / fd, a, 255) : 255, a, 255, keeps);
    }
    low_[a] = low;
    span_[a] = low == kEmptyLow ? 0 : high - low;
  }
}

}  // namespace vasquil::fast
