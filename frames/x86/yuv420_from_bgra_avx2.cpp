// The way back's kernels with AVX2 intrinsics: 32 pixels of luma and 8
// samples of chroma at a time, the rest of a row by the reference.
#include <immintrin.h>

#include <cstddef>

#include "frames/yuv420_from_bgra_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/x86/yuv420_from_bgra_x86.h"
#include "frames/yuv420_from_bgra_body.h"

template <bool kGreenCarry>
inline __m256i Luma8(__m256i words, __m256i blueRed, __m256i green, __m256i bias) {
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i gt = _mm256_srli_epi16(words, 8);
  __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(_mm256_and_si256(words, low), blueRed),
                                 _mm256_madd_epi16(gt, green));
  sum = _mm256_add_epi32(sum, bias);
  if constexpr (kGreenCarry) sum = _mm256_add_epi32(sum, _mm256_slli_epi32(gt, 16));
  return _mm256_srai_epi32(sum, 16);
}

// Four registers of eight 32-bit lanes as bytes in the lanes' order: values
// saturated to 0 to 255, or masks of 0 and -1 kept as they are.
template <bool kMasks>
inline __m256i PackedInOrder(__m256i a, __m256i b, __m256i c, __m256i d) {
  const __m256i ab = _mm256_packs_epi32(a, b), cd = _mm256_packs_epi32(c, d);
  const __m256i bytes = kMasks ? _mm256_packs_epi16(ab, cd) : _mm256_packus_epi16(ab, cd);
  return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

template <bool kGreenCarry>
int LumaBlocks(const uint32_t* bgra, int width, const FromRgbCoefficients* k, uint32_t keptBit,
               const uint8_t* kept, uint8_t* out, int* done) {
  const __m256i blueRed = _mm256_set1_epi32(Pair(k->lumaFromB, k->lumaFromR));
  const __m256i green = _mm256_set1_epi32(Pair(k->lumaFromG - (kGreenCarry ? 65536 : 0), 0));
  const __m256i bias = _mm256_set1_epi32(k->lumaBias);
  const __m256i merge = _mm256_set1_epi8(keptBit != 0 ? char(-1) : 0);
  __m256i keptTimes255 = _mm256_setzero_si256();
  int x = 0;
  for (; x + 32 <= width; x += 32) {
    const auto* at = reinterpret_cast<const __m256i*>(bgra + x);
    const __m256i w0 = _mm256_loadu_si256(at), w1 = _mm256_loadu_si256(at + 1);
    const __m256i w2 = _mm256_loadu_si256(at + 2), w3 = _mm256_loadu_si256(at + 3);
    const __m256i luma = PackedInOrder<false>(
        Luma8<kGreenCarry>(w0, blueRed, green, bias), Luma8<kGreenCarry>(w1, blueRed, green, bias),
        Luma8<kGreenCarry>(w2, blueRed, green, bias), Luma8<kGreenCarry>(w3, blueRed, green, bias));
    // 0xFF a kept pixel, by its top bit.
    const __m256i marks = PackedInOrder<true>(_mm256_srai_epi32(w0, 31), _mm256_srai_epi32(w1, 31),
                                              _mm256_srai_epi32(w2, 31), _mm256_srai_epi32(w3, 31));
    keptTimes255 = _mm256_add_epi64(keptTimes255, _mm256_sad_epu8(marks, _mm256_setzero_si256()));
    const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + x));
    const __m256i keep = _mm256_and_si256(marks, merge);
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(out + x),
        _mm256_or_si256(_mm256_and_si256(keep, from), _mm256_andnot_si256(keep, luma)));
  }
  *done = x;
  const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(keptTimes255),
                                       _mm256_extracti128_si256(keptTimes255, 1));
  const int64_t keptPixels =
      (_mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves))) / 255;
  return x - int(keptPixels);
}

// The even and the odd lanes of sixteen, each eight in order.
inline __m256i Even(__m256i a, __m256i b) {
  const __m256 mixed =
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0));
  return _mm256_permute4x64_epi64(_mm256_castps_si256(mixed), _MM_SHUFFLE(3, 1, 2, 0));
}
inline __m256i Odd(__m256i a, __m256i b) {
  const __m256 mixed =
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
  return _mm256_permute4x64_epi64(_mm256_castps_si256(mixed), _MM_SHUFFLE(3, 1, 2, 0));
}

// The sample's chroma, eight of them, from their sums at 2^17.
inline __m256i Chroma8(__m256i sumBR, __m256i sumGT, __m256i blueRed, __m256i green, __m256i bias) {
  return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(sumBR, blueRed),
                                                             _mm256_madd_epi16(sumGT, green)),
                                            bias),
                           kChromaShift);
}

