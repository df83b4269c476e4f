// Four pixels to a vector with SSE2, the baseline of every x86 target: the
// traits the kernels of vector_kernels.h are instantiated with in the
// *_sse2.cpp files.
#pragma once

#include <emmintrin.h>

#include "vector_ops.h"

namespace vasquil::fast::sse2 {

struct Vectors {
  VASQUIL_X86_VECTOR_OPS(__m128i, 4, InstructionSet::kSse2, _mm_, si128)

  // SSE2 has no blend: the mask picks by and, and-not and or.
  static Vector Select(Vector mask, Vector ones, Vector zeros) {
    return _mm_or_si128(_mm_and_si128(mask, ones), _mm_andnot_si128(mask, zeros));
  }

  // SSE2 compares 16-bit lanes signed only; the saturated difference gives
  // both ends, and the compiler forms it once for the pair.
  static Vector MinU16(Vector a, Vector b) { return _mm_sub_epi16(a, _mm_subs_epu16(a, b)); }
  static Vector MaxU16(Vector a, Vector b) { return _mm_add_epi16(b, _mm_subs_epu16(a, b)); }

  // Byte shifts of the whole register, one pixel each.
  static Vector ShiftIn(Vector pixels, Vector from) {
    return _mm_or_si128(_mm_slli_si128(pixels, 4), _mm_srli_si128(from, 12));
  }
  static Vector ShiftIn(Vector pixels, Pixel first) {
    return _mm_or_si128(_mm_slli_si128(pixels, 4), _mm_cvtsi32_si128(static_cast<int>(first)));
  }

  static void Transpose(Vector rows[kLanes]) {
    const Vector t0 = _mm_unpacklo_epi32(rows[0], rows[1]);
    const Vector t1 = _mm_unpackhi_epi32(rows[0], rows[1]);
    const Vector t2 = _mm_unpacklo_epi32(rows[2], rows[3]);
    const Vector t3 = _mm_unpackhi_epi32(rows[2], rows[3]);
    rows[0] = _mm_unpacklo_epi64(t0, t2);
    rows[1] = _mm_unpackhi_epi64(t0, t2);
    rows[2] = _mm_unpacklo_epi64(t1, t3);
    rows[3] = _mm_unpackhi_epi64(t1, t3);
  }
};

}  // namespace vasquil::fast::sse2
