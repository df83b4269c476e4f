// The centre pass over sixteen rows at once along a skewed wavefront, at a
// cost that does not depend on how many positions blend. Built for AVX2
// alone (see edge_pass_avx2.cpp).
//
// Position (r, c) reads its final neighbours above and to the left and the
// edge pass's values below and to the right. So on step t lane i can take
// row p + i at column t - i: its left neighbour is its own result of step
// t - 1 and its above neighbour lane i - 1's (lane 0 reads row p - 1, which
// is final). The sixteen lanes are two vectors of eight: the second's first
// lane takes its above neighbour from the first vector's last lane of the
// step before, so within a step the two vectors do not wait for each other,
// and the processor works on both chains of dependent steps at once. Eight
// steps at a time each vector's rows are read as an 8 x 8 block shifted by
// one column per row and transposed, so that each vector holds one step's
// diagonal; the results are transposed back and stored the same way. The
// triangles at either end of the band, where some lanes would lie outside
// columns 1 to width - 1, are done one position at a time, in an order that
// also sees every neighbour final.
#include "kernels_x86.h"
#include "ratio_vectors_avx2.h"

namespace vasquil::fast::x86 {
namespace {

using namespace avx2;

// rows[i] element j becomes rows[j] element i.
inline void Transpose8(__m256i rows[8]) {
  const __m256i t0 = _mm256_unpacklo_epi32(rows[0], rows[1]);
  const __m256i t1 = _mm256_unpackhi_epi32(rows[0], rows[1]);
  const __m256i t2 = _mm256_unpacklo_epi32(rows[2], rows[3]);
  const __m256i t3 = _mm256_unpackhi_epi32(rows[2], rows[3]);
  const __m256i t4 = _mm256_unpacklo_epi32(rows[4], rows[5]);
  const __m256i t5 = _mm256_unpackhi_epi32(rows[4], rows[5]);
  const __m256i t6 = _mm256_unpacklo_epi32(rows[6], rows[7]);
  const __m256i t7 = _mm256_unpackhi_epi32(rows[6], rows[7]);
  const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
  const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
  const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
  const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
  const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
  const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
  const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
  const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
  rows[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
  rows[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
  rows[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
  rows[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
  rows[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
  rows[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
  rows[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
  rows[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// Lanes whose fraction fell between the bounds, decided by the tables.
__m256i DecideUndecided(__m256i result, unsigned undecided, __m256i above, __m256i below,
                        __m256i left, __m256i right, __m256i sources,
                        const LevelDecisions& decisions) {
  alignas(32) Pixel a[8], b[8], l[8], r[8], s[8], out[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(a), above);
  _mm256_store_si256(reinterpret_cast<__m256i*>(b), below);
  _mm256_store_si256(reinterpret_cast<__m256i*>(l), left);
  _mm256_store_si256(reinterpret_cast<__m256i*>(r), right);
  _mm256_store_si256(reinterpret_cast<__m256i*>(s), sources);
  _mm256_store_si256(reinterpret_cast<__m256i*>(out), result);
  for (unsigned i = 0; i < 8; ++i) {
    if (undecided & (1u << i)) out[i] = CentreStepValue(decisions, a[i], b[i], l[i], r[i], s[i]);
  }
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(out));
}

// One step of one vector: eight positions on a diagonal.
__attribute__((always_inline)) inline __m256i Step(__m256i above, __m256i below, __m256i left,
                                                   __m256i right, __m256i sources,
                                                   const Bounds8& bounds,
                                                   const LevelDecisions& decisions,
                                                   uint64_t* blended) {
  const Ratios8 ratios = CrossRatios(above, below, left, right);
  const __m256i keeps = ratios.KeepMask(bounds);
  const unsigned keepBits = Bits(keeps);
  const unsigned blendBits = ratios.Blends(bounds);
  __m256i result = _mm256_blendv_epi8(AverageFours(above, below, left, right), sources, keeps);
  const unsigned undecided = ~(keepBits | blendBits) & 0xFF;
  if (undecided != 0) {
    result = DecideUndecided(result, undecided, above, below, left, right, sources, decisions);
  }
  *blended += static_cast<uint64_t>(__builtin_popcount(blendBits));
  return result;
}

}  // namespace

uint64_t CentreBandAvx2(const FrameBuffers& frame, uint64_t p, const LevelDecisions& decisions) {
  constexpr uint64_t kLanes = 8;
  constexpr uint64_t kRows = kWavefrontRows;
  constexpr uint64_t kVectors = kRows / kLanes;
  static_assert(kVectors == 2 && kVectors * kLanes == kRows);
  const uint64_t w = frame.width;
  Pixel* const band = frame.working + p * w;
  const Pixel* const sourceBand = frame.source + p * w;
  const auto row = [&](uint64_t i) { return band + i * w; };
  const auto sourceRow = [&](uint64_t i) { return sourceBand + i * w; };
  uint64_t blended = 0;

  WavefrontFirstTriangle(frame, p, decisions);

  // Whole blocks of eight steps t0 .. t0 + 7, every lane inside the row.
  uint64_t t0 = kRows;
  if (t0 + kLanes <= w) {
    const Bounds8 bounds = Broadcast(decisions.bounds);
    // The results of step t0 - 1: row i at column kRows - 1 - i, the last
    // row's being the edge pass's value in column 0.
    __m256i previous[kVectors];
    for (uint64_t g = 0; g < kVectors; ++g) {
      Pixel lanes[kLanes];
      for (uint64_t i = 0; i < kLanes; ++i) {
        const uint64_t r = g * kLanes + i;
        lanes[i] = row(r)[kRows - 1 - r];
      }
      previous[g] = Load8(lanes);
    }
    const Pixel* const rowAbove = band - w;
    const __m256i lastLane = _mm256_set1_epi32(kLanes - 1);
    for (; t0 + kLanes <= w; t0 += kLanes) {
      __m256i rights[kVectors][kLanes], belows[kVectors][kLanes], sources[kVectors][kLanes];
      __m256i results[kVectors][kLanes];
      for (uint64_t g = 0; g < kVectors; ++g) {
        for (uint64_t i = 0; i < kLanes; ++i) {
          const uint64_t r = g * kLanes + i;
          rights[g][i] = Load8(row(r) + t0 + 1 - r);
          belows[g][i] = Load8(row(r + 1) + t0 - r);
          sources[g][i] = Load8(sourceRow(r) + t0 - r);
        }
        Transpose8(rights[g]);
        Transpose8(belows[g]);
        Transpose8(sources[g]);
      }
      const __m256i firstAboves = Load8(rowAbove + t0);
      for (uint64_t j = 0; j < kLanes; ++j) {
        // The second vector's first above neighbour is the first vector's
        // last lane of the step before, taken before this step replaces it.
        const __m256i above0 = ShiftInLeft(
            previous[0],
            _mm256_permutevar8x32_epi32(firstAboves, _mm256_set1_epi32(static_cast<int>(j))));
        const __m256i above1 =
            ShiftInLeft(previous[1], _mm256_permutevar8x32_epi32(previous[0], lastLane));
        previous[0] = Step(above0, belows[0][j], previous[0], rights[0][j], sources[0][j], bounds,
                           decisions, &blended);
        previous[1] = Step(above1, belows[1][j], previous[1], rights[1][j], sources[1][j], bounds,
                           decisions, &blended);
        results[0][j] = previous[0];
        results[1][j] = previous[1];
      }
      for (uint64_t g = 0; g < kVectors; ++g) {
        Transpose8(results[g]);
        for (uint64_t i = 0; i < kLanes; ++i) {
          const uint64_t r = g * kLanes + i;
          Store8(row(r) + t0 - r, results[g][i]);
        }
      }
    }
  }

  WavefrontLastTriangle(frame, p, t0, decisions);
  return blended;
}

}  // namespace vasquil::fast::x86
