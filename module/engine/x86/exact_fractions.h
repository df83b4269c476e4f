// The ratio rules of a level decided exactly in 16-bit integers, for
// thresholds f in [0, 1), written once over the vector traits V (Vectors of
// vectors_sse2.h or vectors_avx2.h), a vector of V::kLanes pixels at a time.
//
// A ratio of two channel values is min / max, and the ratio of two ratios is
// min(P, Q) / max(P, Q) with the exact products P = min_v * max_h and
// Q = min_h * max_v, all below 2^16. The threshold is held as two 16-bit
// fractions just above and just below f; a product that clears the one above
// is certainly greater than f (by more than the rounding of the double
// quotients), one that stays under the one below is certainly smaller. What
// falls between (exact ties among them) is left to the scalar tables.
//
// Everything here has internal linkage: each file that includes it gets its
// own copy, built for that file's instruction set alone.
#pragma once

#include <cstdint>

#include "engine/level_decisions.h"
#include "engine/pixel.h"

namespace vasquil::fast::x86 {
namespace {

template <typename V>
using VectorOf = typename V::Vector;

// The bounds of a level (level_decisions.h) in every 16-bit lane.
template <typename V>
struct Bounds {
  VectorOf<V> above;
  VectorOf<V> below;
};

template <typename V>
Bounds<V> Broadcast(const FractionBounds& bounds) {
  return {V::Set16(static_cast<int16_t>(bounds.above)),
          V::Set16(static_cast<int16_t>(bounds.below))};
}

// The smaller and the larger channel values of two pixels' pairs, byte for
// byte. Two zero channel values count as equal: they become 1 and 1 (1 - max,
// saturated, is 1 exactly where both are 0).
template <typename V>
struct PairExtremes {
  VectorOf<V> low;
  VectorOf<V> high;
};

template <typename V>
PairExtremes<V> Extremes(VectorOf<V> x, VectorOf<V> y) {
  const VectorOf<V> larger = V::MaxU8(x, y);
  const VectorOf<V> bothZero = V::SubSatU8(V::Set8(1), larger);
  return {V::Or(V::MinU8(x, y), bothZero), V::Or(larger, bothZero)};
}

// The 16-bit lanes hold each pixel's channels in two vectors: blue and red in
// the two halves of its 32-bit lane in the first, green (and the top byte,
// which no rule looks at) in the second. Blue and red come first because any
// one channel that keeps makes the pixel keep, whatever the order the rules
// look at them in: where blue or red keeps every pixel of a vector, the usual
// case where few pixels blend, green need not be formed at all.
enum class Channels { kBlueRed, kGreenTop };

template <Channels kChannels, typename V>
VectorOf<V> Lanes(VectorOf<V> bytes) {
  if constexpr (kChannels == Channels::kBlueRed) {
    return V::And(bytes, V::Set32(0x00FF00FF));
  } else {
    return V::ShiftRight16(bytes, 8);
  }
}

// Per pixel, all ones where both its blue and its red lane are set in a
// 16-bit mask.
template <typename V>
VectorOf<V> BothBlueRed(VectorOf<V> mask) {
  return V::Equal32(mask, V::Set32(-1));
}
// Per pixel, all ones where all three channels are set in a mask pair.
template <typename V>
VectorOf<V> EveryChannel(VectorOf<V> blueRed, VectorOf<V> greenTop) {
  return BothBlueRed<V>(V::And(blueRed, V::Or(greenTop, V::Set32(~0xFFFF))));
}

// Exact fractions low / high of one vector of channel lanes.
template <typename V>
struct Fractions {
  VectorOf<V> low;
  VectorOf<V> high;

