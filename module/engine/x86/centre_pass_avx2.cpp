// The centre pass along a row, eight positions at a time, speculating that
// each keeps its source pixel; as centre_pass_sse2.cpp, twice as wide. Built
// for AVX2 alone (see edge_pass_avx2.cpp).
#include "kernels_x86.h"
#include "ratio_vectors_avx2.h"

namespace vasquil::fast::x86 {
namespace {

// After a failed speculation: the positions before the first that does not
// certainly keep do keep, and that one is decided with its true left
// neighbour. Returns the position after it.
uint64_t AfterFailedSpeculation(const CentreRowFrames& f, uint64_t v, unsigned keepBits,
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

}  // namespace

uint64_t CentreRunAvx2(const CentreRowFrames& f, uint64_t begin, uint64_t end, Pixel* left,
                       const LevelDecisions& decisions) {
  using namespace avx2;
  uint64_t v = begin;
  uint64_t failed = 0;
  if (decisions.bounds.usable) {
    const Bounds8 bounds = Broadcast(decisions.bounds);
    while (v + 8 <= end) {
      const __m256i sources = Load8(f.sourceRow + v);
      const PairExtremes vertical = Extremes(Load8(f.above + v), Load8(f.below + v));
      const PairExtremes horizontal = Extremes(ShiftInLeft(sources, *left), Load8(f.row + v + 1));
      const Fractions8 blueRed = CrossFractions(vertical, horizontal, BlueRed);
      unsigned keepBits = 0xFF;
      if (NotKeptByBlueOrRed(blueRed, bounds) != 0) {
        const Ratios8 ratios{blueRed, CrossFractions(vertical, horizontal, GreenTop)};
        keepBits = Bits(ratios.KeepMask(bounds));
      }
      if (keepBits == 0xFF) {
        Store8(f.row + v, sources);
        *left = f.sourceRow[v + 7];
        v += 8;
        continue;
      }
      ++failed;
      v = AfterFailedSpeculation(f, v, keepBits, left, decisions);
    }
  }
  return failed + CentreRunPlain(f, v, end, left, decisions);
}

}  // namespace vasquil::fast::x86
