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

// Two zero channel values count as equal: make them 1 and 1.
inline void MinMax(__m128i x, __m128i y, __m128i* low, __m128i* high) {
  const __m128i bothZero =
      _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, y), _mm_setzero_si128()), _mm_set1_epi8(1));
  *low = _mm_or_si128(_mm_min_epu8(x, y), bothZero);
  *high = _mm_or_si128(_mm_max_epu8(x, y), bothZero);
}

// Per pixel, all ones where all three channel lanes of a 16-bit mask pair
// are set (the top byte's lane counts as set).
inline __m128i EveryChannelMask(__m128i low, __m128i high) {
  const __m128i channels = _mm_or_si128(_mm_packs_epi16(low, high), _mm_set1_epi32(~0xFFFFFF));
  return _mm_cmpeq_epi32(channels, _mm_set1_epi32(-1));
}

inline unsigned Bits(__m128i mask) {
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(mask)));
}

inline unsigned EveryChannel(__m128i low, __m128i high) {
  return Bits(EveryChannelMask(low, high));
}

// Lanes where low is at most floor(high * bound / 2^16).
inline __m128i AtMost(__m128i low, __m128i high, __m128i bound) {
  return _mm_cmpeq_epi16(_mm_subs_epu16(low, _mm_mulhi_epu16(high, bound)), _mm_setzero_si128());
}

}  // namespace sse2

// The ratios of four pixels' channels as exact fractions low / high in 16-bit
// lanes, two pixels per half.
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
  unsigned Keeps(const Bounds4& bounds) const {
    using sse2::AtMost;
    return ~sse2::EveryChannel(AtMost(low[0], high[0], bounds.above),
                               AtMost(low[1], high[1], bounds.above)) &
           0xF;
  }
  // Pixels where every channel's ratio is certainly not greater than f.
  unsigned Blends(const Bounds4& bounds) const {
    using sse2::AtMost;
    return sse2::EveryChannel(AtMost(low[0], high[0], bounds.below),
                              AtMost(low[1], high[1], bounds.below));
  }
};

// The pair ratios of four targets with neighbours n1 and n2.
inline Ratios4 PairRatios(__m128i n1, __m128i n2) {
  using namespace sse2;
  __m128i low, high;
  MinMax(n1, n2, &low, &high);
  const __m128i zero = _mm_setzero_si128();
  return {{_mm_unpacklo_epi8(low, zero), _mm_unpackhi_epi8(low, zero)},
          {_mm_unpacklo_epi8(high, zero), _mm_unpackhi_epi8(high, zero)}};
}

// The ratios of ratios of four positions.
inline Ratios4 CrossRatios(__m128i above, __m128i below, __m128i left, __m128i right) {
  using namespace sse2;
  __m128i lowV, highV, lowH, highH;
  MinMax(above, below, &lowV, &highV);
  MinMax(left, right, &lowH, &highH);
  const __m128i zero = _mm_setzero_si128();
  Ratios4 ratios;
  for (int half = 0; half < 2; ++half) {
    const auto widen = [&](__m128i x) {
      return half == 0 ? _mm_unpacklo_epi8(x, zero) : _mm_unpackhi_epi8(x, zero);
    };
    // Channel values are at most 255, so the products fit 16 bits unsigned.
    const __m128i p = _mm_mullo_epi16(widen(lowV), widen(highH));
    const __m128i q = _mm_mullo_epi16(widen(lowH), widen(highV));
    const __m128i excess = _mm_subs_epu16(p, q);
    ratios.low[half] = _mm_sub_epi16(p, excess);   // min(p, q)
    ratios.high[half] = _mm_add_epi16(q, excess);  // max(p, q)
  }
  return ratios;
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
