// The way back's kernels with AVX-512 (BW, VBMI, VNNI) intrinsics: 64
// pixels of both rows at a time, their luma and 32 samples of each chroma,
// the rest of a row by the reference. The sums accumulate by vpdpwssd onto
// their rounding; a luma is then the third byte of its lane, gathered across
// registers by vpermt2b without a shift or a pack; the kept marks go into
// mask registers, and a chroma sample's mask is made from its pixels' in a
// general register.
#include <cstddef>

#include "frames/x86/avx512_intrinsics.h"
#include "frames/yuv420_from_bgra_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/x86/yuv420_from_bgra_x86.h"
#include "frames/yuv420_from_bgra_body.h"

// Sixteen pixels as blue and red, and green twice, in 16-bit halves.
struct Split {
  __m512i blueRed, greenGreen;
};

inline Split SplitOf(__m512i words) {
  const __m512i greens = _mm512_broadcast_i32x4(
      _mm_setr_epi8(1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1));
  return {_mm512_and_si512(words, _mm512_set1_epi32(0x00FF00FF)),
          _mm512_shuffle_epi8(words, greens)};
}

// Byte indexes for vpermt2b and vpermb, made once.
struct ByteIndex {
  alignas(64) uint8_t at[64];
};

// Byte `offset` of each 32-bit lane of two registers, the 32 in order, in
// both halves of a register.
constexpr ByteIndex LaneBytes(int offset) {
  ByteIndex index{};
  for (int i = 0; i < 64; ++i) index.at[i] = uint8_t(4 * (i % 32) + offset);
  return index;
}

// Where the packs in Chroma32 leave sample `s` of component `c`.
constexpr uint8_t PackedAt(int c, int s) {
  const int q = 2 * c + s / 16, t = s % 16;
  return uint8_t(16 * (t / 4) + 4 * q + t % 4);
}

// The bytes of u then of v, or u and v in pairs.
constexpr ByteIndex ChromaOrder(bool interleaved) {
  ByteIndex index{};
  for (int i = 0; i < 64; ++i) {
    index.at[i] = interleaved ? PackedAt(i % 2, i / 2) : PackedAt(i / 32, i % 32);
  }
  return index;
}

constexpr ByteIndex kLumaBytes = LaneBytes(2), kTopBytes = LaneBytes(3);
constexpr ByteIndex kChromaOrder[2] = {ChromaOrder(false), ChromaOrder(true)};

inline __m512i Loaded(const ByteIndex& index) {
  return _mm512_load_si512(index.at);
}

inline __m512i Sequence(int first) {
  return _mm512_setr_epi32(first, first + 2, first + 4, first + 6, first + 8, first + 10,
                           first + 12, first + 14, first + 16, first + 18, first + 20, first + 22,
                           first + 24, first + 26, first + 28, first + 30);
}

struct Constants {
  __m512i lumaBlueRed, lumaGreen, lumaBias;
  __m512i uBlueRed, uGreen, vBlueRed, vGreen, chromaBias;
  __m512i lumaBytes, topBytes, even, odd, chromaOrder;
  uint64_t merge;
};

template <bool kInterleaved>
Constants ConstantsOf(const FromRgbCoefficients* k, uint32_t keptBit) {
  const int32_t green = k->lumaFromG / 2;
  return {_mm512_set1_epi32(Pair(k->lumaFromB, k->lumaFromR)),
          _mm512_set1_epi32(Pair(green, k->lumaFromG - green)),
          _mm512_set1_epi32(k->lumaBias),
          _mm512_set1_epi32(Pair(k->uFromB, k->uFromR)),
          _mm512_set1_epi32(Pair(k->uFromG, 0)),
          _mm512_set1_epi32(Pair(k->vFromB, k->vFromR)),
          _mm512_set1_epi32(Pair(k->vFromG, 0)),
          _mm512_set1_epi32(kChromaBias),
          Loaded(kLumaBytes),
          Loaded(kTopBytes),
          Sequence(0),
          Sequence(1),
          Loaded(kChromaOrder[kInterleaved]),
          keptBit != 0 ? ~uint64_t(0) : 0};
}