  // Lanes where low is at most floor(high * bound / 2^16).
  VectorOf<V> AtMost(VectorOf<V> bound) const {
    return V::Equal16(V::SubSatU16(low, V::MulHighU16(high, bound)), V::Zero());
  }
};

template <Channels kChannels, typename V>
Fractions<V> PairFractions(const PairExtremes<V>& pair) {
  return {Lanes<kChannels, V>(pair.low), Lanes<kChannels, V>(pair.high)};
}

// The ratio of ratios: min(P, Q) / max(P, Q) of the exact products.
template <Channels kChannels, typename V>
Fractions<V> CrossFractions(const PairExtremes<V>& vertical, const PairExtremes<V>& horizontal) {
  // Channel values are at most 255, so the products fit 16 bits unsigned.
  const VectorOf<V> p =
      V::MulLow16(Lanes<kChannels, V>(vertical.low), Lanes<kChannels, V>(horizontal.high));
  const VectorOf<V> q =
      V::MulLow16(Lanes<kChannels, V>(horizontal.low), Lanes<kChannels, V>(vertical.high));
  return {V::MinU16(p, q), V::MaxU16(p, q)};
}

// The ratios of a vector of pixels' channels.
template <typename V>
struct Ratios {
  Fractions<V> blueRed;
  Fractions<V> greenTop;

  // All ones for pixels where every channel's ratio is at most `bound`, read
  // as a fraction of 2^16 as Fractions::AtMost does.
  VectorOf<V> AtMost(VectorOf<V> bound) const {
    return EveryChannel<V>(blueRed.AtMost(bound), greenTop.AtMost(bound));
  }
  // All ones for pixels that no channel certainly keeps.
  VectorOf<V> NotKeptMask(const Bounds<V>& bounds) const { return AtMost(bounds.above); }
  // Pixels where every channel's ratio is certainly not above f.
  unsigned Blends(const Bounds<V>& bounds) const { return V::Bits(AtMost(bounds.below)); }
};

// Pixels that neither blue nor red keeps by `bound`: where this is 0, every
// pixel of the vector keeps.
template <typename V>
unsigned NotKeptByBlueOrRed(const Fractions<V>& blueRed, VectorOf<V> bound) {
  return V::Bits(BothBlueRed<V>(blueRed.AtMost(bound)));
}

template <typename V>
Ratios<V> CrossRatios(VectorOf<V> above, VectorOf<V> below, VectorOf<V> left, VectorOf<V> right) {
  const PairExtremes<V> vertical = Extremes<V>(above, below);
  const PairExtremes<V> horizontal = Extremes<V>(left, right);
  return {CrossFractions<Channels::kBlueRed>(vertical, horizontal),
          CrossFractions<Channels::kGreenTop>(vertical, horizontal)};
}

// AveragePair of each pixel pair.
template <typename V>
VectorOf<V> AveragePairs(VectorOf<V> m, VectorOf<V> l) {
  const VectorOf<V> halves = V::Set32(0x7F7F7F);
  const VectorOf<V> sum =
      V::Add32(V::And(V::ShiftRight32(m, 1), halves), V::And(V::ShiftRight32(l, 1), halves));
  return V::Or(sum, V::And(V::Or(m, l), V::Set32(0x010101)));
}

// AverageFour of each position, floor((a + b + c + d) / 4) per channel,
// worked in bytes: with a + b = 2 s1 + r1 and c + d = 2 s2 + r2 it is
// s1 + s2 halved, rounded up only where r1 and r2 are both 1. Each halving
// rounded down is the byte average, which rounds up, less the parity of the
// sum. The top byte 0.
template <typename V>
VectorOf<V> AverageFours(VectorOf<V> a, VectorOf<V> b, VectorOf<V> c, VectorOf<V> d) {
  const VectorOf<V> ones = V::Set8(1);
  const VectorOf<V> r1 = V::And(V::Xor(a, b), ones);
  const VectorOf<V> r2 = V::And(V::Xor(c, d), ones);
  const VectorOf<V> s1 = V::Sub8(V::AverageUpU8(a, b), r1);
  const VectorOf<V> s2 = V::Sub8(V::AverageUpU8(c, d), r2);
  // Rounded down where s1 + s2 is odd, unless both halves were.
  const VectorOf<V> down = V::AndNot(V::And(r1, r2), V::And(V::Xor(s1, s2), ones));
  return V::And(V::Sub8(V::AverageUpU8(s1, s2), down), V::Set32(0x00FFFFFF));
}

}  // namespace
}  // namespace vasquil::fast::x86
