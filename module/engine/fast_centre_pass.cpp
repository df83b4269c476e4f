#include "channel_tests.h"
#include "fast_passes.h"

namespace vasquil::fast {
namespace {

inline Pixel CentreStep(const CentreRowFrames& f, uint64_t v, Pixel left, Pixel right,
                        const CrossKeepTest& cross) {
  const Pixel a = f.above[v];
  const Pixel b = f.below[v];
  return cross.Keeps(a, b, left, right) ? f.sourceRow[v] : AverageFour(a, b, left, right);
}

// Where the bet on a block of positions was lost: the positions before the
// first that does not certainly keep do keep, and that one is decided with
// its true left neighbour, by the vectors' verdict when they were certain of
// a blend, else by the scalar test. Returns the position after it.
inline uint64_t AfterLostBet(const CentreRowFrames& f, uint64_t v, uint64_t e, unsigned keepBits,
                             unsigned blendBits, Pixel* left, const CrossKeepTest& cross) {
  unsigned first = 0;
  while (keepBits & (1u << first)) {
    f.row[v] = *left = f.sourceRow[v];
    v += e;
    ++first;
  }
  const Pixel a = f.above[v];
  const Pixel b = f.below[v];
  const Pixel right = f.row[v + e];
  if (blendBits & (1u << first)) {
    *left = AverageFour(a, b, *left, right);
  } else {
    *left = cross.Keeps(a, b, *left, right) ? f.sourceRow[v] : AverageFour(a, b, *left, right);
  }
  f.row[v] = *left;
  return v + e;
}

// Positions v, v + e, ... while v + e <= end, four at a time, betting that
// each keeps its source pixel, which then is the next one's left neighbour.
// Where the bet holds for all four they are done at once; otherwise the ones
// before the first that does not certainly keep are, and that one is decided
// with its true left neighbour. Returns the first position not done and its
// left neighbour in *left.
template <int kStride>
uint64_t CentreSteps4(const CentreRowFrames& f, uint64_t v, uint64_t end, uint64_t e, Pixel* left,
                      const LevelTests& tests) {
  using ratio_vectors::Load4;
  using ratio_vectors::Store4;
  // A copy the compiler can keep in registers across the stores.
  const RatioBounds bounds = tests.bounds;
  while (v + 4 * e <= end) {
    const __m128i sources = Load4<kStride>(f.sourceRow + v, e);
    const __m128i lefts =
        _mm_or_si128(_mm_slli_si128(sources, 4), _mm_cvtsi32_si128(static_cast<int>(*left)));
    const Ratios4 ratios =
        CrossRatios(Load4<kStride>(f.above + v, e), Load4<kStride>(f.below + v, e), lefts,
                    Load4<kStride>(f.row + v + e, e));
    const unsigned keepBits = ratios.Keeps(bounds);
    if (keepBits == 0xF) {
      Store4<kStride>(f.row + v, e, sources);
      *left = f.sourceRow[v + 3 * e];
      v += 4 * e;
      continue;
    }
    v = AfterLostBet(f, v, e, keepBits, ratios.Blends(bounds), left, tests.cross);
  }
  return v;
}

#if VASQUIL_WIDE_VECTORS
// Positions v, v + e, ... while v + e <= end, eight at a time, at e = 1 or 2;
// as CentreSteps4, betting on keeps in the same way.
template <int kStride>
VASQUIL_AVX2 uint64_t CentreSteps8(const CentreRowFrames& f, uint64_t v, uint64_t end, Pixel* left,
                                   const LevelTests& tests) {
  using namespace wide;
  constexpr uint64_t e = kStride;
  const Bounds8 bounds = Widen(tests.bounds);
  while (v + 8 * e <= end) {
    const __m256i sources = Load8<kStride>(f.sourceRow + v);
    const Ratios8 ratios = CrossRatios(Load8<kStride>(f.above + v), Load8<kStride>(f.below + v),
                                       ShiftInLeft(sources, *left), Load8<kStride>(f.row + v + e));
    const unsigned keepBits = Bits(ratios.KeepMask(bounds));
    if (keepBits == 0xFF) {
      Store8<kStride>(f.row + v, sources);
      *left = f.sourceRow[v + 7 * e];
      v += 8 * e;
      continue;
    }
    v = AfterLostBet(f, v, e, keepBits, ratios.Blends(bounds), left, tests.cross);
  }
  return v;
}
#endif

}  // namespace

uint64_t CentreRun(const CentreRowFrames& f, uint64_t v, uint64_t end, uint64_t e, Pixel* left,
                   const LevelTests& tests) {
  if (tests.bounds.usable) {
#if VASQUIL_WIDE_VECTORS
    if (tests.wide && e <= 2) {
      v = e == 1 ? CentreSteps8<1>(f, v, end, left, tests)
                 : CentreSteps8<2>(f, v, end, left, tests);
    }
#endif
    v = e == 1   ? CentreSteps4<1>(f, v, end, e, left, tests)
        : e == 2 ? CentreSteps4<2>(f, v, end, e, left, tests)
                 : CentreSteps4<0>(f, v, end, e, left, tests);
  }
  for (; v + e <= end; v += e) {
    *left = CentreStep(f, v, *left, f.row[v + e], tests.cross);
    f.row[v] = *left;
  }
  return v;
}

void CentreRow(const FrameBuffers& frame, uint64_t p, uint64_t e, const LevelTests& tests) {
  const uint64_t w = frame.width;
  const uint64_t h = frame.height;
  Pixel* row = frame.working + p * w;
  // Below the last row the neighbours come from the source's last row.
  const CentreRowFrames f{frame.source + p * w, row, row - e * w,
                          p + e < h ? row + e * w : frame.source + (h - 1) * w};

  // At e = 1 the last position of the last row has its right neighbour past
  // the frame; everywhere else the right neighbour lies inside it.
  const uint64_t inFrameEnd = p + 1 < h ? w : w - e;
  Pixel left = row[0];
  const uint64_t v = CentreRun(f, e, inFrameEnd, e, &left, tests);
  if (v + e <= w)
    row[v] = CentreStep(f, v, left, frame.SourceBeyondEnd(p * w + v + e), tests.cross);
}

}  // namespace vasquil::fast
