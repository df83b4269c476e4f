// The edge pass's horizontal pair steps, four targets at a time.
#include "engine/channel_rules.h"
#include "kernels_x86.h"
#include "ratio_vectors_sse2.h"

namespace vasquil::fast::x86 {

// The decisions of four targets are vectors; the few whose fraction falls
// between the bounds (the exact ties) are redone one by one from the table.
void PairRunSse2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                 const LevelDecisions& decisions) {
  using sse2::Load4;
  using sse2::Store4;
  uint64_t k = begin;
  if (decisions.bounds.usable) {
    const Bounds4 bounds = Broadcast(decisions.bounds);
    for (; k + 4 <= end; k += 4) {
      const __m128i sources = Load4(source + k);
      const __m128i n1 = Load4(source + k - 1);
      const __m128i n2 = Load4(source + k + 1);
      const Ratios4 ratios = PairRatios(n1, n2);
      const unsigned keepBits = ratios.Keeps(bounds);
      if (keepBits == 0xF) {
        Store4(working + k, sources);
        continue;
      }
      const __m128i keeps = _mm_set_epi32(
          -static_cast<int>((keepBits >> 3) & 1), -static_cast<int>((keepBits >> 2) & 1),
          -static_cast<int>((keepBits >> 1) & 1), -static_cast<int>(keepBits & 1));
      Store4(working + k, _mm_or_si128(_mm_and_si128(keeps, sources),
                                       _mm_andnot_si128(keeps, AveragePairs(n1, n2))));
      const unsigned undecided = ~(keepBits | ratios.Blends(bounds)) & 0xF;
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

}  // namespace vasquil::fast::x86
