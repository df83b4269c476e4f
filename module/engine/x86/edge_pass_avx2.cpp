// The edge pass's horizontal pair steps, eight targets at a time. Built for
// AVX2 alone: it calls only its own header's inline functions and, for the
// exact ties and the last few targets, out-of-line baseline code.
#include "kernels_x86.h"
#include "ratio_vectors_avx2.h"

namespace vasquil::fast::x86 {

void PairRunAvx2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                 const LevelDecisions& decisions) {
  using namespace avx2;
  uint64_t k = begin;
  if (decisions.bounds.usable) {
    const Bounds8 bounds = Broadcast(decisions.bounds);
    for (; k + 8 <= end; k += 8) {
      const __m256i sources = Load8(source + k);
      const __m256i n1 = Load8(source + k - 1);
      const __m256i n2 = Load8(source + k + 1);
      const Ratios8 ratios = PairRatios(n1, n2);
      const __m256i keeps = ratios.KeepMask(bounds);
      const unsigned keepBits = Bits(keeps);
      if (keepBits == 0xFF) {
        Store8(working + k, sources);
        continue;
      }
      Store8(working + k, _mm256_blendv_epi8(AveragePairs(n1, n2), sources, keeps));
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

}  // namespace vasquil::fast::x86
