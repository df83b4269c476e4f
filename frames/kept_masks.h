// Masks of kept pixels from the module's marks (a kept pixel's top byte is
// 0xFF, a blended one's 0), many pixels at a time, for the loops that take
// each sample from the input or from the blend.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace vasquil_frames {

// All ones in each 32-bit lane whose pixel was kept.
inline __m128i KeptLanes(const uint32_t* marks) {
  return _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(marks)), 31);
}

// 16 pixels' masks, a byte each.
inline __m128i KeptBytes(const uint32_t* marks) {
  return _mm_packs_epi16(_mm_packs_epi32(KeptLanes(marks), KeptLanes(marks + 4)),
                         _mm_packs_epi32(KeptLanes(marks + 8), KeptLanes(marks + 12)));
}

// 8 pixels' masks, 16 bits each.
inline __m128i KeptWords(const uint32_t* marks) {
  return _mm_packs_epi32(KeptLanes(marks), KeptLanes(marks + 4));
}

// Four pairs of pixels side by side in two rows, 8 pixels of each: a 32-bit
// lane of all ones for each pair whose four pixels were all kept.
inline __m128i KeptPairs(const uint32_t* upper, const uint32_t* lower) {
  const __m128i pixels = _mm_packs_epi32(_mm_and_si128(KeptLanes(upper), KeptLanes(lower)),
                                         _mm_and_si128(KeptLanes(upper + 4), KeptLanes(lower + 4)));
  return _mm_cmpeq_epi32(pixels, _mm_set1_epi32(-1));
}

// `kept` where `mask` is set, else `blend`.
inline __m128i Select(__m128i mask, __m128i kept, __m128i blend) {
  return _mm_or_si128(_mm_and_si128(mask, kept), _mm_andnot_si128(mask, blend));
}

}  // namespace vasquil_frames
