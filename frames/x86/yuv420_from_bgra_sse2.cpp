// The way back's kernels with SSE2 intrinsics, which every x86-64 processor
// has: 16 pixels of both rows at a time, their luma and 8 samples of each
// chroma, the rest of a row by the reference.
#include <emmintrin.h>

#include <cstddef>

#include "frames/yuv420_from_bgra_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/x86/yuv420_from_bgra_x86.h"
#include "frames/yuv420_from_bgra_body.h"

// Four pixels as blue and red, and green and top, in 16-bit halves.
struct Split {
  __m128i blueRed, greenTop;
};

inline Split SplitOf(__m128i words) {
  return {_mm_and_si128(words, _mm_set1_epi32(0x00FF00FF)), _mm_srli_epi16(words, 8)};
}

struct Constants {
  __m128i lumaBlueRed, lumaGreen, lumaBias, lumaMerge;
  __m128i uBlueRed, uGreen, vBlueRed, vGreen, chromaBias;
};

template <bool kGreenCarry>
Constants ConstantsOf(const FromRgbCoefficients* k, uint32_t keptBit) {
  return {_mm_set1_epi32(Pair(k->lumaFromB, k->lumaFromR)),
          _mm_set1_epi32(Pair(k->lumaFromG - (kGreenCarry ? 65536 : 0), 0)),
          _mm_set1_epi32(k->lumaBias),
          _mm_set1_epi8(keptBit != 0 ? char(-1) : 0),
          _mm_set1_epi32(Pair(k->uFromB, k->uFromR)),
          _mm_set1_epi32(Pair(k->uFromG, 0)),
          _mm_set1_epi32(Pair(k->vFromB, k->vFromR)),
          _mm_set1_epi32(Pair(k->vFromG, 0)),
          _mm_set1_epi32(kChromaBias)};
}

template <bool kGreenCarry>
inline __m128i Luma4(const Split& pixels, const Constants& c) {
  __m128i sum = _mm_add_epi32(_mm_madd_epi16(pixels.blueRed, c.lumaBlueRed),
                              _mm_madd_epi16(pixels.greenTop, c.lumaGreen));
  sum = _mm_add_epi32(sum, c.lumaBias);
  if constexpr (kGreenCarry) sum = _mm_add_epi32(sum, _mm_slli_epi32(pixels.greenTop, 16));
  return _mm_srai_epi32(sum, 16);
}

// 16 pixels' luma merged with the kept samples; the kept pixels counted
// into `keptTimes255`, 255 each. Returns the masks it merged by.
template <bool kGreenCarry>
inline __m128i Luma16(const __m128i words[4], const Split pixels[4], const Constants& c,
                      const uint8_t* kept, uint8_t* out, __m128i* keptTimes255) {
  const __m128i luma = _mm_packus_epi16(
      _mm_packs_epi32(Luma4<kGreenCarry>(pixels[0], c), Luma4<kGreenCarry>(pixels[1], c)),
      _mm_packs_epi32(Luma4<kGreenCarry>(pixels[2], c), Luma4<kGreenCarry>(pixels[3], c)));
  // 0xFF a kept pixel, by its top bit.
  const __m128i marks =
      _mm_packs_epi16(_mm_packs_epi32(_mm_srai_epi32(words[0], 31), _mm_srai_epi32(words[1], 31)),
                      _mm_packs_epi32(_mm_srai_epi32(words[2], 31), _mm_srai_epi32(words[3], 31)));
  *keptTimes255 = _mm_add_epi64(*keptTimes255, _mm_sad_epu8(marks, _mm_setzero_si128()));
  const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept));
  const __m128i keep = _mm_and_si128(marks, c.lumaMerge);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Select(keep, from, luma));
  return keep;
}

// The masks of eight samples from those of the 16 pixels above them and the
// 16 below, twice over.
inline __m128i SampleMasks(__m128i upper, __m128i lower) {
  const __m128i both = _mm_and_si128(upper, lower);
  const __m128i pairs = _mm_and_si128(both, _mm_srli_epi16(both, 8));
  const __m128i words = _mm_srai_epi16(_mm_slli_epi16(pairs, 8), 8);
  return _mm_packs_epi16(words, words);
}

