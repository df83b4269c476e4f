// The way back's kernels with AVX2 intrinsics: 32 pixels of both rows at a
// time, their luma and 16 samples of each chroma, the rest of a row by the
// reference. Green goes into pmaddwd twice, as a pair of itself, with its
// coefficient split in two halves that fit 16 bits.
#include <immintrin.h>

#include <cstddef>

#include "frames/yuv420_from_bgra_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/x86/yuv420_from_bgra_x86.h"
#include "frames/yuv420_from_bgra_body.h"

// Eight pixels as blue and red, and green twice, in 16-bit halves.
struct Split {
  __m256i blueRed, greenGreen;
};

inline Split SplitOf(__m256i words) {
  const __m256i greens = _mm256_setr_epi8(1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1,
                                          1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1);
  return {_mm256_and_si256(words, _mm256_set1_epi32(0x00FF00FF)),
          _mm256_shuffle_epi8(words, greens)};
}

struct Constants {
  __m256i lumaBlueRed, lumaGreen, lumaBias;
  __m256i uBlueRed, uGreen, vBlueRed, vGreen, chromaBias, merge;
};

Constants ConstantsOf(const FromRgbCoefficients* k, uint32_t keptBit) {
  const int32_t green = k->lumaFromG / 2;
  return {_mm256_set1_epi32(Pair(k->lumaFromB, k->lumaFromR)),
          _mm256_set1_epi32(Pair(green, k->lumaFromG - green)),
          _mm256_set1_epi32(k->lumaBias),
          _mm256_set1_epi32(Pair(k->uFromB, k->uFromR)),
          _mm256_set1_epi32(Pair(k->uFromG, 0)),
          _mm256_set1_epi32(Pair(k->vFromB, k->vFromR)),
          _mm256_set1_epi32(Pair(k->vFromG, 0)),
          _mm256_set1_epi32(kChromaBias),
          _mm256_set1_epi8(keptBit != 0 ? char(-1) : 0)};
}

inline __m256i Luma8(const Split& pixels, const Constants& c) {
  const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(pixels.blueRed, c.lumaBlueRed),
                                       _mm256_madd_epi16(pixels.greenGreen, c.lumaGreen));
  return _mm256_srai_epi32(_mm256_add_epi32(sum, c.lumaBias), 16);
}

// Four registers of eight 32-bit lanes as bytes in the lanes' order: values
// saturated to 0 to 255, or (signed saturation) bytes that keep each lane's
// sign as their top bit.
template <bool kMasks>
inline __m256i PackedInOrder(__m256i a, __m256i b, __m256i c, __m256i d) {
  const __m256i ab = _mm256_packs_epi32(a, b), cd = _mm256_packs_epi32(c, d);
  const __m256i bytes = kMasks ? _mm256_packs_epi16(ab, cd) : _mm256_packus_epi16(ab, cd);
  return _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// 32 pixels' luma merged with the kept samples; the kept pixels counted
// into `keptTimes128`, 128 each. Returns the masks it merged by, in the top
// bit of each byte.
inline __m256i Luma32(const __m256i words[4], const Split pixels[4], const Constants& c,
                      const uint8_t* kept, uint8_t* out, __m256i* keptTimes128) {
  const __m256i luma = PackedInOrder<false>(Luma8(pixels[0], c), Luma8(pixels[1], c),
                                            Luma8(pixels[2], c), Luma8(pixels[3], c));
  // A kept pixel's byte has its top bit set.
  const __m256i marks = PackedInOrder<true>(words[0], words[1], words[2], words[3]);
  const __m256i top = _mm256_and_si256(marks, _mm256_set1_epi8(char(0x80)));
  *keptTimes128 = _mm256_add_epi64(*keptTimes128, _mm256_sad_epu8(top, _mm256_setzero_si256()));
  const __m256i from = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept));
  const __m256i keep = _mm256_and_si256(top, c.merge);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(luma, from, keep));
  return keep;
}

// The even and the odd lanes of sixteen, in the order of the pairs of
// samples [0 1 4 5 | 2 3 6 7] (no lane crosses the halves).
inline __m256i Even(__m256i a, __m256i b) {
  return _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}
inline __m256i Odd(__m256i a, __m256i b) {
  return _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// Eight samples of one chroma component from their sums at 2^17.
inline __m256i ChromaOf(__m256i sumBR, __m256i sumGT, __m256i blueRed, __m256i green,
                        __m256i bias) {
  return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(sumBR, blueRed),
                                                             _mm256_madd_epi16(sumGT, green)),
                                            bias),
                           kChromaShift);
}

