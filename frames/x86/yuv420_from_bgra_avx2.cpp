// The way back's kernels with AVX2 intrinsics: 32 pixels of both rows at a
// time, their luma and 16 samples of each chroma, the rest of a row by the
// reference.
#include <immintrin.h>

#include <cstddef>

#include "frames/yuv420_from_bgra_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/x86/yuv420_from_bgra_x86.h"
#include "frames/yuv420_from_bgra_body.h"

// Eight pixels as blue and red, and green and top, in 16-bit halves.
struct Split {
  __m256i blueRed, greenTop;
};

inline Split SplitOf(__m256i words) {
  return {_mm256_and_si256(words, _mm256_set1_epi32(0x00FF00FF)), _mm256_srli_epi16(words, 8)};
}

struct Constants {
  __m256i lumaBlueRed, lumaGreen, lumaBias, lumaMerge;
  __m256i uBlueRed, uGreen, vBlueRed, vGreen, chromaBias, chromaMerge;
};

template <bool kGreenCarry>
Constants ConstantsOf(const FromRgbCoefficients* k, uint32_t keptBit) {
  return {_mm256_set1_epi32(Pair(k->lumaFromB, k->lumaFromR)),
          _mm256_set1_epi32(Pair(k->lumaFromG - (kGreenCarry ? 65536 : 0), 0)),
          _mm256_set1_epi32(k->lumaBias),
          _mm256_set1_epi8(keptBit != 0 ? char(-1) : 0),
          _mm256_set1_epi32(Pair(k->uFromB, k->uFromR)),
          _mm256_set1_epi32(Pair(k->uFromG, 0)),
          _mm256_set1_epi32(Pair(k->vFromB, k->vFromR)),
          _mm256_set1_epi32(Pair(k->vFromG, 0)),
          _mm256_set1_epi32(kChromaBias),
          _mm256_set1_epi32(int32_t(keptBit))};
}

template <bool kGreenCarry>
inline __m256i Luma8(const Split& pixels, const Constants& c) {
  __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(pixels.blueRed, c.lumaBlueRed),
                                 _mm256_madd_epi16(pixels.greenTop, c.lumaGreen));
  sum = _mm256_add_epi32(sum, c.lumaBias);
  if constexpr (kGreenCarry) sum = _mm256_add_epi32(sum, _mm256_slli_epi32(pixels.greenTop, 16));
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

// 32 pixels' luma merged with the kept samples; the kept pixels counted
// into `keptTimes255`, 255 each.
template <bool kGreenCarry>
inline void Luma32(const __m256i words[4], const Split pixels[4], const Constants& c,
                   const uint8_t* kept, uint8_t* out, __m256i* keptTimes255) {
  const __m256i luma =
      PackedInOrder<false>(Luma8<kGreenCarry>(pixels[0], c), Luma8<kGreenCarry>(pixels[1], c),
                           Luma8<kGreenCarry>(pixels[2], c), Luma8<kGreenCarry>(pixels[3], c));
  // 0xFF a kept pixel, by its top bit.
  const __m256i marks =
      PackedInOrder<true>(_mm256_srai_epi32(words[0], 31), _mm256_srai_epi32(words[1], 31),
                          _mm256_srai_epi32(words[2], 31), _mm256_srai_epi32(words[3], 31));
  *keptTimes255 = _mm256_add_epi64(*keptTimes255, _mm256_sad_epu8(marks, _mm256_setzero_si256()));
  const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept));
  const __m256i keep = _mm256_and_si256(marks, c.lumaMerge);
  _mm256_storeu_si256(
      reinterpret_cast<__m256i*>(out),
      _mm256_or_si256(_mm256_and_si256(keep, from), _mm256_andnot_si256(keep, luma)));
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

