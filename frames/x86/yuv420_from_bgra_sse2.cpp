// The way back's kernels with SSE2 intrinsics, which every x86-64 processor
// has: 16 pixels of luma and 8 samples of chroma at a time, the rest of a
// row by the reference.
#include <emmintrin.h>

#include <cstddef>

#include "frames/yuv420_from_bgra_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/x86/yuv420_from_bgra_x86.h"
#include "frames/yuv420_from_bgra_body.h"

template <bool kGreenCarry>
inline __m128i Luma4(__m128i words, __m128i blueRed, __m128i green, __m128i bias) {
  const __m128i low = _mm_set1_epi32(0x00FF00FF);
  const __m128i gt = _mm_srli_epi16(words, 8);
  __m128i sum =
      _mm_add_epi32(_mm_madd_epi16(_mm_and_si128(words, low), blueRed), _mm_madd_epi16(gt, green));
  sum = _mm_add_epi32(sum, bias);
  if constexpr (kGreenCarry) sum = _mm_add_epi32(sum, _mm_slli_epi32(gt, 16));
  return _mm_srai_epi32(sum, 16);
}

template <bool kGreenCarry>
int LumaBlocks(const uint32_t* bgra, int width, const FromRgbCoefficients* k, uint32_t keptBit,
               const uint8_t* kept, uint8_t* out, int* done) {
  const __m128i blueRed = _mm_set1_epi32(Pair(k->lumaFromB, k->lumaFromR));
  const __m128i green = _mm_set1_epi32(Pair(k->lumaFromG - (kGreenCarry ? 65536 : 0), 0));
  const __m128i bias = _mm_set1_epi32(k->lumaBias);
  const __m128i merge = _mm_set1_epi8(keptBit != 0 ? char(-1) : 0);
  __m128i keptTimes255 = _mm_setzero_si128();
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const auto* at = reinterpret_cast<const __m128i*>(bgra + x);
    const __m128i w0 = _mm_loadu_si128(at), w1 = _mm_loadu_si128(at + 1);
    const __m128i w2 = _mm_loadu_si128(at + 2), w3 = _mm_loadu_si128(at + 3);
    const __m128i luma =
        _mm_packus_epi16(_mm_packs_epi32(Luma4<kGreenCarry>(w0, blueRed, green, bias),
                                         Luma4<kGreenCarry>(w1, blueRed, green, bias)),
                         _mm_packs_epi32(Luma4<kGreenCarry>(w2, blueRed, green, bias),
                                         Luma4<kGreenCarry>(w3, blueRed, green, bias)));
    // 0xFF a kept pixel, by its top bit.
    const __m128i marks =
        _mm_packs_epi16(_mm_packs_epi32(_mm_srai_epi32(w0, 31), _mm_srai_epi32(w1, 31)),
                        _mm_packs_epi32(_mm_srai_epi32(w2, 31), _mm_srai_epi32(w3, 31)));
    keptTimes255 = _mm_add_epi64(keptTimes255, _mm_sad_epu8(marks, _mm_setzero_si128()));
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     Select(_mm_and_si128(marks, merge), from, luma));
  }
  *done = x;
  const int64_t keptPixels = (_mm_cvtsi128_si64(keptTimes255) +
                              _mm_cvtsi128_si64(_mm_unpackhi_epi64(keptTimes255, keptTimes255))) /
                             255;
  return x - int(keptPixels);
}

