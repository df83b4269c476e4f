// Eight pixels to a vector with AVX2: the traits the kernels of
// vector_kernels.h are instantiated with in the *_avx2.cpp files, the only
// ones built with -mavx2 and run only where the processor has it. Every
// inline function such a file may emit lives in this namespace or has
// internal linkage, so the linker never picks an AVX2 copy for baseline code
// (tests/engine/check_vague_linkage.sh holds the built objects to it).
#pragma once

#include <immintrin.h>

#include "vector_ops.h"

namespace vasquil::fast::avx2 {

struct Vectors {
  VASQUIL_X86_VECTOR_OPS(__m256i, 8, InstructionSet::kAvx2, _mm256_, si256)

  static Vector Select(Vector mask, Vector ones, Vector zeros) {
    return _mm256_blendv_epi8(zeros, ones, mask);
  }

  static Vector MinU16(Vector a, Vector b) { return _mm256_min_epu16(a, b); }
  static Vector MaxU16(Vector a, Vector b) { return _mm256_max_epu16(a, b); }

  // The byte shifts work within 128-bit halves: the halves (from's upper,
  // pixels' lower) are lined up under pixels and each half shifted by one
  // pixel across the seam.
  static Vector ShiftIn(Vector pixels, Vector from) {
    return _mm256_alignr_epi8(pixels, _mm256_permute2x128_si256(pixels, from, 0x03), 12);
  }
  static Vector ShiftIn(Vector pixels, Pixel first) {
    return ShiftIn(pixels, _mm256_set1_epi32(static_cast<int>(first)));
  }

  static void Transpose(Vector rows[kLanes]) {
    const Vector t0 = _mm256_unpacklo_epi32(rows[0], rows[1]);
    const Vector t1 = _mm256_unpackhi_epi32(rows[0], rows[1]);
    const Vector t2 = _mm256_unpacklo_epi32(rows[2], rows[3]);
    const Vector t3 = _mm256_unpackhi_epi32(rows[2], rows[3]);
    const Vector t4 = _mm256_unpacklo_epi32(rows[4], rows[5]);
    const Vector t5 = _mm256_unpackhi_epi32(rows[4], rows[5]);
    const Vector t6 = _mm256_unpacklo_epi32(rows[6], rows[7]);
    const Vector t7 = _mm256_unpackhi_epi32(rows[6], rows[7]);
    const Vector u0 = _mm256_unpacklo_epi64(t0, t2);
    const Vector u1 = _mm256_unpackhi_epi64(t0, t2);
    const Vector u2 = _mm256_unpacklo_epi64(t1, t3);
    const Vector u3 = _mm256_unpackhi_epi64(t1, t3);
    const Vector u4 = _mm256_unpacklo_epi64(t4, t6);
    const Vector u5 = _mm256_unpackhi_epi64(t4, t6);
    const Vector u6 = _mm256_unpacklo_epi64(t5, t7);
    const Vector u7 = _mm256_unpackhi_epi64(t5, t7);
    rows[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    rows[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    rows[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    rows[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    rows[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    rows[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    rows[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    rows[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
  }
};

}  // namespace vasquil::fast::avx2
