// Eight pixels at a time with AVX2: the same exact 16-bit arithmetic as the
// four-pixel vectors (ratio_vectors_sse2.h), lane for lane. Included only by
// the files compiled for AVX2 (*_avx2.cpp), which run only where the processor
// has it; so nothing here may be shared with code built for the baseline.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "engine/level_decisions.h"
#include "engine/pixel.h"

namespace vasquil::fast::avx2 {

struct Bounds8 {
  __m256i above;
  __m256i below;
};

inline Bounds8 Broadcast(const FractionBounds& bounds) {
  return {_mm256_set1_epi16(static_cast<int16_t>(bounds.above)),
          _mm256_set1_epi16(static_cast<int16_t>(bounds.below))};
}

inline __m256i Load8(const Pixel* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store8(Pixel* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Two zero channel values count as equal: make them 1 and 1.
inline void MinMax(__m256i x, __m256i y, __m256i* low, __m256i* high) {
  const __m256i bothZero = _mm256_and_si256(
      _mm256_cmpeq_epi8(_mm256_max_epu8(x, y), _mm256_setzero_si256()), _mm256_set1_epi8(1));
  *low = _mm256_or_si256(_mm256_min_epu8(x, y), bothZero);
  *high = _mm256_or_si256(_mm256_max_epu8(x, y), bothZero);
}

// Lanes where low is at most floor(high * bound / 2^16).
inline __m256i AtMost(__m256i low, __m256i high, __m256i bound) {
  return _mm256_cmpeq_epi16(_mm256_subs_epu16(low, _mm256_mulhi_epu16(high, bound)),
                            _mm256_setzero_si256());
}

// Per pixel, all ones where all three channel lanes of a 16-bit mask pair
// are set. The unpacking and packing both work within 128-bit halves, so
// pixel i comes back in 32-bit lane i.
inline __m256i EveryChannel(__m256i low, __m256i high) {
  const __m256i channels =
      _mm256_or_si256(_mm256_packs_epi16(low, high), _mm256_set1_epi32(~0xFFFFFF));
  return _mm256_cmpeq_epi32(channels, _mm256_set1_epi32(-1));
}

inline unsigned Bits(__m256i mask) {
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(mask)));
}

// The ratios of eight pixels' channels as exact fractions low / high in
// 16-bit lanes.
struct Ratios8 {
  __m256i low[2];
  __m256i high[2];

  // All ones for pixels where some channel's ratio is certainly above f.
  __m256i KeepMask(const Bounds8& bounds) const {
    return _mm256_xor_si256(
        EveryChannel(AtMost(low[0], high[0], bounds.above), AtMost(low[1], high[1], bounds.above)),
        _mm256_set1_epi32(-1));
  }
  // Pixels where every channel's ratio is certainly not above f.
  unsigned Blends(const Bounds8& bounds) const {
    return Bits(
        EveryChannel(AtMost(low[0], high[0], bounds.below), AtMost(low[1], high[1], bounds.below)));
  }
};

inline Ratios8 PairRatios(__m256i n1, __m256i n2) {
  __m256i low, high;
  MinMax(n1, n2, &low, &high);
  const __m256i zero = _mm256_setzero_si256();
  return {{_mm256_unpacklo_epi8(low, zero), _mm256_unpackhi_epi8(low, zero)},
          {_mm256_unpacklo_epi8(high, zero), _mm256_unpackhi_epi8(high, zero)}};
}

inline Ratios8 CrossRatios(__m256i above, __m256i below, __m256i left, __m256i right) {
  __m256i lowV, highV, lowH, highH;
  MinMax(above, below, &lowV, &highV);
  MinMax(left, right, &lowH, &highH);
  const __m256i zero = _mm256_setzero_si256();
  Ratios8 ratios;
  const __m256i widened[2][4] = {
      {_mm256_unpacklo_epi8(lowV, zero), _mm256_unpacklo_epi8(highH, zero),
       _mm256_unpacklo_epi8(lowH, zero), _mm256_unpacklo_epi8(highV, zero)},
      {_mm256_unpackhi_epi8(lowV, zero), _mm256_unpackhi_epi8(highH, zero),
       _mm256_unpackhi_epi8(lowH, zero), _mm256_unpackhi_epi8(highV, zero)}};
  for (int half = 0; half < 2; ++half) {
    // Channel values are at most 255, so the products fit 16 bits unsigned.
    const __m256i p = _mm256_mullo_epi16(widened[half][0], widened[half][1]);
    const __m256i q = _mm256_mullo_epi16(widened[half][2], widened[half][3]);
    const __m256i excess = _mm256_subs_epu16(p, q);
    ratios.low[half] = _mm256_sub_epi16(p, excess);   // min(p, q)
    ratios.high[half] = _mm256_add_epi16(q, excess);  // max(p, q)
  }
  return ratios;
}

inline __m256i AveragePairs(__m256i m, __m256i l) {
  const __m256i halves = _mm256_set1_epi32(0x7F7F7F);
  const __m256i sum = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(m, 1), halves),
                                       _mm256_and_si256(_mm256_srli_epi32(l, 1), halves));
  return _mm256_or_si256(sum, _mm256_and_si256(_mm256_or_si256(m, l), _mm256_set1_epi32(0x010101)));
}

// AverageFour of eight positions: blue and red summed in the two 16-bit
// halves of each lane, green alone, each sum at most 1020; the top byte 0.
inline __m256i AverageFours(__m256i a, __m256i b, __m256i c, __m256i d) {
  const __m256i blueRed = _mm256_set1_epi32(0x00FF00FF);
  const __m256i green = _mm256_set1_epi32(0xFF);
  const __m256i sums = _mm256_add_epi32(
      _mm256_add_epi32(_mm256_and_si256(a, blueRed), _mm256_and_si256(b, blueRed)),
      _mm256_add_epi32(_mm256_and_si256(c, blueRed), _mm256_and_si256(d, blueRed)));
  const __m256i greens =
      _mm256_add_epi32(_mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 8), green),
                                        _mm256_and_si256(_mm256_srli_epi32(b, 8), green)),
                       _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(c, 8), green),
                                        _mm256_and_si256(_mm256_srli_epi32(d, 8), green)));
  return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(sums, 2), blueRed),
                         _mm256_slli_epi32(_mm256_srli_epi32(greens, 2), 8));
}

// The eight pixels moved one lane up, `first` going in at lane 0: the left
// neighbours of eight positions in a row, or the above neighbours of eight
// positions on a wavefront.
inline __m256i ShiftInLeft(__m256i pixels, __m256i first) {
  const __m256i moved =
      _mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
  return _mm256_blend_epi32(moved, first, 0x01);
}
inline __m256i ShiftInLeft(__m256i pixels, Pixel first) {
  return ShiftInLeft(pixels, _mm256_set1_epi32(static_cast<int>(first)));
}

}  // namespace vasquil::fast::avx2