// The lanes' byte that `index` picks from four registers, 64 in order.
inline __m512i Gathered(__m512i index, __m512i a, __m512i b, __m512i c, __m512i d) {
  return _mm512_mask_blend_epi8(0xFFFFFFFF00000000u, _mm512_permutex2var_epi8(a, index, b),
                                _mm512_permutex2var_epi8(c, index, d));
}

// 64 pixels' luma merged with the kept samples. Returns the pixels' kept
// marks, a bit each.
inline uint64_t Luma64(const __m512i words[4], const Split pixels[4], const Constants& c,
                       const uint8_t* kept, uint8_t* out) {
  __m512i sums[4];
  for (int i = 0; i < 4; ++i) {
    sums[i] = _mm512_dpwssd_epi32(_mm512_dpwssd_epi32(c.lumaBias, pixels[i].blueRed, c.lumaBlueRed),
                                  pixels[i].greenGreen, c.lumaGreen);
  }
  // Each sum at 2^16: its luma is its third byte.
  const __m512i luma = Gathered(c.lumaBytes, sums[0], sums[1], sums[2], sums[3]);
  const uint64_t marks =
      _mm512_movepi8_mask(Gathered(c.topBytes, words[0], words[1], words[2], words[3]));
  const __m512i from = _mm512_loadu_si512(kept);
  _mm512_storeu_si512(out, _mm512_mask_blend_epi8(marks & c.merge, luma, from));
  return marks;
}

// Sixteen samples of one chroma component from their sums at 2^17.
inline __m512i ChromaOf(__m512i sumBR, __m512i sumGG, __m512i blueRed, __m512i green,
                        __m512i bias) {
  return _mm512_srai_epi32(
      _mm512_dpwssd_epi32(_mm512_dpwssd_epi32(bias, sumBR, blueRed), sumGG, green), kChromaShift);
}

// The sums down both rows of the odd pixel before each of sixteen samples,
// kept from the block before for its first.
struct Before {
  __m512i blueRed, greenGreen;
};

// Samples j to j + 31 from 64 pixels of both rows, split, merged by `keep`
// (a bit each, in the order they are written).
template <bool kLeft, bool kInterleaved>
inline void Chroma32(const Split upper[4], const Split lower[4], uint64_t keep, const Constants& c,
                     Before* before, int j, const Yuv420RowPair& rows) {
  __m512i br[4], gg[4];
  for (int i = 0; i < 4; ++i) {
    br[i] = _mm512_add_epi16(upper[i].blueRed, lower[i].blueRed);
    gg[i] = _mm512_add_epi16(upper[i].greenGreen, lower[i].greenGreen);
  }
  __m512i u[2], v[2];
  for (int h = 0; h < 2; ++h) {
    const __m512i evenBR = _mm512_permutex2var_epi32(br[2 * h], c.even, br[2 * h + 1]);
    const __m512i oddBR = _mm512_permutex2var_epi32(br[2 * h], c.odd, br[2 * h + 1]);
    const __m512i evenGG = _mm512_permutex2var_epi32(gg[2 * h], c.even, gg[2 * h + 1]);
    const __m512i oddGG = _mm512_permutex2var_epi32(gg[2 * h], c.odd, gg[2 * h + 1]);
    __m512i otherBR = oddBR, otherGG = oddGG;
    if constexpr (kLeft) {
      otherBR = _mm512_alignr_epi32(oddBR, before->blueRed, 15);
      otherGG = _mm512_alignr_epi32(oddGG, before->greenGreen, 15);
      *before = {oddBR, oddGG};
    }
    const __m512i sumBR =
        _mm512_add_epi16(_mm512_add_epi16(evenBR, evenBR), _mm512_add_epi16(oddBR, otherBR));
    const __m512i sumGG =
        _mm512_add_epi16(_mm512_add_epi16(evenGG, evenGG), _mm512_add_epi16(oddGG, otherGG));
    u[h] = ChromaOf(sumBR, sumGG, c.uBlueRed, c.uGreen, c.chromaBias);
    v[h] = ChromaOf(sumBR, sumGG, c.vBlueRed, c.vGreen, c.chromaBias);
  }
  // Saturated into bytes, then put in the order they go out.
  const __m512i bytes =
      _mm512_packus_epi16(_mm512_packs_epi32(u[0], u[1]), _mm512_packs_epi32(v[0], v[1]));
  const __m512i made = _mm512_permutexvar_epi8(c.chromaOrder, bytes);
  if constexpr (kInterleaved) {
    uint8_t* const at = rows.u + 2 * ptrdiff_t(j);
    const __m512i kept = _mm512_loadu_si512(rows.keptU + 2 * ptrdiff_t(j));
    _mm512_storeu_si512(at, _mm512_mask_blend_epi8(keep, made, kept));
  } else {
    const __m512i kept = _mm512_inserti64x4(
        _mm512_castsi256_si512(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.keptU + j))),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.keptV + j)), 1);
    const __m512i merged = _mm512_mask_blend_epi8(keep, made, kept);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.u + j), _mm512_castsi512_si256(merged));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.v + j),
                        _mm512_extracti64x4_epi64(merged, 1));
  }
}