// Eight 32-bit lanes of a and of b as sixteen bytes, a's first: values
// saturated to 0 to 255, or masks of 0 and -1 kept as they are.
template <bool kMasks>
inline __m128i BytesOfBoth(__m256i a, __m256i b) {
  const __m256i words = _mm256_packs_epi32(a, b);
  const __m256i bytes =
      kMasks ? _mm256_packs_epi16(words, words) : _mm256_packus_epi16(words, words);
  return _mm256_castsi256_si128(
      _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5)));
}

// Samples from j = 0 in blocks of eight while their pixels fit; returns
// where the blocks stopped.
template <bool kLeft, bool kInterleaved>
int ChromaBlocks(const uint32_t* upper, const uint32_t* lower, int width,
                 const FromRgbCoefficients* k, uint32_t keptBit, const uint8_t* keptU,
                 const uint8_t* keptV, uint8_t* outU, uint8_t* outV) {
  const __m256i low = _mm256_set1_epi32(0x00FF00FF);
  const __m256i uBlueRed = _mm256_set1_epi32(Pair(k->uFromB, k->uFromR));
  const __m256i uGreen = _mm256_set1_epi32(Pair(k->uFromG, 0));
  const __m256i vBlueRed = _mm256_set1_epi32(Pair(k->vFromB, k->vFromR));
  const __m256i vGreen = _mm256_set1_epi32(Pair(k->vFromG, 0));
  const __m256i bias = _mm256_set1_epi32(kChromaBias);
  const __m256i merge = _mm256_set1_epi32(int32_t(keptBit));
  const __m256i back = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
  // The odd pixels' sums of the block before, turned one lane on: its first
  // lane is the pixel before the next block's first.
  __m256i lastBlueRed = _mm256_set1_epi32(int32_t(FirstBlueRed(upper, lower)));
  __m256i lastGreenTop = _mm256_set1_epi32(int32_t(FirstGreenTop(upper, lower)));
  int j = 0;
  for (; 2 * j + 16 <= width; j += 8) {
    const auto* up = reinterpret_cast<const __m256i*>(upper + 2 * j);
    const auto* down = reinterpret_cast<const __m256i*>(lower + 2 * j);
    const __m256i a0 = _mm256_loadu_si256(up), a1 = _mm256_loadu_si256(up + 1);
    const __m256i b0 = _mm256_loadu_si256(down), b1 = _mm256_loadu_si256(down + 1);
    const __m256i br0 = _mm256_add_epi16(_mm256_and_si256(a0, low), _mm256_and_si256(b0, low));
    const __m256i br1 = _mm256_add_epi16(_mm256_and_si256(a1, low), _mm256_and_si256(b1, low));
    const __m256i gt0 = _mm256_add_epi16(_mm256_srli_epi16(a0, 8), _mm256_srli_epi16(b0, 8));
    const __m256i gt1 = _mm256_add_epi16(_mm256_srli_epi16(a1, 8), _mm256_srli_epi16(b1, 8));
    const __m256i evenBR = Even(br0, br1), oddBR = Odd(br0, br1);
    const __m256i evenGT = Even(gt0, gt1), oddGT = Odd(gt0, gt1);
    __m256i otherBR = oddBR, otherGT = oddGT;
    if constexpr (kLeft) {
      const __m256i turnedBR = _mm256_permutevar8x32_epi32(oddBR, back);
      const __m256i turnedGT = _mm256_permutevar8x32_epi32(oddGT, back);
      otherBR = _mm256_blend_epi32(turnedBR, lastBlueRed, 0x01);
      otherGT = _mm256_blend_epi32(turnedGT, lastGreenTop, 0x01);
      lastBlueRed = turnedBR;
      lastGreenTop = turnedGT;
    }
    const __m256i sumBR =
        _mm256_add_epi16(_mm256_add_epi16(evenBR, evenBR), _mm256_add_epi16(oddBR, otherBR));
    const __m256i sumGT =
        _mm256_add_epi16(_mm256_add_epi16(evenGT, evenGT), _mm256_add_epi16(oddGT, otherGT));
    const __m256i u = Chroma8(sumBR, sumGT, uBlueRed, uGreen, bias);
    const __m256i v = Chroma8(sumBR, sumGT, vBlueRed, vGreen, bias);
    const __m256i m0 = _mm256_and_si256(a0, b0), m1 = _mm256_and_si256(a1, b1);
    const __m256i keep =
        _mm256_srai_epi32(_mm256_and_si256(_mm256_and_si256(Even(m0, m1), Odd(m0, m1)), merge), 31);
    StoreChroma<kInterleaved>(BytesOfBoth<false>(u, v), BytesOfBoth<true>(keep, keep), j, keptU,
                              keptV, outU, outV);
  }
  return j;
}

#include "frames/x86/yuv420_from_bgra_rows.h"

}  // namespace

// Only called where the processor has AVX2 (yuv420_from_bgra_plain.cpp).
const Yuv420FromBgraKernels& Avx2Yuv420FromBgraKernelsUnchecked() {
  return kRows;
}

}  // namespace vasquil_frames
