// Four pixels at a time: the ratio rules of the level decided exactly in
// 16-bit integers, for thresholds f in [0, 1). SSE2 only, the baseline of
// every x86 target.
//
// A ratio of two channel values is min / max, and the ratio of two ratios is
// min(P, Q) / max(P, Q) with the exact products P = min_v * max_h and
// Q = min_h * max_v, all below 2^16. The threshold is held as two 16-bit
// fractions just above and just below f; a product that clears the one above
// is certainly greater than f (by more than the rounding of the double
// quotients), one that stays under the one below is certainly smaller. What
// falls between (exact ties among them) is left to the scalar tables.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "engine/level_decisions.h"
#include "engine/pixel.h"

namespace vasquil::fast {

// The bounds of a level (level_decisions.h) in every 16-bit lane.
struct Bounds4 {
  __m128i above;
  __m128i below;
};

inline Bounds4 Broadcast(const FractionBounds& bounds) {
  return {_mm_set1_epi16(static_cast<int16_t>(bounds.above)),
          _mm_set1_epi16(static_cast<int16_t>(bounds.below))};
}

namespace sse2 {

inline __m128i Load4(const Pixel* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store4(Pixel* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Two zero channel values count as equal: make them 1 and 1 (1 - max,
// saturated, is 1 exactly where both are 0).
inline void MinMax(__m128i x, __m128i y, __m128i* low, __m128i* high) {
  const __m128i larger = _mm_max_epu8(x, y);
  const __m128i bothZero = _mm_subs_epu8(_mm_set1_epi8(1), larger);
  *low = _mm_or_si128(_mm_min_epu8(x, y), bothZero);
  *high = _mm_or_si128(larger, bothZero);
}

// The 16-bit lanes hold each pixel's channels in two vectors: blue and red in
// the two halves of its 32-bit lane in the first, green (and the top byte,
// which no rule looks at) in the second. Any one channel that keeps makes the
// pixel keep, whatever the order the rules look at them in, so where blue or
// red keeps all four pixels, green need not be formed.
inline __m128i BlueRed(__m128i bytes) {
  return _mm_and_si128(bytes, _mm_set1_epi32(0x00FF00FF));
}
inline __m128i GreenTop(__m128i bytes) {
  return _mm_srli_epi16(bytes, 8);
}

// Per pixel, all ones where both its blue and its red lane are set in a
// 16-bit mask.
inline __m128i BothBlueRed(__m128i mask) {
  return _mm_cmpeq_epi32(mask, _mm_set1_epi32(-1));
}
// Per pixel, all ones where all three channels are set in a mask pair.
inline __m128i EveryChannelMask(__m128i blueRed, __m128i greenTop) {
  return BothBlueRed(_mm_and_si128(blueRed, _mm_or_si128(greenTop, _mm_set1_epi32(~0xFFFF))));
}

inline unsigned Bits(__m128i mask) {
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(mask)));
}

inline unsigned EveryChannel(__m128i blueRed, __m128i greenTop) {
  return Bits(EveryChannelMask(blueRed, greenTop));
}

// Lanes where low is at most floor(high * bound / 2^16).
inline __m128i AtMost(__m128i low, __m128i high, __m128i bound) {
  return _mm_cmpeq_epi16(_mm_subs_epu16(low, _mm_mulhi_epu16(high, bound)), _mm_setzero_si128());
}

// The smaller and the larger channel values of two pixels' pairs, byte for
// byte, as MinMax gives them.
struct PairExtremes {
  __m128i low;
  __m128i high;
};

inline PairExtremes Extremes(__m128i x, __m128i y) {
  PairExtremes e;
  MinMax(x, y, &e.low, &e.high);
  return e;
}

}  // namespace sse2

// The ratios of four pixels' channels as exact fractions low / high in 16-bit
// lanes: blue and red in [0], green and the top byte in [1].
struct Ratios4 {
  __m128i low[2];
  __m128i high[2];