// The masks of 32 samples from those of the 64 pixels above them and the 64
// below, a bit each: sample s's at bit s of u's and of v's half, or at bits
// 2 s and 2 s + 1 for pairs.
template <bool kInterleaved>
inline uint64_t SampleMasks(uint64_t upper, uint64_t lower) {
  const uint64_t both = upper & lower;
  const uint64_t evens = both & (both >> 1) & 0x5555555555555555u;
  if constexpr (kInterleaved) {
    return evens | evens << 1;
  } else {
    const uint64_t samples = _pext_u64(evens, 0x5555555555555555u);
    return samples | samples << 32;
  }
}

// Both rows from pixel 0 in blocks of 64 while they fit; `done` is where
// the blocks stopped. Returns the blended pixels of the blocks.
template <bool kLeft, bool kInterleaved>
int PairBlocks(const Yuv420RowPair& rows, int width, const FromRgbCoefficients* k, uint32_t keptBit,
               int* done) {
  const Constants c = ConstantsOf<kInterleaved>(k, keptBit);
  const bool two = rows.luma[1] != nullptr;
  Before before = {_mm512_set1_epi32(int32_t(FirstBlueRed(rows.upper, rows.lower))),
                   _mm512_set1_epi32(int32_t(FirstGreenGreen(rows.upper, rows.lower)))};
  int keptPixels = 0;
  int x = 0;
  for (; x + 64 <= width; x += 64) {
    for (const uint32_t* next : rows.ahead) {
      if (next == nullptr) continue;
      for (int i = 0; i < 64; i += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(next + x + i), _MM_HINT_T0);
      }
    }
    __m512i a[4], b[4];
    Split upper[4], lower[4];
    for (int i = 0; i < 4; ++i) {
      a[i] = _mm512_loadu_si512(rows.upper + x + 16 * i);
      b[i] = _mm512_loadu_si512(rows.lower + x + 16 * i);
      upper[i] = SplitOf(a[i]);
      lower[i] = SplitOf(b[i]);
    }
    const uint64_t marksUpper = Luma64(a, upper, c, rows.keptLuma[0] + x, rows.luma[0] + x);
    uint64_t marksLower = marksUpper;
    keptPixels += __builtin_popcountll(marksUpper);
    if (two) {
      marksLower = Luma64(b, lower, c, rows.keptLuma[1] + x, rows.luma[1] + x);
      keptPixels += __builtin_popcountll(marksLower);
    }
    const uint64_t keep = SampleMasks<kInterleaved>(marksUpper & c.merge, marksLower & c.merge);
    Chroma32<kLeft, kInterleaved>(upper, lower, keep, c, &before, x / 2, rows);
  }
  *done = x;
  return (two ? 2 : 1) * x - keptPixels;
}

#include "frames/x86/yuv420_from_bgra_rows.h"

}  // namespace

// Only called where the processor has AVX-512 BW, VBMI and VNNI, and BMI2
// (yuv420_from_bgra_plain.cpp).
const Yuv420FromBgraKernels& Avx512Yuv420FromBgraKernelsUnchecked() {
  return kRows;
}

}  // namespace vasquil_frames
