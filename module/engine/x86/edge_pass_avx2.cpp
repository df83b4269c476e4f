// The edge pass's horizontal pair steps, eight targets at a time. Built for
// AVX2 alone: it calls only its own header's inline functions and, for the
// exact ties and the last few targets, out-of-line baseline code.
#include "kernels_x86.h"
#include "ratio_vectors_avx2.h"

namespace vasquil::fast::x86 {
namespace {

using namespace avx2;

// Where nearly every pair keeps, blue and red alone settle most blocks of
// eight, and green is formed only for the rest. Where many blend that early
// answer comes too seldom to pay for the branch it mispredicts, so every
// block takes the whole test and the blend.
template <bool kTryBlueRedFirst>
void PairRun(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
             const LevelDecisions& decisions) {
  uint64_t k = begin;
  if (decisions.bounds.usable) {
    const Bounds8 bounds = Broadcast(decisions.bounds);
    for (; k + 8 <= end; k += 8) {
      const __m256i sources = Load8(source + k);
      const __m256i n1 = Load8(source + k - 1);
      const __m256i n2 = Load8(source + k + 1);
      const PairExtremes pair = Extremes(n1, n2);
      const Fractions8 blueRed = PairFractions(pair, BlueRed);
      if (kTryBlueRedFirst && NotKeptByBlueOrRed(blueRed, bounds) == 0) {
        Store8(working + k, sources);
        continue;
      }
      const Ratios8 ratios{blueRed, PairFractions(pair, GreenTop)};
      const __m256i keeps = ratios.KeepMask(bounds);
      const unsigned keepBits = Bits(keeps);
      Store8(working + k, _mm256_blendv_epi8(AveragePairs(n1, n2), sources, keeps));
      // The few whose fraction falls between the bounds (the exact ties)
      // are redone one by one from the table.
      const unsigned undecided = ~(keepBits | ratios.Blends(bounds)) & 0xFF;
      for (unsigned i = 0; undecided >> i != 0; ++i) {
        if (undecided & (1u << i)) {
          working[k + i] =
              PairStepValue(decisions, source[k + i - 1], source[k + i + 1], source[k + i]);
        }
      }
    }
  }
  PairRunPlain(source, working, k, end, decisions);
}

}  // namespace

void PairRunAvx2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                 const LevelDecisions& decisions) {
  PairRun<true>(source, working, begin, end, decisions);
}

void PairRunBlendingAvx2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                         const LevelDecisions& decisions) {
  PairRun<false>(source, working, begin, end, decisions);
}

}  // namespace vasquil::fast::x86
