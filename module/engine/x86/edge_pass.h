// The edge pass's horizontal pair steps, a vector of targets at a time,
// written once over the vector traits V. Internal linkage: instantiated in
// the *_sse2.cpp and *_avx2.cpp files alone, each for its own instruction
// set; it calls only the traits, exact_fractions.h and, for the last few
// targets, out-of-line baseline code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/row_kernels.h"
#include "exact_fractions.h"

namespace vasquil::fast::x86 {
namespace {

// Where nearly every pair keeps, blue and red alone settle most vectors, and
// green is formed only for the rest. Where many blend that early answer comes
// too seldom to pay for the branch it mispredicts, so every vector takes the
// whole test and the blend. The pair bound decides every pair exactly
// (level_decisions.h), so no target is left to the tables.
template <typename V, bool kTryBlueRedFirst>
void PairRun(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
             const RowsAhead& ahead, const LevelDecisions& decisions) {
  // Indices in a row fit size_t, as the frame does; on 32-bit processors
  // 64-bit ones would take two registers each.
  size_t k = static_cast<size_t>(begin);
  if (decisions.bounds.usable) {
    const size_t last = static_cast<size_t>(end);
    const VectorOf<V> bound = V::Set16(static_cast<int16_t>(decisions.bounds.pair));
    const Pixel* const sourceAhead = ahead.source;
    const Pixel* const workingAhead = ahead.working;
    for (; k + V::kLanes <= last; k += V::kLanes) {
      __builtin_prefetch(sourceAhead + k);
      __builtin_prefetch(workingAhead + k, 1);
      const VectorOf<V> sources = V::Load(source + k);
      const VectorOf<V> n1 = V::Load(source + k - 1);
      const VectorOf<V> n2 = V::Load(source + k + 1);
      const PairExtremes<V> pair = Extremes<V>(n1, n2);
      const Fractions<V> blueRed = PairFractions<Channels::kBlueRed>(pair);
      if (kTryBlueRedFirst && NotKeptByBlueOrRed(blueRed, bound) == 0) {
        V::Store(working + k, sources);
        continue;
      }
      const Ratios<V> ratios{blueRed, PairFractions<Channels::kGreenTop>(pair)};
      V::Store(working + k, V::Select(ratios.AtMost(bound), AveragePairs<V>(n1, n2), sources));
    }
  }
  PairRunPlain(source, working, k, end, ahead, decisions);
}

}  // namespace
}  // namespace vasquil::fast::x86