inline __m128i Even(__m128i a, __m128i b) {
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}
inline __m128i Odd(__m128i a, __m128i b) {
  return _mm_castps_si128(
      _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}

// The odd pixels' sums of the samples before: the last lane is the pixel
// before the next sample's first.
struct Before {
  __m128i blueRed, greenTop;
};

// Four samples of u and of v from their sums at 2^17.
struct Chroma4 {
  __m128i u, v;
};

// Samples from eight pixels of both rows, split.
template <bool kLeft>
inline Chroma4 Chroma4Of(const Split upper[2], const Split lower[2], const Constants& c,
                         Before* before) {
  const __m128i br0 = _mm_add_epi16(upper[0].blueRed, lower[0].blueRed);
  const __m128i br1 = _mm_add_epi16(upper[1].blueRed, lower[1].blueRed);
  const __m128i gt0 = _mm_add_epi16(upper[0].greenTop, lower[0].greenTop);
  const __m128i gt1 = _mm_add_epi16(upper[1].greenTop, lower[1].greenTop);
  const __m128i evenBR = Even(br0, br1), oddBR = Odd(br0, br1);
  const __m128i evenGT = Even(gt0, gt1), oddGT = Odd(gt0, gt1);
  __m128i otherBR = oddBR, otherGT = oddGT;
  if constexpr (kLeft) {
    otherBR = _mm_or_si128(_mm_slli_si128(oddBR, 4), _mm_srli_si128(before->blueRed, 12));
    otherGT = _mm_or_si128(_mm_slli_si128(oddGT, 4), _mm_srli_si128(before->greenTop, 12));
    *before = {oddBR, oddGT};
  }
  const __m128i sumBR = _mm_add_epi16(_mm_add_epi16(evenBR, evenBR), _mm_add_epi16(oddBR, otherBR));
  const __m128i sumGT = _mm_add_epi16(_mm_add_epi16(evenGT, evenGT), _mm_add_epi16(oddGT, otherGT));
  const auto of = [&](__m128i blueRed, __m128i green) {
    return _mm_srai_epi32(
        _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(sumBR, blueRed), _mm_madd_epi16(sumGT, green)),
                      c.chromaBias),
        kChromaShift);
  };
  return {of(c.uBlueRed, c.uGreen), of(c.vBlueRed, c.vGreen)};
}

// Both rows from pixel 0 in blocks of 16 while they fit; `done` is where
// the blocks stopped. Returns the blended pixels of the blocks.
template <bool kGreenCarry, bool kLeft, bool kInterleaved>
int CarriedPairBlocks(const Yuv420RowPair& rows, int width, const FromRgbCoefficients* k,
                      uint32_t keptBit, int* done) {
  const Constants c = ConstantsOf<kGreenCarry>(k, keptBit);
  const bool two = rows.luma[1] != nullptr;
  Before before = {_mm_set1_epi32(int32_t(FirstBlueRed(rows.upper, rows.lower))),
                   _mm_set1_epi32(int32_t(FirstGreenTop(rows.upper, rows.lower)))};
  __m128i keptTimes255 = _mm_setzero_si128();
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    for (const uint32_t* next : rows.ahead) {
      if (next != nullptr) _mm_prefetch(reinterpret_cast<const char*>(next + x), _MM_HINT_T0);
    }
    __m128i a[4], b[4];
    Split upper[4], lower[4];
    for (int i = 0; i < 4; ++i) {
      a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.upper + x + 4 * i));
      b[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.lower + x + 4 * i));
      upper[i] = SplitOf(a[i]);
      lower[i] = SplitOf(b[i]);
    }
    const __m128i keepUpper =
        Luma16<kGreenCarry>(a, upper, c, rows.keptLuma[0] + x, rows.luma[0] + x, &keptTimes255);
    const __m128i keepLower = two ? Luma16<kGreenCarry>(b, lower, c, rows.keptLuma[1] + x,
                                                        rows.luma[1] + x, &keptTimes255)
                                  : keepUpper;
    const Chroma4 first = Chroma4Of<kLeft>(upper, lower, c, &before);
    const Chroma4 second = Chroma4Of<kLeft>(upper + 2, lower + 2, c, &before);
    const __m128i uv =
        _mm_packus_epi16(_mm_packs_epi32(first.u, second.u), _mm_packs_epi32(first.v, second.v));
    StoreChroma<kInterleaved>(uv, SampleMasks(keepUpper, keepLower), x / 2, rows.keptU, rows.keptV,
                              rows.u, rows.v);
  }
  *done = x;
  const int64_t keptPixels = (_mm_cvtsi128_si64(keptTimes255) +
                              _mm_cvtsi128_si64(_mm_unpackhi_epi64(keptTimes255, keptTimes255))) /
                             255;
  return (two ? 2 : 1) * x - int(keptPixels);
}

// Luma's green coefficient, 2^15 or more for every matrix of ours, goes in
// as itself less 2^16, with green added back at 2^16.
template <bool kLeft, bool kInterleaved>
int PairBlocks(const Yuv420RowPair& rows, int width, const FromRgbCoefficients* k, uint32_t keptBit,
               int* done) {
  return k->lumaFromG >= 32768
             ? CarriedPairBlocks<true, kLeft, kInterleaved>(rows, width, k, keptBit, done)
             : CarriedPairBlocks<false, kLeft, kInterleaved>(rows, width, k, keptBit, done);
}

#include "frames/x86/yuv420_from_bgra_rows.h"

}  // namespace

// Only called where the processor has SSE2 (yuv420_from_bgra_plain.cpp).
const Yuv420FromBgraKernels& Sse2Yuv420FromBgraKernelsUnchecked() {
  return kRows;
}

}  // namespace vasquil_frames