  // All ones for pixels where some channel's ratio is certainly greater
  // than f.
  __m128i KeepMask(const Bounds4& bounds) const {
    using sse2::AtMost;
    return _mm_xor_si128(sse2::EveryChannelMask(AtMost(low[0], high[0], bounds.above),
                                                AtMost(low[1], high[1], bounds.above)),
                         _mm_set1_epi32(-1));
  }
  // Pixels where some channel's ratio is certainly greater than f.
  unsigned Keeps(const Bounds4& bounds) const { return sse2::Bits(KeepMask(bounds)); }
  // Pixels where every channel's ratio is certainly not greater than f.
  unsigned Blends(const Bounds4& bounds) const {
    using sse2::AtMost;
    return sse2::EveryChannel(AtMost(low[0], high[0], bounds.below),
                              AtMost(low[1], high[1], bounds.below));
  }
};

// Pixels that neither blue nor red certainly keeps, from the blue and red
// fractions alone (Ratios4's [0]): where this is 0, all four keep.
inline unsigned NotKeptByBlueOrRed(__m128i low, __m128i high, const Bounds4& bounds) {
  return sse2::Bits(sse2::BothBlueRed(sse2::AtMost(low, high, bounds.above)));
}

// The pair fractions of the lanes that `lanes` picks.
template <typename Lanes>
inline void PairFractions(const sse2::PairExtremes& pair, Lanes&& lanes, __m128i* low,
                          __m128i* high) {
  *low = lanes(pair.low);
  *high = lanes(pair.high);
}

// The ratio of ratios, min(P, Q) / max(P, Q) of the exact products, of the
// lanes that `lanes` picks.
template <typename Lanes>
inline void CrossFractions(const sse2::PairExtremes& vertical, const sse2::PairExtremes& horizontal,
                           Lanes&& lanes, __m128i* low, __m128i* high) {
  // Channel values are at most 255, so the products fit 16 bits unsigned.
  const __m128i p = _mm_mullo_epi16(lanes(vertical.low), lanes(horizontal.high));
  const __m128i q = _mm_mullo_epi16(lanes(horizontal.low), lanes(vertical.high));
  const __m128i excess = _mm_subs_epu16(p, q);
  *low = _mm_sub_epi16(p, excess);
  *high = _mm_add_epi16(q, excess);
}

// The pair ratios of four targets with neighbours n1 and n2.
inline Ratios4 PairRatios(const sse2::PairExtremes& pair) {
  Ratios4 ratios;
  PairFractions(pair, sse2::BlueRed, &ratios.low[0], &ratios.high[0]);
  PairFractions(pair, sse2::GreenTop, &ratios.low[1], &ratios.high[1]);
  return ratios;
}
inline Ratios4 PairRatios(__m128i n1, __m128i n2) {
  return PairRatios(sse2::Extremes(n1, n2));
}

// The ratios of ratios of four positions.
inline Ratios4 CrossRatios(const sse2::PairExtremes& vertical,
                           const sse2::PairExtremes& horizontal) {
  Ratios4 ratios;
  CrossFractions(vertical, horizontal, sse2::BlueRed, &ratios.low[0], &ratios.high[0]);
  CrossFractions(vertical, horizontal, sse2::GreenTop, &ratios.low[1], &ratios.high[1]);
  return ratios;
}
inline Ratios4 CrossRatios(__m128i above, __m128i below, __m128i left, __m128i right) {
  return CrossRatios(sse2::Extremes(above, below), sse2::Extremes(left, right));
}

// AveragePair of four pixel pairs.
inline __m128i AveragePairs(__m128i m, __m128i l) {
  const __m128i halves = _mm_set1_epi32(0x7F7F7F);
  const __m128i lowBits = _mm_set1_epi32(0x010101);
  const __m128i sum = _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(m, 1), halves),
                                    _mm_and_si128(_mm_srli_epi32(l, 1), halves));
  return _mm_or_si128(sum, _mm_and_si128(_mm_or_si128(m, l), lowBits));
}

// AverageFour of four positions: blue and red summed in the two 16-bit
// halves of each lane, green alone, each sum at most 1020; the top byte 0.
inline __m128i AverageFours(__m128i a, __m128i b, __m128i c, __m128i d) {
  const __m128i blueRed = _mm_set1_epi32(0x00FF00FF);
  const __m128i green = _mm_set1_epi32(0xFF);
  const __m128i sums =
      _mm_add_epi32(_mm_add_epi32(_mm_and_si128(a, blueRed), _mm_and_si128(b, blueRed)),
                    _mm_add_epi32(_mm_and_si128(c, blueRed), _mm_and_si128(d, blueRed)));
  const __m128i greens = _mm_add_epi32(_mm_add_epi32(_mm_and_si128(_mm_srli_epi32(a, 8), green),
                                                     _mm_and_si128(_mm_srli_epi32(b, 8), green)),
                                       _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(c, 8), green),
                                                     _mm_and_si128(_mm_srli_epi32(d, 8), green)));
  return _mm_or_si128(_mm_and_si128(_mm_srli_epi32(sums, 2), blueRed),
                      _mm_slli_epi32(_mm_srli_epi32(greens, 2), 8));
}

// Where the mask is all ones, `ones`; elsewhere `zeros`.
inline __m128i Select(__m128i mask, __m128i ones, __m128i zeros) {
  return _mm_or_si128(_mm_and_si128(mask, ones), _mm_andnot_si128(mask, zeros));
}

}  // namespace vasquil::fast
