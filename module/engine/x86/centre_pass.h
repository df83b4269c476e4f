// The centre pass along a row, a vector of positions at a time, speculating
// that each keeps its source pixel; written once over the vector traits V,
// with internal linkage (see edge_pass.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/row_kernels.h"
#include "exact_fractions.h"

namespace vasquil::fast::x86 {
namespace {

// After a failed speculation: the positions before the first that does not
// certainly keep do keep, and that one is decided with its true left
// neighbour. Returns the position after it.
inline size_t AfterFailedSpeculation(const CentreRowFrames& f, size_t v, unsigned keepBits,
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
// done at once. After a vector that held, the next one's left neighbours
// are source pixels already, read as they lie in the source row; only after
// a failed speculation, or at the run's start, does the true left neighbour
// go in at its first lane.
template <typename V>
uint64_t CentreRun(const CentreRowFrames& f, uint64_t begin, uint64_t end, Pixel* left,
                   const LevelDecisions& decisions) {
  constexpr unsigned kAll = (1u << V::kLanes) - 1;
  // Indices in a row fit size_t, as the frame does; on 32-bit processors
  // 64-bit ones would take two registers each.
  size_t v = static_cast<size_t>(begin);
  size_t failed = 0;
  if (decisions.bounds.usable) {
    const size_t last = static_cast<size_t>(end);
    // In locals: the row's stores could otherwise be taken for changes to
    // the frames' pointers, which would be read again at every vector.
    const Pixel* const sourceRow = f.sourceRow;
    const Pixel* const above = f.above;
    const Pixel* const below = f.below;
    Pixel* const row = f.row;
    const Pixel* const sourceAhead = f.ahead.source;
    const Pixel* const workingAhead = f.ahead.working;
    const Bounds<V> bounds = Broadcast<V>(decisions.bounds);
    bool leftIsSource = false;
    while (v + V::kLanes <= last) {
      __builtin_prefetch(sourceAhead + v);
      __builtin_prefetch(workingAhead + v, 1);
      const VectorOf<V> sources = V::Load(sourceRow + v);
      const VectorOf<V> lefts =
          leftIsSource ? V::Load(sourceRow + v - 1) : V::ShiftIn(sources, *left);
      const PairExtremes<V> vertical = Extremes<V>(V::Load(above + v), V::Load(below + v));
      const PairExtremes<V> horizontal = Extremes<V>(lefts, V::Load(row + v + 1));
      const Fractions<V> blueRed = CrossFractions<Channels::kBlueRed>(vertical, horizontal);
      unsigned keepBits = kAll;
      if (NotKeptByBlueOrRed(blueRed, bounds.above) != 0) {
        const Ratios<V> ratios{blueRed, CrossFractions<Channels::kGreenTop>(vertical, horizontal)};
        keepBits = ~V::Bits(ratios.NotKeptMask(bounds)) & kAll;
      }
      if (keepBits == kAll) {
        V::Store(row + v, sources);
        v += V::kLanes;
        leftIsSource = true;
        continue;
      }
      ++failed;
      if (leftIsSource) *left = sourceRow[v - 1];
      leftIsSource = false;
      v = AfterFailedSpeculation(f, v, keepBits, left, decisions);
    }
    if (leftIsSource) *left = sourceRow[v - 1];
  }
  return failed + CentreRunPlain(f, v, end, left, decisions);
}

}  // namespace
}  // namespace vasquil::fast::x86
