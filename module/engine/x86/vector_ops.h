// The vector traits the kernels (vector_kernels.h) are written over, one
// struct Vectors per instruction set in its own namespace (vectors_sse2.h,
// vectors_avx2.h). Each has:
//   Vector, kLanes (pixels a vector), kInstructionSet;
//   the operations below, which every width spells alike but for the
//   intrinsics' prefix (_mm_, _mm256_) and whole-register suffix (si128,
//   si256), expanded inside each struct so that every width's copy lives in
//   that width's namespace;
//   Select(mask, ones, zeros): `ones` where the mask is all ones, else `zeros`;
//   ShiftIn(pixels, from): the pixels moved one lane up, from's last lane (or
//   a single Pixel) going in at lane 0;
//   Transpose(rows): rows[i] element j becomes rows[j] element i.
#pragma once

#include <cstdint>

#include "engine/pixel.h"
#include "engine/row_kernels.h"

// NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define VASQUIL_X86_VECTOR_OPS(vector, lanes, instructionSet, prefix, whole)           \
  using Vector = vector;                                                               \
  static constexpr unsigned kLanes = lanes;                                            \
  static constexpr InstructionSet kInstructionSet = instructionSet;                    \
  static Vector Load(const Pixel* p) {                                                 \
    return prefix##loadu_##whole(reinterpret_cast<const Vector*>(p));                  \
  }                                                                                    \
  static void Store(Pixel* p, Vector v) {                                              \
    prefix##storeu_##whole(reinterpret_cast<Vector*>(p), v);                           \
  }                                                                                    \
  static Vector Zero() {                                                               \
    return prefix##setzero_##whole();                                                  \
  }                                                                                    \
  static Vector Set8(int8_t v) {                                                       \
    return prefix##set1_epi8(v);                                                       \
  }                                                                                    \
  static Vector Set16(int16_t v) {                                                     \
    return prefix##set1_epi16(v);                                                      \
  }                                                                                    \
  static Vector Set32(int32_t v) {                                                     \
    return prefix##set1_epi32(v);                                                      \
  }                                                                                    \
  static Vector And(Vector a, Vector b) {                                              \
    return prefix##and_##whole(a, b);                                                  \
  }                                                                                    \
  static Vector Or(Vector a, Vector b) {                                               \
    return prefix##or_##whole(a, b);                                                   \
  }                                                                                    \
  static Vector Xor(Vector a, Vector b) {                                              \
    return prefix##xor_##whole(a, b);                                                  \
  }                                                                                    \
  /* b with the bits of a cleared. */                                                  \
  static Vector AndNot(Vector a, Vector b) {                                           \
    return prefix##andnot_##whole(a, b);                                               \
  }                                                                                    \
  static Vector Sub8(Vector a, Vector b) {                                             \
    return prefix##sub_epi8(a, b);                                                     \
  }                                                                                    \
  /* (a + b + 1) >> 1 per byte. */                                                     \
  static Vector AverageUpU8(Vector a, Vector b) {                                      \
    return prefix##avg_epu8(a, b);                                                     \
  }                                                                                    \
  static Vector Add32(Vector a, Vector b) {                                            \
    return prefix##add_epi32(a, b);                                                    \
  }                                                                                    \
  static Vector MulLow16(Vector a, Vector b) {                                         \
    return prefix##mullo_epi16(a, b);                                                  \
  }                                                                                    \
  static Vector MulHighU16(Vector a, Vector b) {                                       \
    return prefix##mulhi_epu16(a, b);                                                  \
  }                                                                                    \
  static Vector SubSatU8(Vector a, Vector b) {                                         \
    return prefix##subs_epu8(a, b);                                                    \
  }                                                                                    \
  static Vector SubSatU16(Vector a, Vector b) {                                        \
    return prefix##subs_epu16(a, b);                                                   \
  }                                                                                    \
  static Vector MinU8(Vector a, Vector b) {                                            \
    return prefix##min_epu8(a, b);                                                     \
  }                                                                                    \
  static Vector MaxU8(Vector a, Vector b) {                                            \
    return prefix##max_epu8(a, b);                                                     \
  }                                                                                    \
  static Vector Equal16(Vector a, Vector b) {                                          \
    return prefix##cmpeq_epi16(a, b);                                                  \
  }                                                                                    \
  static Vector Greater32(Vector a, Vector b) {                                        \
    return prefix##cmpgt_epi32(a, b);                                                  \
  }                                                                                    \
  static Vector Equal32(Vector a, Vector b) {                                          \
    return prefix##cmpeq_epi32(a, b);                                                  \
  }                                                                                    \
  static Vector ShiftRight16(Vector v, int bits) {                                     \
    return prefix##srli_epi16(v, bits);                                                \
  }                                                                                    \
  static Vector ShiftRight32(Vector v, int bits) {                                     \
    return prefix##srli_epi32(v, bits);                                                \
  }                                                                                    \
  /* One bit per pixel: the top bit of each 32-bit lane. */                            \
  static unsigned Bits(Vector mask) {                                                  \
    return static_cast<unsigned>(prefix##movemask_ps(prefix##cast##whole##_ps(mask))); \
  }
// NOLINTEND(cppcoreguidelines-macro-usage)
