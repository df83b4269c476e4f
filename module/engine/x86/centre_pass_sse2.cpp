// The centre pass along a row, four positions at a time, speculating that
// each keeps its source pixel.
#include "engine/channel_rules.h"
#include "kernels_x86.h"
#include "ratio_vectors_sse2.h"

namespace vasquil::fast::x86 {
namespace {

// After a failed speculation on a block: the positions before the first that
// does not certainly keep do keep, and that one is decided with its true left
// neighbour, by the vectors' verdict when they were certain of a blend, else
// by the table. Returns the position after it.
uint64_t AfterFailedSpeculation(const CentreRowFrames& f, uint64_t v, unsigned keepBits,
                                unsigned blendBits, Pixel* left, const LevelDecisions& decisions) {
  unsigned first = 0;
  while (keepBits & (1u << first)) {
    f.row[v] = *left = f.sourceRow[v];
    ++v;
    ++first;
  }
  const Pixel a = f.above[v];
  const Pixel b = f.below[v];
  const Pixel right = f.row[v + 1];
  *left = blendBits & (1u << first)
              ? AverageFour(a, b, *left, right)
              : CentreStepValue(decisions, a, b, *left, right, f.sourceRow[v]);
  f.row[v] = *left;
  return v + 1;
}

}  // namespace

// Where all four keep, the speculation held: each one's left neighbour is
// the source pixel of the one before, and the four are done at once.
uint64_t CentreRunSse2(const CentreRowFrames& f, uint64_t begin, uint64_t end, Pixel* left,
                       const LevelDecisions& decisions) {
  using sse2::Load4;
  using sse2::Store4;
  uint64_t v = begin;
  uint64_t failed = 0;
  if (decisions.bounds.usable) {
    const Bounds4 bounds = Broadcast(decisions.bounds);
    while (v + 4 <= end) {
      const __m128i sources = Load4(f.sourceRow + v);
      const __m128i lefts =
          _mm_or_si128(_mm_slli_si128(sources, 4), _mm_cvtsi32_si128(static_cast<int>(*left)));
      const sse2::PairExtremes vertical = sse2::Extremes(Load4(f.above + v), Load4(f.below + v));
      const sse2::PairExtremes horizontal = sse2::Extremes(lefts, Load4(f.row + v + 1));
      Ratios4 ratios;
      CrossFractions(vertical, horizontal, sse2::BlueRed, &ratios.low[0], &ratios.high[0]);
      unsigned keepBits = 0xF;
      if (NotKeptByBlueOrRed(ratios.low[0], ratios.high[0], bounds) != 0) {
        CrossFractions(vertical, horizontal, sse2::GreenTop, &ratios.low[1], &ratios.high[1]);
        keepBits = ratios.Keeps(bounds);
      }
      if (keepBits == 0xF) {
        Store4(f.row + v, sources);
        *left = f.sourceRow[v + 3];
        v += 4;
        continue;
      }
      ++failed;
      v = AfterFailedSpeculation(f, v, keepBits, ratios.Blends(bounds), left, decisions);
    }
  }
  return failed + CentreRunPlain(f, v, end, left, decisions);
}

}  // namespace vasquil::fast::x86
