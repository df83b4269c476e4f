// Eight pixels at a time with AVX2: the same exact 16-bit arithmetic as the
// four-pixel vectors (ratio_vectors_sse2.h), with the channels split into
// blue and red apart from green (see BlueRed below). Included only by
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

// Two zero channel values count as equal: make them 1 and 1 (1 - max,
// saturated, is 1 exactly where both are 0).
inline void MinMax(__m256i x, __m256i y, __m256i* low, __m256i* high) {
  const __m256i larger = _mm256_max_epu8(x, y);
  const __m256i bothZero = _mm256_subs_epu8(_mm256_set1_epi8(1), larger);
  *low = _mm256_or_si256(_mm256_min_epu8(x, y), bothZero);
  *high = _mm256_or_si256(larger, bothZero);
}

// Lanes where low is at most floor(high * bound / 2^16).
inline __m256i AtMost(__m256i low, __m256i high, __m256i bound) {
  return _mm256_cmpeq_epi16(_mm256_subs_epu16(low, _mm256_mulhi_epu16(high, bound)),
                            _mm256_setzero_si256());
}

inline unsigned Bits(__m256i mask) {
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(mask)));
}

// The 16-bit lanes hold each pixel's channels in two vectors: blue and red in
// the two halves of its 32-bit lane in the first, green (and the top byte,
// which no rule looks at) in the second. Blue and red come first because
// any one channel that keeps makes the pixel keep, whatever the order the
// rules look at them in: where blue or red keeps every one of eight pixels,
// the usual case where few pixels blend, green need not be formed at all.
inline __m256i BlueRed(__m256i bytes) {
  return _mm256_and_si256(bytes, _mm256_set1_epi32(0x00FF00FF));
}
inline __m256i GreenTop(__m256i bytes) {
  return _mm256_srli_epi16(bytes, 8);
}

// Per pixel, all ones where both its blue and its red lane are set in a
// 16-bit mask.
inline __m256i BothBlueRed(__m256i mask) {
  return _mm256_cmpeq_epi32(mask, _mm256_set1_epi32(-1));
}
// Per pixel, all ones where all three channels are set in a mask pair.
inline __m256i EveryChannel(__m256i blueRed, __m256i greenTop) {
  return BothBlueRed(
      _mm256_and_si256(blueRed, _mm256_or_si256(greenTop, _mm256_set1_epi32(~0xFFFF))));
}

// Exact fractions low / high of one vector of channel lanes.
struct Fractions8 {
  __m256i low;
  __m256i high;

  __m256i AtMost(__m256i bound) const { return avx2::AtMost(low, high, bound); }
};

// The smaller and the larger channel values of two pixels' pairs, byte for
// byte, as MinMax gives them.
struct PairExtremes {
  __m256i low;
  __m256i high;
};

inline PairExtremes Extremes(__m256i x, __m256i y) {
  PairExtremes e;
  MinMax(x, y, &e.low, &e.high);
  return e;
}

template <typename Lanes>
inline Fractions8 PairFractions(const PairExtremes& pair, Lanes&& lanes) {
  return {lanes(pair.low), lanes(pair.high)};
}

// The ratio of ratios: min(P, Q) / max(P, Q) of the exact products.
template <typename Lanes>
inline Fractions8 CrossFractions(const PairExtremes& vertical, const PairExtremes& horizontal,
                                 Lanes&& lanes) {
  // Channel values are at most 255, so the products fit 16 bits unsigned.
  const __m256i p = _mm256_mullo_epi16(lanes(vertical.low), lanes(horizontal.high));
  const __m256i q = _mm256_mullo_epi16(lanes(horizontal.low), lanes(vertical.high));
  const __m256i excess = _mm256_subs_epu16(p, q);
  return {_mm256_sub_epi16(p, excess), _mm256_add_epi16(q, excess)};
}

// The ratios of eight pixels' channels.
struct Ratios8 {
  Fractions8 blueRed;
  Fractions8 greenTop;

  // All ones for pixels where some channel's ratio is certainly above f.
  __m256i KeepMask(const Bounds8& bounds) const {
    return _mm256_xor_si256(
        EveryChannel(blueRed.AtMost(bounds.above), greenTop.AtMost(bounds.above)),
        _mm256_set1_epi32(-1));
  }
  // Pixels where every channel's ratio is certainly not above f.
  unsigned Blends(const Bounds8& bounds) const {
    return Bits(EveryChannel(blueRed.AtMost(bounds.below), greenTop.AtMost(bounds.below)));
  }
};

// Pixels that neither blue nor red certainly keeps: where this is 0, all
// eight keep.
inline unsigned NotKeptByBlueOrRed(const Fractions8& blueRed, const Bounds8& bounds) {
  return Bits(BothBlueRed(blueRed.AtMost(bounds.above)));
}

inline Ratios8 PairRatios(const PairExtremes& pair) {
  return {PairFractions(pair, BlueRed), PairFractions(pair, GreenTop)};
}
inline Ratios8 PairRatios(__m256i n1, __m256i n2) {
  return PairRatios(Extremes(n1, n2));
}

inline Ratios8 CrossRatios(const PairExtremes& vertical, const PairExtremes& horizontal) {
  return {CrossFractions(vertical, horizontal, BlueRed),
          CrossFractions(vertical, horizontal, GreenTop)};
}
inline Ratios8 CrossRatios(__m256i above, __m256i below, __m256i left, __m256i right) {
  return CrossRatios(Extremes(above, below), Extremes(left, right));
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
