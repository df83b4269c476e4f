// The centre pass over kWavefrontRows rows at once along a skewed
// wavefront, at a cost that does not depend on how many positions blend;
// written once over the vector traits V, with internal linkage (see
// edge_pass.h).
//
// Position (r, c) reads its final neighbours above and to the left and the
// edge pass's values below and to the right. So on step t lane i can take
// row p + i at column t - i: its left neighbour is its own result of step
// t - 1 and its above neighbour lane i - 1's (lane 0 reads row p - 1, which
// is final). The rows are kVectors vectors of V::kLanes lanes (two of eight
// with AVX2, four of four with SSE2): vector g's first lane takes its above
// neighbour from vector g - 1's last lane of the step before, so within a
// step the vectors do not wait for each other, and the processor works on
// their chains of dependent steps at once. V::kLanes steps at a time each
// vector's rows are read as a square block shifted by one column per row and
// transposed, so that each vector holds one step's diagonal; the results are
// transposed back and stored the same way. At the band's end the lanes run on
// past their rows' last column, idle, where the frame has room for their
// reads; otherwise that triangle, and both triangles in frames too narrow for
// the vectors, are done one position at a time (wavefront_triangles.cpp), in
// an order that also sees every neighbour final.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/row_kernels.h"
#include "exact_fractions.h"
#include "kernels_x86.h"