inline __m128i Even(__m128i a, __m128i b) {
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}
inline __m128i Odd(__m128i a, __m128i b) {
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// Samples from j = 0 in blocks of eight while their pixels fit; returns
// where the blocks stopped.
template <bool kLeft, bool kInterleaved>
int ChromaBlocks(const uint32_t* upper, const uint32_t* lower, int width,
                 const FromRgbCoefficients* k, uint32_t keptBit, const uint8_t* keptU,
                 const uint8_t* keptV, uint8_t* outU, uint8_t* outV) {
  const __m128i low = _mm_set1_epi32(0x00FF00FF);
  const __m128i uBlueRed = _mm_set1_epi32(Pair(k->uFromB, k->uFromR));
  const __m128i uGreen = _mm_set1_epi32(Pair(k->uFromG, 0));
  const __m128i vBlueRed = _mm_set1_epi32(Pair(k->vFromB, k->vFromR));
  const __m128i vGreen = _mm_set1_epi32(Pair(k->vFromG, 0));
  const __m128i bias = _mm_set1_epi32(kChromaBias);
  const __m128i merge = _mm_set1_epi32(int32_t(keptBit));
  // The odd pixels' sums of the block before: its last lane is the pixel
  // before the next block's first.
  __m128i lastBlueRed = _mm_set1_epi32(int32_t(FirstBlueRed(upper, lower)));
  __m128i lastGreenTop = _mm_set1_epi32(int32_t(FirstGreenTop(upper, lower)));
  int j = 0;
  for (; 2 * j + 16 <= width; j += 8) {
    const auto* up = reinterpret_cast<const __m128i*>(upper + 2 * j);
    const auto* down = reinterpret_cast<const __m128i*>(lower + 2 * j);
    __m128i blueRed[4], greenTop[4], marks[4];
    for (int i = 0; i < 4; ++i) {
      const __m128i a = _mm_loadu_si128(up + i), b = _mm_loadu_si128(down + i);
      blueRed[i] = _mm_add_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
      greenTop[i] = _mm_add_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
      marks[i] = _mm_and_si128(a, b);
    }
    __m128i u[2], v[2], keep[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i evenBR = Even(blueRed[2 * h], blueRed[2 * h + 1]);
      const __m128i oddBR = Odd(blueRed[2 * h], blueRed[2 * h + 1]);
      const __m128i evenGT = Even(greenTop[2 * h], greenTop[2 * h + 1]);
      const __m128i oddGT = Odd(greenTop[2 * h], greenTop[2 * h + 1]);
      __m128i otherBR = oddBR, otherGT = oddGT;
      if constexpr (kLeft) {
        otherBR = _mm_or_si128(_mm_slli_si128(oddBR, 4), _mm_srli_si128(lastBlueRed, 12));
        otherGT = _mm_or_si128(_mm_slli_si128(oddGT, 4), _mm_srli_si128(lastGreenTop, 12));
        lastBlueRed = oddBR;
        lastGreenTop = oddGT;
      }
      const __m128i sumBR =
          _mm_add_epi16(_mm_add_epi16(evenBR, evenBR), _mm_add_epi16(oddBR, otherBR));
      const __m128i sumGT =
          _mm_add_epi16(_mm_add_epi16(evenGT, evenGT), _mm_add_epi16(oddGT, otherGT));
      u[h] = _mm_srai_epi32(
          _mm_add_epi32(
              _mm_add_epi32(_mm_madd_epi16(sumBR, uBlueRed), _mm_madd_epi16(sumGT, uGreen)), bias),
          kChromaShift);
      v[h] = _mm_srai_epi32(
          _mm_add_epi32(
              _mm_add_epi32(_mm_madd_epi16(sumBR, vBlueRed), _mm_madd_epi16(sumGT, vGreen)), bias),
          kChromaShift);
      const __m128i all =
          _mm_and_si128(Even(marks[2 * h], marks[2 * h + 1]), Odd(marks[2 * h], marks[2 * h + 1]));
      keep[h] = _mm_srai_epi32(_mm_and_si128(all, merge), 31);
    }
    const __m128i uv = _mm_packus_epi16(_mm_packs_epi32(u[0], u[1]), _mm_packs_epi32(v[0], v[1]));
    const __m128i keep16 = _mm_packs_epi32(keep[0], keep[1]);
    StoreChroma<kInterleaved>(uv, _mm_packs_epi16(keep16, keep16), j, keptU, keptV, outU, outV);
  }
  return j;
}

#include "frames/x86/yuv420_from_bgra_rows.h"

}  // namespace

// Only called where the processor has SSE2 (yuv420_from_bgra_plain.cpp).
const Yuv420FromBgraKernels& Sse2Yuv420FromBgraKernelsUnchecked() {
  return kRows;
}

}  // namespace vasquil_frames
