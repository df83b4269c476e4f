// Eight pixels at a time with AVX2, for rows whose pixels lie next to each
// other (the last level, and every level on compact rows) or every other one
// (a level at e = 2 that runs on the frame itself). The same exact 16-bit arithmetic as
// the four-pixel SSE2 vectors (ratio_vectors.h), lane for lane; every function here is compiled for
// AVX2 alone and runs only where the processor has it.
//
// Only on 64-bit Linux: the Windows compilers cannot yet be trusted to align
// the stack for 32-byte vectors, so the Windows builds keep the SSE2 path.
#pragma once

#if defined(__x86_64__) && !defined(_WIN32)
#define VASQUIL_WIDE_VECTORS 1
#include <immintrin.h>

#include <cstdint>

#include "pixel.h"
#include "ratio_vectors.h"

#define VASQUIL_AVX2 __attribute__((target("avx2")))

namespace vasquil::fast::wide {

// Whether this processor, and the system, run AVX2 code.
bool Available();

struct Bounds8 {
  __m256i above;
  __m256i below;
};

VASQUIL_AVX2 inline Bounds8 Widen(const RatioBounds& bounds) {
  return {_mm256_broadcastsi128_si256(bounds.above), _mm256_broadcastsi128_si256(bounds.below)};
}

VASQUIL_AVX2 inline __m256i Load8(const Pixel* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
VASQUIL_AVX2 inline void Store8(Pixel* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Eight pixels kStride (1 or 2) apart. At stride 2 the two loads cover
// p[0..7] and p[7..14]: nothing past the last of the eight is read.
template <int kStride>
VASQUIL_AVX2 inline __m256i Load8(const Pixel* p) {
  if constexpr (kStride == 1) {
    return Load8(p);
  } else {
    static_assert(kStride == 2);
    const __m256i evens =
        _mm256_permutevar8x32_epi32(Load8(p), _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0));
    const __m256i odds =
        _mm256_permutevar8x32_epi32(Load8(p + 7), _mm256_setr_epi32(0, 0, 0, 0, 1, 3, 5, 7));
    return _mm256_blend_epi32(evens, odds, 0xF0);
  }
}

// At stride 2 the pixels between are written back as they were; only the
// frame's own thread touches them, and nothing past the last of the eight.
template <int kStride>
VASQUIL_AVX2 inline void Store8(Pixel* p, __m256i v) {
  if constexpr (kStride == 1) {
    Store8(p, v);
  } else {
    static_assert(kStride == 2);
    const __m256i first = Load8(p);       // p0 .. p7
    const __m256i second = Load8(p + 7);  // p7 .. p14
    const __m256i low = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 0, 1, 0, 2, 0, 3, 0));
    const __m256i high = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 4, 0, 5, 0, 6, 0, 7));
    Store8(p, _mm256_blend_epi32(first, low, 0x55));
    Store8(p + 7, _mm256_blend_epi32(second, high, 0xAA));
  }
}

// Two zero channel values count as equal: make them 1 and 1.
VASQUIL_AVX2 inline void MinMax(__m256i x, __m256i y, __m256i* low, __m256i* high) {
  const __m256i bothZero = _mm256_and_si256(
      _mm256_cmpeq_epi8(_mm256_max_epu8(x, y), _mm256_setzero_si256()), _mm256_set1_epi8(1));
  *low = _mm256_or_si256(_mm256_min_epu8(x, y), bothZero);
  *high = _mm256_or_si256(_mm256_max_epu8(x, y), bothZero);
}

// Lanes where low is at most floor(high * bound / 2^16).
VASQUIL_AVX2 inline __m256i AtMost(__m256i low, __m256i high, __m256i bound) {
  return _mm256_cmpeq_epi16(_mm256_subs_epu16(low, _mm256_mulhi_epu16(high, bound)),
                            _mm256_setzero_si256());
}

// Per pixel, all ones where all three channel lanes of a 16-bit mask pair
// are set. The unpacking and packing both work within 128-bit halves, so
// pixel i comes back in 32-bit lane i.
VASQUIL_AVX2 inline __m256i EveryChannel(__m256i low, __m256i high) {
  const __m256i channels =
      _mm256_or_si256(_mm256_packs_epi16(low, high), _mm256_set1_epi32(~0xFFFFFF));
  return _mm256_cmpeq_epi32(channels, _mm256_set1_epi32(-1));
}

VASQUIL_AVX2 inline unsigned Bits(__m256i mask) {
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(mask)));
}

// The ratios of eight pixels' channels as exact fractions low / high in
// 16-bit lanes.
struct Ratios8 {
  __m256i low[2];
  __m256i high[2];

  // All ones for pixels where some channel's ratio is certainly above f.
  VASQUIL_AVX2 __m256i KeepMask(const Bounds8& bounds) const {
    return _mm256_xor_si256(
        EveryChannel(AtMost(low[0], high[0], bounds.above), AtMost(low[1], high[1], bounds.above)),
        _mm256_set1_epi32(-1));
  }
  // Pixels where every channel's ratio is certainly not above f.
  VASQUIL_AVX2 unsigned Blends(const Bounds8& bounds) const {
    return Bits(
        EveryChannel(AtMost(low[0], high[0], bounds.below), AtMost(low[1], high[1], bounds.below)));
  }
};

VASQUIL_AVX2 inline Ratios8 PairRatios(__m256i n1, __m256i n2) {
  __m256i low, high;
  MinMax(n1, n2, &low, &high);
  const __m256i zero = _mm256_setzero_si256();
  return {{_mm256_unpacklo_epi8(low, zero), _mm256_unpackhi_epi8(low, zero)},
          {_mm256_unpacklo_epi8(high, zero), _mm256_unpackhi_epi8(high, zero)}};
}

VASQUIL_AVX2 inline Ratios8 CrossRatios(__m256i above, __m256i below, __m256i left, __m256i right) {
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

VASQUIL_AVX2 inline __m256i AveragePairs(__m256i m, __m256i l) {
  const __m256i halves = _mm256_set1_epi32(0x7F7F7F);
  const __m256i sum = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(m, 1), halves),
                                       _mm256_and_si256(_mm256_srli_epi32(l, 1), halves));
  return _mm256_or_si256(sum, _mm256_and_si256(_mm256_or_si256(m, l), _mm256_set1_epi32(0x010101)));
}

// The eight pixels moved one place up, `first` going in at the bottom: the
// left neighbours of eight positions in a row.
VASQUIL_AVX2 inline __m256i ShiftInLeft(__m256i pixels, Pixel first) {
  const __m256i moved =
      _mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
  return _mm256_blend_epi32(moved, _mm256_set1_epi32(static_cast<int>(first)), 0x01);
}

// The eight pixels moved one place down, `last` going in at the top: the
// right neighbours of eight positions in a row.
VASQUIL_AVX2 inline __m256i ShiftInRight(__m256i pixels, Pixel last) {
  const __m256i moved =
      _mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7));
  return _mm256_blend_epi32(moved, _mm256_set1_epi32(static_cast<int>(last)), 0x80);
}

}  // namespace vasquil::fast::wide

#endif