// Eight samples of one chroma component from their sums at 2^17.
inline __m256i ChromaOf(__m256i sumBR, __m256i sumGT, __m256i blueRed, __m256i green,
                        __m256i bias) {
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

// The odd pixels' sums of the samples before, turned one lane on: the
// first lane is the pixel before the next sample's first.
struct Before {
  __m256i blueRed, greenTop;
};

// Samples j to j + 7 from sixteen pixels of both rows: `upper` and `lower`
// split, `words` their pixels.
template <bool kLeft, bool kInterleaved>
inline void Chroma8(const Split upper[2], const Split lower[2], const __m256i upperWords[2],
                    const __m256i lowerWords[2], const Constants& c, Before* before, int j,
                    const Yuv420RowPair& rows) {
  const __m256i br0 = _mm256_add_epi16(upper[0].blueRed, lower[0].blueRed);
  const __m256i br1 = _mm256_add_epi16(upper[1].blueRed, lower[1].blueRed);
  const __m256i gt0 = _mm256_add_epi16(upper[0].greenTop, lower[0].greenTop);
  const __m256i gt1 = _mm256_add_epi16(upper[1].greenTop, lower[1].greenTop);
  const __m256i evenBR = Even(br0, br1), oddBR = Odd(br0, br1);
  const __m256i evenGT = Even(gt0, gt1), oddGT = Odd(gt0, gt1);
  __m256i otherBR = oddBR, otherGT = oddGT;
  if constexpr (kLeft) {
    const __m256i back = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    const __m256i turnedBR = _mm256_permutevar8x32_epi32(oddBR, back);
    const __m256i turnedGT = _mm256_permutevar8x32_epi32(oddGT, back);
    otherBR = _mm256_blend_epi32(turnedBR, before->blueRed, 0x01);
    otherGT = _mm256_blend_epi32(turnedGT, before->greenTop, 0x01);
    *before = {turnedBR, turnedGT};
  }
  const __m256i sumBR =
      _mm256_add_epi16(_mm256_add_epi16(evenBR, evenBR), _mm256_add_epi16(oddBR, otherBR));
  const __m256i sumGT =
      _mm256_add_epi16(_mm256_add_epi16(evenGT, evenGT), _mm256_add_epi16(oddGT, otherGT));
  const __m256i u = ChromaOf(sumBR, sumGT, c.uBlueRed, c.uGreen, c.chromaBias);
  const __m256i v = ChromaOf(sumBR, sumGT, c.vBlueRed, c.vGreen, c.chromaBias);
  const __m256i m0 = _mm256_and_si256(upperWords[0], lowerWords[0]);
  const __m256i m1 = _mm256_and_si256(upperWords[1], lowerWords[1]);
  const __m256i all = _mm256_and_si256(Even(m0, m1), Odd(m0, m1));
  const __m256i keep = _mm256_srai_epi32(_mm256_and_si256(all, c.chromaMerge), 31);
  StoreChroma<kInterleaved>(BytesOfBoth<false>(u, v), BytesOfBoth<true>(keep, keep), j, rows.keptU,
                            rows.keptV, rows.u, rows.v);
}

// Both rows from pixel 0 in blocks of 32 while they fit; `done` is where
// the blocks stopped. Returns the blended pixels of the blocks.
template <bool kGreenCarry, bool kLeft, bool kInterleaved>
int PairBlocks(const Yuv420RowPair& rows, int width, const FromRgbCoefficients* k, uint32_t keptBit,
               int* done) {
  const Constants c = ConstantsOf<kGreenCarry>(k, keptBit);
  const bool two = rows.luma[1] != nullptr;
  Before before = {_mm256_set1_epi32(int32_t(FirstBlueRed(rows.upper, rows.lower))),
                   _mm256_set1_epi32(int32_t(FirstGreenTop(rows.upper, rows.lower)))};
  __m256i keptTimes255 = _mm256_setzero_si256();
  int x = 0;
  for (; x + 32 <= width; x += 32) {
    for (const uint32_t* next : rows.ahead) {
      if (next == nullptr) continue;
      _mm_prefetch(reinterpret_cast<const char*>(next + x), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(next + x + 16), _MM_HINT_T0);
    }
    __m256i a[4], b[4];
    Split upper[4], lower[4];
    for (int i = 0; i < 4; ++i) {
      a[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.upper + x + 8 * i));
      b[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.lower + x + 8 * i));
      upper[i] = SplitOf(a[i]);
      lower[i] = SplitOf(b[i]);
    }
    Luma32<kGreenCarry>(a, upper, c, rows.keptLuma[0] + x, rows.luma[0] + x, &keptTimes255);
    if (two) {
      Luma32<kGreenCarry>(b, lower, c, rows.keptLuma[1] + x, rows.luma[1] + x, &keptTimes255);
    }
    Chroma8<kLeft, kInterleaved>(upper, lower, a, b, c, &before, x / 2, rows);
    Chroma8<kLeft, kInterleaved>(upper + 2, lower + 2, a + 2, b + 2, c, &before, x / 2 + 8, rows);
  }
  *done = x;
  const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(keptTimes255),
                                       _mm256_extracti128_si256(keptTimes255, 1));
  const int64_t keptPixels =
      (_mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves))) / 255;
  return (two ? 2 : 1) * x - int(keptPixels);
}

#include "frames/x86/yuv420_from_bgra_rows.h"

}  // namespace

// Only called where the processor has AVX2 (yuv420_from_bgra_plain.cpp).
const Yuv420FromBgraKernels& Avx2Yuv420FromBgraKernelsUnchecked() {
  return kRows;
}

}  // namespace vasquil_frames
