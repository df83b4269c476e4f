// The edge pass's horizontal pair steps, four targets at a time.
#include "engine/channel_rules.h"
#include "kernels_x86.h"
#include "ratio_vectors_sse2.h"

namespace vasquil::fast::x86 {
namespace {

using sse2::Load4;
using sse2::Store4;

// As edge_pass_avx2.cpp: where nearly every pair keeps, blue and red alone
// settle most blocks; where many blend, every block takes the whole test.
template <bool kTryBlueRedFirst>
void PairRun(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
             const LevelDecisions& decisions) {
  uint64_t k = begin;
  if (decisions.bounds.usable) {
    const Bounds4 bounds = Broadcast(decisions.bounds);
    for (; k + 4 <= end; k += 4) {
      const __m128i sources = Load4(source + k);
      const __m128i n1 = Load4(source + k - 1);
      const __m128i n2 = Load4(source + k + 1);
      const sse2::PairExtremes pair = sse2::Extremes(n1, n2);
      Ratios4 ratios;
      PairFractions(pair, sse2::BlueRed, &ratios.low[0], &ratios.high[0]);
      if (kTryBlueRedFirst && NotKeptByBlueOrRed(ratios.low[0], ratios.high[0], bounds) == 0) {
        Store4(working + k, sources);
        continue;
      }
      PairFractions(pair, sse2::GreenTop, &ratios.low[1], &ratios.high[1]);
      const __m128i keeps = ratios.KeepMask(bounds);
      Store4(working + k, Select(keeps, sources, AveragePairs(n1, n2)));
      // The few whose fraction falls between the bounds (the exact ties)
      // are redone one by one from the table.
      const unsigned undecided = ~(sse2::Bits(keeps) | ratios.Blends(bounds)) & 0xF;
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

void PairRunSse2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                 const LevelDecisions& decisions) {
  PairRun<true>(source, working, begin, end, decisions);
}

void PairRunBlendingSse2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                         const LevelDecisions& decisions) {
  PairRun<false>(source, working, begin, end, decisions);
}

}  // namespace vasquil::fast::x86
