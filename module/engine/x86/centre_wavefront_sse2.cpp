// The centre pass over sixteen rows at once along a skewed wavefront with
// SSE2, for processors without AVX2: as centre_wavefront_avx2.cpp, with the
// sixteen lanes as four vectors of four. Vector g's first lane takes its
// above neighbour from vector g - 1's last lane of the step before, so the
// four chains of dependent steps do not wait for each other within a step.
// Four steps at a time each vector's rows are read as a 4 x 4 block shifted
// by one column per row and transposed.
#include "engine/channel_rules.h"
#include "kernels_x86.h"
#include "ratio_vectors_sse2.h"

namespace vasquil::fast::x86 {
namespace {

using sse2::Load4;
using sse2::Store4;

constexpr uint64_t kLanes = 4;
constexpr uint64_t kRows = kWavefrontRows;
constexpr uint64_t kVectors = kRows / kLanes;
static_assert(kVectors * kLanes == kRows);

// rows[i] element j becomes rows[j] element i.
inline void Transpose4(__m128i rows[4]) {
  const __m128i t0 = _mm_unpacklo_epi32(rows[0], rows[1]);
  const __m128i t1 = _mm_unpackhi_epi32(rows[0], rows[1]);
  const __m128i t2 = _mm_unpacklo_epi32(rows[2], rows[3]);
  const __m128i t3 = _mm_unpackhi_epi32(rows[2], rows[3]);
  rows[0] = _mm_unpacklo_epi64(t0, t2);
  rows[1] = _mm_unpackhi_epi64(t0, t2);
  rows[2] = _mm_unpacklo_epi64(t1, t3);
  rows[3] = _mm_unpackhi_epi64(t1, t3);
}

// One step of one vector: four positions on a diagonal. The lanes whose
// fraction fell between the bounds are decided by the tables.
inline __m128i Step(__m128i above, __m128i below, __m128i left, __m128i right, __m128i sources,
                    const Bounds4& bounds, const LevelDecisions& decisions, uint64_t* blended) {
  const Ratios4 ratios = CrossRatios(above, below, left, right);
  const __m128i keeps = ratios.KeepMask(bounds);
  const unsigned keepBits = sse2::Bits(keeps);
  const unsigned blendBits = ratios.Blends(bounds);
  __m128i result = Select(keeps, sources, AverageFours(above, below, left, right));
  const unsigned undecided = ~(keepBits | blendBits) & 0xF;
  if (undecided != 0) {
    Pixel a[4], b[4], l[4], r[4], s[4], out[4];
    Store4(a, above);
    Store4(b, below);
    Store4(l, left);
    Store4(r, right);
    Store4(s, sources);
    Store4(out, result);
    for (unsigned i = 0; i < 4; ++i) {
      if (undecided & (1u << i)) out[i] = CentreStepValue(decisions, a[i], b[i], l[i], r[i], s[i]);
    }
    result = Load4(out);
  }
  *blended += static_cast<uint64_t>(__builtin_popcount(blendBits));
  return result;
}

}  // namespace

uint64_t CentreBandSse2(const FrameBuffers& frame, uint64_t p, const LevelDecisions& decisions) {
  const uint64_t w = frame.width;
  Pixel* const band = frame.working + p * w;
  const Pixel* const sourceBand = frame.source + p * w;
  const auto row = [&](uint64_t i) { return band + i * w; };
  const auto sourceRow = [&](uint64_t i) { return sourceBand + i * w; };
  uint64_t blended = 0;

  WavefrontFirstTriangle(frame, p, decisions);

  // Whole blocks of four steps t0 .. t0 + 3, every lane inside the row.
  uint64_t t0 = kRows;
  if (t0 + kLanes <= w) {
    const Bounds4 bounds = Broadcast(decisions.bounds);
    // The results of step t0 - 1: row i at column kRows - 1 - i, the last
    // row's being the edge pass's value in column 0.
    __m128i previous[kVectors];
    for (uint64_t g = 0; g < kVectors; ++g) {
      Pixel lanes[kLanes];
      for (uint64_t i = 0; i < kLanes; ++i) {
        const uint64_t r = g * kLanes + i;
        lanes[i] = row(r)[kRows - 1 - r];
      }
      previous[g] = Load4(lanes);
    }
    const Pixel* const rowAbove = band - w;
    for (; t0 + kLanes <= w; t0 += kLanes) {
      __m128i rights[kVectors][kLanes], belows[kVectors][kLanes], sources[kVectors][kLanes];
      __m128i results[kVectors][kLanes];
      for (uint64_t g = 0; g < kVectors; ++g) {
        for (uint64_t i = 0; i < kLanes; ++i) {
          const uint64_t r = g * kLanes + i;
          rights[g][i] = Load4(row(r) + t0 + 1 - r);
          belows[g][i] = Load4(row(r + 1) + t0 - r);
          sources[g][i] = Load4(sourceRow(r) + t0 - r);
        }
        Transpose4(rights[g]);
        Transpose4(belows[g]);
        Transpose4(sources[g]);
      }
      for (uint64_t j = 0; j < kLanes; ++j) {
        // Every vector's above neighbours, taken before this step replaces
        // the step before's results: its own lanes moved up by one, with the
        // row above the band or the previous vector's last lane at lane 0.
        __m128i aboves[kVectors];
        aboves[0] = _mm_or_si128(_mm_slli_si128(previous[0], 4),
                                 _mm_cvtsi32_si128(static_cast<int>(rowAbove[t0 + j])));
        for (uint64_t g = 1; g < kVectors; ++g) {
          aboves[g] = _mm_or_si128(_mm_slli_si128(previous[g], 4),
                                   _mm_srli_si128(previous[g - 1], 4 * (kLanes - 1)));
        }
        for (uint64_t g = 0; g < kVectors; ++g) {
          previous[g] = Step(aboves[g], belows[g][j], previous[g], rights[g][j], sources[g][j],
                             bounds, decisions, &blended);
          results[g][j] = previous[g];
        }
      }
      for (uint64_t g = 0; g < kVectors; ++g) {
        Transpose4(results[g]);
        for (uint64_t i = 0; i < kLanes; ++i) {
          const uint64_t r = g * kLanes + i;
          Store4(row(r) + t0 - r, results[g][i]);
        }
      }
    }
  }

  WavefrontLastTriangle(frame, p, t0, decisions);
  return blended;
}

}  // namespace vasquil::fast::x86
