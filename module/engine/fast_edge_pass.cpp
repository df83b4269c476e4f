#include "channel_tests.h"
#include "fast_passes.h"

namespace vasquil::fast {
namespace {

inline void PairStep(const Pixel* source, Pixel* working, uint64_t target, Pixel n1, Pixel n2,
                     const PairKeepTable& pairs) {
  working[target] = pairs.Keeps(n1, n2) ? source[target] : AveragePair(n1, n2);
}

// The targets of a block whose vectors fell on a tie (bit i for the target
// at + i * e), redone one by one from the table.
inline void RedoUndecided(const Pixel* source, Pixel* working, uint64_t at, uint64_t e,
                          unsigned undecided, const PairKeepTable& pairs) {
  for (unsigned i = 0; undecided >> i != 0; ++i) {
    if (undecided & (1u << i)) {
      const uint64_t target = at + i * e;
      PairStep(source, working, target, source[target - e], source[target + e], pairs);
    }
  }
}

// Targets row + k, row + k + e, ... while k < end, four at a time; returns the
// first k not done. The decisions of the four are vectors; the few that fall
// on a tie are redone one by one from the table.
template <int kStride>
uint64_t PairSteps4(const Pixel* source, Pixel* working, uint64_t row, uint64_t k, uint64_t end,
                    uint64_t e, const LevelTests& tests) {
  using ratio_vectors::Load4;
  using ratio_vectors::Store4;
  // A copy the compiler can keep in registers across the stores.
  const RatioBounds bounds = tests.bounds;
  for (; k + 3 * e < end; k += 4 * e) {
    const uint64_t at = row + k;
    const __m128i sources = Load4<kStride>(source + at, e);
    __m128i n1, n2;
    if constexpr (kStride == 1) {
      n1 = Load4<1>(source + at - 1, 1);
      n2 = Load4<1>(source + at + 1, 1);
    } else {
      // Pixels apart cost a gather each; the neighbours are the targets' own
      // source pixels one place over, with one more at either end.
      n1 = _mm_or_si128(_mm_slli_si128(sources, 4),
                        _mm_cvtsi32_si128(static_cast<int>(source[at - e])));
      n2 =
          _mm_or_si128(_mm_srli_si128(sources, 4),
                       _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(source[at + 4 * e])), 12));
    }
    const Ratios4 ratios = PairRatios(n1, n2);
    const unsigned keepBits = ratios.Keeps(bounds);
    if (keepBits == 0xF) {
      Store4<kStride>(working + at, e, sources);
      continue;
    }
    const __m128i keeps = _mm_set_epi32(
        -static_cast<int>((keepBits >> 3) & 1), -static_cast<int>((keepBits >> 2) & 1),
        -static_cast<int>((keepBits >> 1) & 1), -static_cast<int>(keepBits & 1));
    Store4<kStride>(
        working + at, e,
        _mm_or_si128(_mm_and_si128(keeps, sources), _mm_andnot_si128(keeps, AveragePairs(n1, n2))));
    RedoUndecided(source, working, at, e, ~(keepBits | ratios.Blends(bounds)) & 0xF, tests.pairs);
  }
  return k;
}

#if VASQUIL_WIDE_VECTORS
// Targets row + k, row + k + e, ... while k < end, eight at a time, at e = 1
// or 2; as PairSteps4, whose vectors these are twice as wide.
template <int kStride>
VASQUIL_AVX2 uint64_t PairSteps8(const Pixel* source, Pixel* working, uint64_t row, uint64_t k,
                                 uint64_t end, const LevelTests& tests) {
  using namespace wide;
  constexpr uint64_t e = kStride;
  const Bounds8 bounds = Widen(tests.bounds);
  for (; k + 7 * e < end; k += 8 * e) {
    const uint64_t at = row + k;
    const __m256i sources = Load8<kStride>(source + at);
    __m256i n1, n2;
    if constexpr (kStride == 1) {
      n1 = Load8(source + at - 1);
      n2 = Load8(source + at + 1);
    } else {
      // Every other pixel costs a gather; the neighbours are the targets'
      // own source pixels one place over, with one more at either end.
      n1 = ShiftInLeft(sources, source[at - e]);
      n2 = ShiftInRight(sources, source[at + 8 * e]);
    }
    const Ratios8 ratios = PairRatios(n1, n2);
    const __m256i keeps = ratios.KeepMask(bounds);
    const unsigned keepBits = Bits(keeps);
    if (keepBits == 0xFF) {
      Store8<kStride>(working + at, sources);
      continue;
    }
    Store8<kStride>(working + at, _mm256_blendv_epi8(AveragePairs(n1, n2), sources, keeps));
    RedoUndecided(source, working, at, e, ~(keepBits | ratios.Blends(bounds)) & 0xFF, tests.pairs);
  }
  return k;
}
#endif

}  // namespace

uint64_t HorizontalPairs(const Pixel* source, Pixel* working, uint64_t row, uint64_t k,
                         uint64_t end, uint64_t e, const LevelTests& tests) {
  if (tests.bounds.usable) {
#if VASQUIL_WIDE_VECTORS
    if (tests.wide && e <= 2) {
      k = e == 1 ? PairSteps8<1>(source, working, row, k, end, tests)
                 : PairSteps8<2>(source, working, row, k, end, tests);
    }
#endif
    k = e == 1   ? PairSteps4<1>(source, working, row, k, end, e, tests)
        : e == 2 ? PairSteps4<2>(source, working, row, k, end, e, tests)
                 : PairSteps4<0>(source, working, row, k, end, e, tests);
  }
  for (; k < end; k += e) {
    PairStep(source, working, row + k, source[row + k - e], source[row + k + e], tests.pairs);
  }
  return k;
}

void EdgeRow(const FrameBuffers& frame, uint64_t r, uint64_t e, const LevelTests& tests) {
  const Pixel* source = frame.source;
  Pixel* working = frame.working;
  const uint64_t w = frame.width;
  const uint64_t h = frame.height;
  const uint64_t row = r * w;

  if (r >= e) {
    const Pixel below = r + e < h ? source[row + e * w] : frame.SourceBeyondEnd(row + e * w);
    PairStep(source, working, row, source[row - e * w], below, tests.pairs);
  }
  if (e >= w) return;

  // Second neighbours wrap into the next row, which exists except on the last
  // row; there the ones past the row's end lie past the frame.
  const uint64_t inFrameEnd = r + 1 < h ? w : w - e;
  for (uint64_t k = HorizontalPairs(source, working, row, e, inFrameEnd, e, tests); k < w; k += e) {
    PairStep(source, working, row + k, source[row + k - e], frame.SourceBeyondEnd(row + k + e),
             tests.pairs);
  }
}

}  // namespace vasquil::fast
