#include "compact_rows.h"

#include "channel_tests.h"
#include "ratio_vectors.h"

namespace vasquil::fast {
namespace {

constexpr uint64_t kSourceCopies = 2;
constexpr uint64_t kWorkingCopies = 3;

uint64_t GridColumns(uint64_t width, uint64_t e) {
  return (width - 1) / e + 1;
}

#if VASQUIL_WIDE_VECTORS
// Every other pixel, eight at a time: the j < count they did not reach.
VASQUIL_AVX2 uint64_t GatherEveryOther8(const Pixel* from, uint64_t count, Pixel* to) {
  uint64_t j = 0;
  for (; j + 8 <= count; j += 8) wide::Store8(to + j, wide::Load8<2>(from + 2 * j));
  return j;
}
VASQUIL_AVX2 uint64_t ScatterEveryOther8(const Pixel* from, uint64_t count, Pixel* to) {
  uint64_t j = 0;
  for (; j + 8 <= count; j += 8) wide::Store8<2>(to + 2 * j, wide::Load8(from + j));
  return j;
}
#endif

// to[j] = from[j * e] for j < count; at e = 2 several at a time.
void Gather(const Pixel* from, uint64_t e, uint64_t count, Pixel* to, bool wide) {
  uint64_t j = 0;
#if VASQUIL_WIDE_VECTORS
  if (e == 2 && wide) j = GatherEveryOther8(from, count, to);
#else
  (void)wide;
#endif
  if (e == 2) {
    for (; j + 4 <= count; j += 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j),
                       ratio_vectors::Load4<2>(from + 2 * j, 2));
    }
  }
  for (; j < count; ++j) to[j] = from[j * e];
}

// to[j * e] = from[j] for j < count; at e = 2 several at a time.
void Scatter(const Pixel* from, uint64_t e, uint64_t count, Pixel* to, bool wide) {
  uint64_t j = 0;
#if VASQUIL_WIDE_VECTORS
  if (e == 2 && wide) j = ScatterEveryOther8(from, count, to);
#else
  (void)wide;
#endif
  if (e == 2) {
    for (; j + 4 <= count; j += 4) {
      ratio_vectors::Store4<2>(to + 2 * j, 2,
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j)));
    }
  }
  for (; j < count; ++j) to[j * e] = from[j];
}

// Asks for the lines of frame positions from..to - 1, e apart, ahead of the
// loops that gather and scatter them: those loops do too little besides to
// hide the wait for memory, where the passes' own loops do.
void Prefetch(const Pixel* row, uint64_t from, uint64_t to, uint64_t e) {
  constexpr uint64_t kPixelsPerLine = 16;
  const uint64_t step = e > kPixelsPerLine ? e : kPixelsPerLine;
  for (uint64_t k = from; k < to; k += step) {
    _mm_prefetch(reinterpret_cast<const char*>(row + k), _MM_HINT_T0);
  }
}

// Targets per stretch of the edge pass between prefetches.
constexpr uint64_t kStretch = 64;

}  // namespace

uint64_t CompactRowsPixels(uint32_t width, uint64_t e) {
  return (kSourceCopies + kWorkingCopies) * (GridColumns(width, e) + 1);
}

CompactRows::CompactRows(const FrameBuffers& frame, uint64_t e, bool wide, Pixel* storage)
    : frame_(frame),
      e_(e),
      wide_(wide),
      columns_(GridColumns(frame.width, e)),
      length_(columns_ + 1),
      storage_(storage) {}

void CompactRows::Edge(uint64_t r, const LevelTests& tests) {
  const uint64_t w = frame_.width;
  const uint64_t row = r * w;
  Pixel* source = SourceCopy(r);
  Pixel* out = WorkingCopy(r);
  Gather(frame_.source + row, e_, columns_, source, wide_);
  // The last target's second neighbour: in the next row, or past the frame.
  source[columns_] = frame_.SourceAt(row + columns_ * e_);

  if (r >= e_) {
    const Pixel above = frame_.source[row - e_ * w];
    const Pixel below = frame_.SourceAt(row + e_ * w);
    out[0] = tests.pairs.Keeps(above, below) ? source[0] : AveragePair(above, below);
  } else {
    out[0] = frame_.working[row];  // (0, 0), which no pass writes
  }
  // Stretch by stretch, asking for what the next gather reads (the next
  // source row) and what this row's scatter will write.
  const Pixel* nextSource = r + e_ < frame_.height ? frame_.source + row + e_ * w : nullptr;
  for (uint64_t k = 1; k < columns_;) {
    const uint64_t end = k + kStretch < columns_ ? k + kStretch : columns_;
    if (nextSource != nullptr) Prefetch(nextSource, (k - 1) * e_, (end - 1) * e_, e_);
    Prefetch(frame_.working + row, (k - 1) * e_, (end - 1) * e_, e_);
    k = HorizontalPairs(source, out, 0, k, end, 1, tests);
  }
}

void CompactRows::Centre(uint64_t p, const LevelTests& tests) {
  const uint64_t w = frame_.width;
  const uint64_t h = frame_.height;
  Pixel* row = WorkingCopy(p);
  Pixel* below = WorkingCopy(p + e_);
  if (p + e_ >= h) {
    // Below the last row the neighbours come from the source's last row; the
    // copy of row p + e, which does not exist, has room for them.
    Gather(frame_.source + (h - 1) * w, e_, columns_, below, wide_);
  }
  // When the width is a multiple of e, the last position's right neighbour
  // is the first pixel of the next row, off this level's grid, as it stands
  // in the working frame (e >= 2, so that row lies inside the frame).
  const uint64_t end = w / e_;
  if (end == columns_) row[columns_] = frame_.working[p * w + columns_ * e_];

  const CentreRowFrames f{SourceCopy(p), row, WorkingCopy(p - e_), below};
  Pixel left = row[0];
  CentreRun(f, 1, end, 1, &left, tests);
}

void CompactRows::Scatter(uint64_t r) const {
  fast::Scatter(WorkingCopy(r), e_, columns_, frame_.working + r * frame_.width, wide_);
}

}  // namespace vasquil::fast