// Eight samples of u and of v in the order Even and Odd leave them, as
// sixteen bytes in order, u's first.
inline __m128i BytesInOrder(__m256i u, __m256i v) {
  const __m256i words = _mm256_packs_epi32(u, v);
  const __m256i bytes = _mm256_packus_epi16(words, words);
  return _mm_unpacklo_epi16(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
}

// The odd pixels' sums of the samples before, turned one lane on: the
// first lane is the pixel before the next sample's first.
struct Before {
  __m256i blueRed, greenGreen;
};

// Samples j to j + 7 from sixteen pixels of both rows, split; `keep` has
// their masks in its low eight bytes and again in the next eight.
template <bool kLeft, bool kInterleaved>
inline void Chroma8(const Split upper[2], const Split lower[2], __m128i keep, const Constants& c,
                    Before* before, int j, const Yuv420RowPair& rows) {
  const __m256i br0 = _mm256_add_epi16(upper[0].blueRed, lower[0].blueRed);
  const __m256i br1 = _mm256_add_epi16(upper[1].blueRed, lower[1].blueRed);
  const __m256i gg0 = _mm256_add_epi16(upper[0].greenGreen, lower[0].greenGreen);
  const __m256i gg1 = _mm256_add_epi16(upper[1].greenGreen, lower[1].greenGreen);
  const __m256i evenBR = Even(br0, br1), oddBR = Odd(br0, br1);
  const __m256i evenGG = Even(gg0, gg1), oddGG = Odd(gg0, gg1);
  __m256i otherBR = oddBR, otherGG = oddGG;
  if constexpr (kLeft) {
    // Each sample's odd pixel before it, where Even and Odd put it; the
    // first lane, sample 0's, from the block before.
    const __m256i back = _mm256_setr_epi32(7, 0, 5, 2, 1, 4, 3, 6);
    const __m256i turnedBR = _mm256_permutevar8x32_epi32(oddBR, back);
    const __m256i turnedGG = _mm256_permutevar8x32_epi32(oddGG, back);
    otherBR = _mm256_blend_epi32(turnedBR, before->blueRed, 0x01);
    otherGG = _mm256_blend_epi32(turnedGG, before->greenGreen, 0x01);
    *before = {turnedBR, turnedGG};
  }
  const __m256i sumBR =
      _mm256_add_epi16(_mm256_add_epi16(evenBR, evenBR), _mm256_add_epi16(oddBR, otherBR));
  const __m256i sumGG =
      _mm256_add_epi16(_mm256_add_epi16(evenGG, evenGG), _mm256_add_epi16(oddGG, otherGG));
  const __m256i u = ChromaOf(sumBR, sumGG, c.uBlueRed, c.uGreen, c.chromaBias);
  const __m256i v = ChromaOf(sumBR, sumGG, c.vBlueRed, c.vGreen, c.chromaBias);
  StoreChroma<kInterleaved>(BytesInOrder(u, v), keep, j, rows.keptU, rows.keptV, rows.u, rows.v);
}

// The masks of sixteen samples from those of the 32 pixels above them and
// the 32 below (by the top bit of their bytes): sample j's in byte j of its
// half and again in the next eight bytes, all ones or 0.
inline __m256i SampleMasks(__m256i upper, __m256i lower) {
  const __m256i both = _mm256_and_si256(upper, lower);
  const __m256i pairs = _mm256_and_si256(both, _mm256_srli_epi16(both, 8));
  const __m256i words = _mm256_srai_epi16(_mm256_slli_epi16(pairs, 8), 8);
  return _mm256_packs_epi16(words, words);
}

// Both rows from pixel 0 in blocks of 32 while they fit; `done` is where
// the blocks stopped. Returns the blended pixels of the blocks.
template <bool kLeft, bool kInterleaved>
int PairBlocks(const Yuv420RowPair& rows, int width, const FromRgbCoefficients* k, uint32_t keptBit,
               int* done) {
  const Constants c = ConstantsOf(k, keptBit);
  const bool two = rows.luma[1] != nullptr;
  Before before = {_mm256_set1_epi32(int32_t(FirstBlueRed(rows.upper, rows.lower))),
                   _mm256_set1_epi32(int32_t(FirstGreenGreen(rows.upper, rows.lower)))};
  __m256i keptTimes128 = _mm256_setzero_si256();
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
    const __m256i keepUpper =
        Luma32(a, upper, c, rows.keptLuma[0] + x, rows.luma[0] + x, &keptTimes128);
    const __m256i keepLower =
        two ? Luma32(b, lower, c, rows.keptLuma[1] + x, rows.luma[1] + x, &keptTimes128)
            : keepUpper;
    const __m256i keep = SampleMasks(keepUpper, keepLower);
    Chroma8<kLeft, kInterleaved>(upper, lower, _mm256_castsi256_si128(keep), c, &before, x / 2,
                                 rows);
    Chroma8<kLeft, kInterleaved>(upper + 2, lower + 2, _mm256_extracti128_si256(keep, 1), c,
                                 &before, x / 2 + 8, rows);
  }
  *done = x;
  const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(keptTimes128),
                                       _mm256_extracti128_si256(keptTimes128, 1));
  const int64_t keptPixels =
      (_mm_cvtsi128_si64(halves) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves))) / 128;
  return (two ? 2 : 1) * x - int(keptPixels);
}

#include "frames/x86/yuv420_from_bgra_rows.h"

}  // namespace

// Only called where the processor has AVX2 (yuv420_from_bgra_plain.cpp).
const Yuv420FromBgraKernels& Avx2Yuv420FromBgraKernelsUnchecked() {
  return kRows;
}

}  // namespace vasquil_frames
