// Four pixels at a time: the ratio tests of a level decided exactly in 16-bit
// integers, for levels whose threshold f lies in [0, 1). SSE2 only, the
// baseline of every x86 target.
//
// A ratio of two channel values is min / max, and the ratio of two ratios is
// min(P, Q) / max(P, Q) with the exact products P = min_v * max_h and
// Q = min_h * max_v, all below 2^16. The threshold is held as two 16-bit
// fractions just above and just below f; a product that clears the one above
// is certainly greater than f (by more than the rounding of the double
// quotients), one that stays under the one below is certainly smaller. What
// falls between (exact ties among them) is left to the scalar test.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "pixel.h"

namespace vasquil::fast {

struct RatioBounds {
  bool usable;     // f in [0, 1)
  __m128i above;   // 16-bit lanes: floor(f * 2^16) + 1, at most 0xFFFF
  __m128i below;   // 16-bit lanes: ceil(f * 2^16) - 1, at least 0
};

RatioBounds MakeRatioBounds(float levelThreshold);

// Per pixel, one bit each: whether some channel certainly keeps, and whether
// every channel certainly blends.
struct PixelVerdicts {
  unsigned keeps;
  unsigned blends;
};

namespace ratio_vectors {

inline __m128i Load4(const Pixel* p, uint64_t stride) {
  if (stride == 1) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return _mm_set_epi32(static_cast<int>(p[3 * stride]), static_cast<int>(p[2 * stride]),
                       static_cast<int>(p[stride]), static_cast<int>(p[0]));
}

inline void Store4(Pixel* p, uint64_t stride, __m128i v) {
  if (stride == 1) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    p[i * stride] = static_cast<Pixel>(_mm_cvtsi128_si32(v));
    v = _mm_srli_si128(v, 4);
  }
}

// Two zero channel values count as equal: make them 1 and 1.
inline void MinMax(__m128i x, __m128i y, __m128i* low, __m128i* high) {
  const __m128i bothZero =
      _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, y), _mm_setzero_si128()), _mm_set1_epi8(1));
  *low = _mm_or_si128(_mm_min_epu8(x, y), bothZero);
  *high = _mm_or_si128(_mm_max_epu8(x, y), bothZero);
}

// 16-bit lanes of low / high against the bounds: all ones where certainly
// above f, and where certainly not above it.
inline void Compare(__m128i low, __m128i high, const RatioBounds& bounds, __m128i* keeps,
                    __m128i* blends) {
  const __m128i zero = _mm_setzero_si128();
  *keeps = _mm_xor_si128(
      _mm_cmpeq_epi16(_mm_subs_epu16(low, _mm_mulhi_epu16(high, bounds.above)), zero),
      _mm_set1_epi32(-1));
  *blends = _mm_cmpeq_epi16(_mm_subs_epu16(low, _mm_mulhi_epu16(high, bounds.below)), zero);
}

// 16-bit channel verdicts of two pixels each to one bit per pixel; the top
// byte's lane never keeps and always blends.
inline unsigned AnyChannel(__m128i low, __m128i high) {
  const __m128i channels = _mm_and_si128(_mm_packs_epi16(low, high), _mm_set1_epi32(0xFFFFFF));
  const __m128i none = _mm_cmpeq_epi32(channels, _mm_setzero_si128());
  return ~static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(none))) & 0xF;
}
inline unsigned EveryChannel(__m128i low, __m128i high) {
  const __m128i all = _mm_set1_epi32(-1);
  const __m128i channels = _mm_or_si128(_mm_packs_epi16(low, high), _mm_set1_epi32(~0xFFFFFF));
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(channels, all))));
}
inline PixelVerdicts Combine(__m128i keepsLow, __m128i keepsHigh, __m128i blendsLow,
                             __m128i blendsHigh) {
  return {AnyChannel(keepsLow, keepsHigh), EveryChannel(blendsLow, blendsHigh)};
}

}  // namespace ratio_vectors

// The pair test of four targets with neighbours n1 and n2.
inline PixelVerdicts PairVerdicts(__m128i n1, __m128i n2, const RatioBounds& bounds) {
  using namespace ratio_vectors;
  __m128i low, high;
  MinMax(n1, n2, &low, &high);
  const __m128i zero = _mm_setzero_si128();
  __m128i keepsLow, keepsHigh, blendsLow, blendsHigh;
  Compare(_mm_unpacklo_epi8(low, zero), _mm_unpacklo_epi8(high, zero), bounds, &keepsLow,
          &blendsLow);
  Compare(_mm_unpackhi_epi8(low, zero), _mm_unpackhi_epi8(high, zero), bounds, &keepsHigh,
          &blendsHigh);
  return Combine(keepsLow, keepsHigh, blendsLow, blendsHigh);
}

// The cross test of four positions.
inline PixelVerdicts CrossVerdicts(__m128i above, __m128i below, __m128i left, __m128i right,
                                   const RatioBounds& bounds) {
  using namespace ratio_vectors;
  __m128i lowV, highV, lowH, highH;
  MinMax(above, below, &lowV, &highV);
  MinMax(left, right, &lowH, &highH);
  const __m128i zero = _mm_setzero_si128();
  __m128i keeps[2], blends[2];
  for (int half = 0; half < 2; ++half) {
    const auto widen = [&](__m128i x) {
      return half == 0 ? _mm_unpacklo_epi8(x, zero) : _mm_unpackhi_epi8(x, zero);
    };
    // Channel values are at most 255, so the products fit 16 bits unsigned.
    const __m128i p = _mm_mullo_epi16(widen(lowV), widen(highH));
    const __m128i q = _mm_mullo_epi16(widen(lowH), widen(highV));
    const __m128i excess = _mm_subs_epu16(p, q);
    const __m128i low = _mm_sub_epi16(p, excess);    // min(p, q)
    const __m128i high = _mm_add_epi16(q, excess);   // max(p, q)
    Compare(low, high, bounds, &keeps[half], &blends[half]);
  }
  return Combine(keeps[0], keeps[1], blends[0], blends[1]);
}

// AveragePair of four pixel pairs.
inline __m128i AveragePairs(__m128i m, __m128i l) {
  const __m128i halves = _mm_set1_epi32(0x7F7F7F);
  const __m128i lowBits = _mm_set1_epi32(0x010101);
  const __m128i sum = _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(m, 1), halves),
                                    _mm_and_si128(_mm_srli_epi32(l, 1), halves));
  return _mm_or_si128(sum, _mm_and_si128(_mm_or_si128(m, l), lowBits));
}

}  // namespace vasquil::fast