namespace vasquil::fast::x86 {
namespace {

// Lanes whose fraction fell between the bounds, decided by the tables.
template <typename V>
__attribute__((noinline)) VectorOf<V> DecideUndecided(VectorOf<V> result, unsigned undecided,
                                                      VectorOf<V> above, VectorOf<V> below,
                                                      VectorOf<V> left, VectorOf<V> right,
                                                      VectorOf<V> sources,
                                                      const LevelDecisions& decisions) {
  Pixel a[V::kLanes], b[V::kLanes], l[V::kLanes], r[V::kLanes], s[V::kLanes], out[V::kLanes];
  V::Store(a, above);
  V::Store(b, below);
  V::Store(l, left);
  V::Store(r, right);
  V::Store(s, sources);
  V::Store(out, result);
  for (unsigned i = 0; i < V::kLanes; ++i) {
    if (undecided & (1u << i)) out[i] = CentreStepValue(decisions, a[i], b[i], l[i], r[i], s[i]);
  }
  return V::Load(out);
}

// One step of one vector: V::kLanes positions on a diagonal, of which only
// the lanes set in `live` are kept (the others are decided any way, and
// count no blend).
template <typename V>
__attribute__((always_inline)) inline VectorOf<V> Step(VectorOf<V> above, VectorOf<V> below,
                                                       VectorOf<V> left, VectorOf<V> right,
                                                       VectorOf<V> sources, const Bounds<V>& bounds,
                                                       const LevelDecisions& decisions,
                                                       unsigned live, uint64_t* blended) {
  const Ratios<V> ratios = CrossRatios<V>(above, below, left, right);
  const VectorOf<V> notKept = ratios.NotKeptMask(bounds);
  const unsigned blendBits = ratios.Blends(bounds);
  VectorOf<V> result = V::Select(notKept, AverageFours<V>(above, below, left, right), sources);
  const unsigned undecided = V::Bits(notKept) & ~blendBits & live;
  if (undecided != 0) {
    result = DecideUndecided<V>(result, undecided, above, below, left, right, sources, decisions);
  }
  *blended += static_cast<uint64_t>(__builtin_popcount(blendBits & live));
  return result;
}

template <typename V>
uint64_t CentreBand(const FrameBuffers& frame, uint64_t p, uint64_t rows,
                    const LevelDecisions& decisions) {
  using Vector = VectorOf<V>;
  constexpr size_t kLanes = V::kLanes;
  constexpr size_t kRows = kWavefrontRows;
  constexpr size_t kVectors = kRows / kLanes;
  static_assert(kVectors * kLanes == kRows);
  const size_t w = frame.width;
  // FrameBuffers' own inline functions are not called here: an AVX2 object
  // must not emit a copy of them (see edge_pass.h).
  const ptrdiff_t pitch = frame.pitch != 0 ? frame.pitch : static_cast<ptrdiff_t>(w);
  Pixel* const band = frame.working + static_cast<ptrdiff_t>(p) * pitch;
  const Pixel* const sourceBand = frame.source + static_cast<ptrdiff_t>(p) * pitch;
  uint64_t blended = 0;
  // The columns whose right neighbour the vector loads may read in place:
  // all where the next row follows in memory, whose first pixel is the last
  // column's right neighbour; else all but the last.
  const bool rowsFollow = pitch == static_cast<ptrdiff_t>(w);
  const size_t reach = rowsFollow ? w : w - 1;

  // Blocks of kLanes steps t0 .. t0 + kLanes - 1 from step 0, in frames wide
  // enough that every lane's reads lie inside the frame. In the first
  // kRows steps lane i is still left of column 1 until step i + 1: there it
  // holds its row's value in column 0, its left neighbour to come, and
  // stores nothing. Indices within the band fit size_t, as the frame does.
  size_t t0 = kRows;
  if (t0 + kLanes > reach) WavefrontFirstTriangle(frame, p, rows, decisions);
  // The steps past the band's end, where lanes finish one after the other:
  // with two more rows below the band and rows of at least kRows + kLanes
  // pixels, the finished lanes read no further than the rows next to their
  // own in memory, and their stores, which spill into the next row in memory,
  // put back what they read there. Elsewhere the last triangle is left to
  // WavefrontLastTriangle.
  const size_t h = frame.height;
  const bool throughTheEnd = p + rows + 2 <= h && w >= kRows + kLanes;
  const size_t lastStep = throughTheEnd ? w + static_cast<size_t>(rows) - 1 : w;
  if (t0 + kLanes <= reach) {
    t0 = 0;
    const Bounds<V> bounds = Broadcast<V>(decisions.bounds);
    // Where lane r reads its right and below neighbours and its source pixel
    // at step 0, and where it stores. The lanes past the band's last row
    // work on copies of its last row and of the row below it, inside the
    // frame, store nothing and count no blend: no lane reads a lane after it.
    const Pixel* rightsAt[kRows];
    const Pixel* belowsAt[kRows];
    const Pixel* sourcesAt[kRows];
    Pixel* resultsAt[kRows];
    // Each row's last right neighbour, the first pixel of the row below.
    Pixel lastRights[kRows];
    for (size_t r = 0; r < kRows; ++r) {
      const auto in = static_cast<ptrdiff_t>(r < rows ? r : static_cast<size_t>(rows) - 1);
      const auto lane = static_cast<ptrdiff_t>(r);
      rightsAt[r] = band + in * pitch + 1 - lane;
      belowsAt[r] = band + (in + 1) * pitch - lane;
      sourcesAt[r] = sourceBand + in * pitch - lane;
      resultsAt[r] = band + lane * pitch - lane;
      lastRights[r] = band[(in + 1) * pitch];
    }
    // The lanes in the band, the lanes' numbers and their rows' values in
    // column 0, which are also the results of step -1.
    const auto lanesUpTo = [](size_t n) {
      return n >= kLanes ? (1u << kLanes) - 1 : (1u << n) - 1;
    };
    unsigned inBand[kVectors];
    Vector laneNumbers[kVectors];
    Vector columnZero[kVectors];
    Vector previous[kVectors];
    for (size_t g = 0; g < kVectors; ++g) {
      inBand[g] = lanesUpTo(rows > g * kLanes ? static_cast<size_t>(rows) - g * kLanes : 0);
      Pixel numbers[kLanes];
      Pixel values[kLanes];
      for (size_t i = 0; i < kLanes; ++i) {
        numbers[i] = static_cast<Pixel>(g * kLanes + i);
        // Lane r's right neighbour at step 0 lies in column 1 - r.
        values[i] = rightsAt[g * kLanes + i][static_cast<ptrdiff_t>(g * kLanes + i) - 1];
      }
      laneNumbers[g] = V::Load(numbers);
      columnZero[g] = V::Load(values);
      previous[g] = columnZero[g];
    }
    const Pixel* const rowAbove = band - pitch;
    // One block of kLanes steps from t0: the first ones, where lanes start
    // in column 0; those in the middle, where every lane of the band is in
    // its row; and the tail, past the vectors' reach, where lanes finish and
    // stores stop at the row's end.
    enum Part { kFirst, kMiddle, kTailPart };
    const auto block = [&](auto part) __attribute__((always_inline)) {
      constexpr bool kTail = decltype(part)::value == kTailPart;
      constexpr bool kStarting = decltype(part)::value == kFirst;
      Vector rights[kVectors][kLanes], belows[kVectors][kLanes], sources[kVectors][kLanes];
      Vector results[kVectors][kLanes];
      for (size_t g = 0; g < kVectors; ++g) {
        for (size_t i = 0; i < kLanes; ++i) {
          const size_t r = g * kLanes + i;
          rights[g][i] = V::Load(rightsAt[r] + t0);
          belows[g][i] = V::Load(belowsAt[r] + t0);
          sources[g][i] = V::Load(sourcesAt[r] + t0);
          // The last column's right neighbour where it is not the word
          // after the row: the block holds columns t0 + 1 - r on.
          if (kTail && !rowsFollow && t0 + 1 <= w + r && w + r < t0 + 1 + kLanes) {
            rights[g][i] = V::Select(
                V::Equal32(laneNumbers[0], V::Set32(static_cast<int32_t>(w + r - t0 - 1))),
                V::Set32(static_cast<int32_t>(lastRights[r])), rights[g][i]);
          }
        }
        V::Transpose(rights[g]);
        V::Transpose(belows[g]);
        V::Transpose(sources[g]);
      }
      for (size_t j = 0; j < kLanes; ++j) {
        // Every vector's above neighbours, taken before this step replaces
        // the step before's results: its own lanes moved up by one, with the
        // row above the band or the previous vector's last lane at lane 0.
        Vector aboves[kVectors];
        // Past the row's end lane 0 is idle; its read stays in the row.
        aboves[0] = V::ShiftIn(previous[0], rowAbove[kTail && t0 + j >= w ? w - 1 : t0 + j]);
        for (size_t g = 1; g < kVectors; ++g) aboves[g] = V::ShiftIn(previous[g], previous[g - 1]);
        const size_t t = t0 + j;
        for (size_t g = 0; g < kVectors; ++g) {
          // Past step kRows every lane has started.
          const size_t started = t > g * kLanes ? t - g * kLanes : 0;
          unsigned live = kStarting ? inBand[g] & lanesUpTo(started) : inBand[g];
          if constexpr (kTail) {
            // Lane r has passed its row's last column once t - r >= w.
            live &= ~lanesUpTo(t + 1 > w + g * kLanes ? t + 1 - w - g * kLanes : 0);
          }
          previous[g] = Step<V>(aboves[g], belows[g][j], previous[g], rights[g][j], sources[g][j],
                                bounds, decisions, live, &blended);
          if (kStarting && t < kRows) {
            previous[g] = V::Select(V::Greater32(V::Set32(static_cast<int32_t>(t)), laneNumbers[g]),
                                    previous[g], columnZero[g]);
          }
          results[g][j] = previous[g];
        }
      }
      for (size_t g = 0; g < kVectors; ++g) {
        V::Transpose(results[g]);
        for (size_t i = 0; i < kLanes && g * kLanes + i < rows; ++i) {
          // Row r's columns t0 - r + k; in the first blocks only those from
          // column 1 on, k > r - t0, and past the vectors' reach only those
          // before the row's end, k < w + r - t0.
          const size_t r = g * kLanes + i;
          Vector values = results[g][i];
          if constexpr (kTail) {
            if (t0 >= w + r) continue;
            if (t0 + kLanes > w + r) {
              values = V::Select(
                  V::Greater32(V::Set32(static_cast<int32_t>(w + r - t0)), laneNumbers[0]), values,
                  V::Load(resultsAt[r] + t0));
            }
          } else if (kStarting && t0 <= r) {
            values = V::Select(V::Greater32(laneNumbers[0], V::Set32(static_cast<int32_t>(r - t0))),
                               values, V::Load(resultsAt[r] + t0));
          }
          V::Store(resultsAt[r] + t0, values);
        }
      }
    };
    for (; t0 < kRows && t0 + kLanes <= reach; t0 += kLanes) {
      block(std::integral_constant<int, kFirst>{});
    }
    for (; t0 + kLanes <= reach; t0 += kLanes) block(std::integral_constant<int, kMiddle>{});
    if (throughTheEnd) {
      for (; t0 < lastStep; t0 += kLanes) block(std::integral_constant<int, kTailPart>{});
    }
  }

  WavefrontLastTriangle(frame, p, rows, t0, decisions);
  return blended;
}

}  // namespace
}  // namespace vasquil::fast::x86
