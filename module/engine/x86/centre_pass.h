// The centre pass along a row, a vector of positions at a time, speculating
// that each keeps its source pixel; written once over the vector traits V,
// with internal linkage (see edge_pass.h).
#pragma once

#include <cstdint>

#include "engine/row_kernels.h"
#include "exact_fractions.h"

namespace vasquil::fast::x86 {
namespace {

// After a failed speculation: the positions before the first that does not
// certainly keep do keep, and that one is decided with its true left
// neighbour. Returns the position after it.
inline uint64_t AfterFailedSpeculation(const CentreRowFrames& f, uint64_t v, unsigned keepBits,
                                       Pixel* left, const LevelDecisions& decisions) {
  while (keepBits & 1u) {
    f.row[v] = *left = f.sourceRow[v];
    ++v;
    keepBits >>= 1;
  }
  *left = CentreStepValue(decisions, f.above[v], f.below[v], *left, f.row[v + 1], f.sourceRow[v]);
  f.row[v] = *left;
  return v + 1;
}

// Where every position of a vector keeps, the speculation held: each one's
// left neighbour is the source pixel of the one before, and the vector is
// done at once.
template <typename V>
uint64_t CentreRun(const CentreRowFrames& f, uint64_t begin, uint64_t end, Pixel* left,
                   const LevelDecisions& decisions) {
  constexpr unsigned kAll = (1u << V::kLanes) - 1;
  uint64_t v = begin;
  uint64_t failed = 0;
  if (decisions.bounds.usable) {
    const Bounds<V> bounds = Broadcast<V>(decisions.bounds);
    while (v + V::kLanes <= end) {
      const VectorOf<V> sources = V::Load(f.sourceRow + v);
      const PairExtremes<V> vertical = Extremes<V>(V::Load(f.above + v), V::Load(f.below + v));
      const PairExtremes<V> horizontal =
          Extremes<V>(V::ShiftIn(sources, *left), V::Load(f.row + v + 1));
      const Fractions<V> blueRed = CrossFractions<Channels::kBlueRed>(vertical, horizontal);
      unsigned keepBits = kAll;
      if (NotKeptByBlueOrRed(blueRed, bounds.above) != 0) {
        const Ratios<V> ratios{blueRed, CrossFractions<Channels::kGreenTop>(vertical, horizontal)};
        keepBits = ~V::Bits(ratios.NotKeptMask(bounds)) & kAll;
      }
      if (keepBits == kAll) {
        V::Store(f.row + v, sources);
        *left = f.sourceRow[v + V::kLanes - 1];
        v += V::kLanes;
        continue;
      }
      ++failed;
      v = AfterFailedSpeculation(f, v, keepBits, left, decisions);
    }
  }
  return failed + CentreRunPlain(f, v, end, left, decisions);
}

}  // namespace
}  // namespace vasquil::fast::x86
