// The way into the module's rows with AVX2, sixteen lanes of 16 bits at a
// time; each row's remainder as the plain kernels compute it. AVX2 packs
// and interleaves within each 128-bit half, so the results are put back in
// order before they are stored.
#include <immintrin.h>

#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/yuv420_to_bgra_pixels.h"

// Sixteen bytes from `at`, widened to 16-bit lanes.
__m256i Widened(const uint8_t* at) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

__m256i Load(const int16_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

void Store(void* at, __m256i value) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

// `low` and `high` as the in-half unpacks leave them (the first and third
// quarters of the result in `low`, the second and fourth in `high`),
// stored in order.
void StoreUnpacked(void* at, __m256i low, __m256i high) {
  Store(at, _mm256_permute2x128_si256(low, high, 0x20));
  Store(static_cast<uint8_t*>(at) + 32, _mm256_permute2x128_si256(low, high, 0x31));
}

// Four rows filtered down at sixteen places, as Down.
__m256i DownOf(const int16_t* const rows[4], int x, const __m256i w[4]) {
  return _mm256_add_epi16(_mm256_add_epi16(_mm256_mulhi_epi16(Load(rows[0] + x), w[0]),
                                           _mm256_mulhi_epi16(Load(rows[1] + x), w[1])),
                          _mm256_add_epi16(_mm256_mulhi_epi16(Load(rows[2] + x), w[2]),
                                           _mm256_mulhi_epi16(Load(rows[3] + x), w[3])));
}

void Deinterleave(const uint8_t* in, int count, uint8_t* first, uint8_t* second) {
  const __m256i low = _mm256_set1_epi16(0xFF);
  int x = 0;
  for (; x + 32 <= count; x += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * x + 32));
    // The packs take the halves in turn: a's first, b's first, a's second, b's second.
    Store(first + x,
          _mm256_permute4x64_epi64(
              _mm256_packus_epi16(_mm256_and_si256(a, low), _mm256_and_si256(b, low)), 0xD8));
    Store(second + x,
          _mm256_permute4x64_epi64(
              _mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8)), 0xD8));
  }
  DeinterleavePairs(in, x, count, first, second);
}

// Across with byte products summed in pairs (pmaddubsw): each 128-bit half
// takes four places of both phases from the same sixteen samples, the bytes
// of each place's first two taps in one shuffle and of its last two in
// another. The filters' weights are bytes, and no pair's sum reaches 2^15.
void HorizontalTaps(const uint8_t* in, int pairs, const int16_t weights[2][4], const int offset[2],
                    int16_t* out) {
  const int first = offset[0] < offset[1] ? offset[0] : offset[1];
  // Each place's four bytes: its even phase's two taps, then its odd's.
  const auto bytes = [](int a, int b, int c, int d) {
    return _mm256_set1_epi32(int32_t(uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 |
                                     uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24));
  };
  const int even = offset[0] - first, odd = offset[1] - first;
  // Place p of half h starts at sample 4h + p.
  const __m256i places = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4,
                                          4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  const __m256i nearOrder = _mm256_add_epi8(places, bytes(even, even + 1, odd, odd + 1));
  const __m256i farOrder = _mm256_add_epi8(nearOrder, _mm256_set1_epi8(2));
  const __m256i nearTaps = bytes(weights[0][0], weights[0][1], weights[1][0], weights[1][1]);
  const __m256i farTaps = bytes(weights[0][2], weights[0][3], weights[1][2], weights[1][3]);
  const __m256i centre = _mm256_set1_epi16(int16_t(kAcrossCentre));
  int j = 0;
  // Sixteen samples from place j on, within the row and its padding.
  for (; j + 16 <= pairs; j += 8) {
    const __m256i samples = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j + first)));
    const __m256i sum =
        _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(samples, nearOrder), nearTaps),
                         _mm256_maddubs_epi16(_mm256_shuffle_epi8(samples, farOrder), farTaps));
    Store(out + 2 * j, _mm256_sub_epi16(_mm256_add_epi16(sum, sum), centre));
  }
  AcrossPairs(in, weights, offset, j, pairs, out);
}

void ToBgra(const uint8_t* luma, const int16_t* const u[4], const int16_t* const v[4],
            const int16_t weights[4], int width, const ToRgbCoefficients* k, uint32_t* out) {
  const ToBgraLanes c = LanesOf(weights, k);
  __m256i down[4];
  for (int i = 0; i < 4; ++i) down[i] = _mm256_set1_epi16(c.down[i]);
  const __m256i scale = _mm256_set1_epi16(c.luma), bias = _mm256_set1_epi16(c.lumaBias);
  const __m256i red = _mm256_set1_epi16(c.red), greenU = _mm256_set1_epi16(c.greenU),
                greenV = _mm256_set1_epi16(c.greenV), blueU = _mm256_set1_epi16(c.blueU);
  const __m256i opaque = _mm256_set1_epi16(0xFF);
  // The rows' addresses held here: the stores, of a type that may alias
  // anything, would otherwise have them loaded again for every vector.
  const int16_t* const uRows[4] = {u[0], u[1], u[2], u[3]};
  const int16_t* const vRows[4] = {v[0], v[1], v[2], v[3]};
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i cu = DownOf(uRows, x, down), cv = DownOf(vRows, x, down);
    const __m256i cu2 = _mm256_add_epi16(cu, cu), cv2 = _mm256_add_epi16(cv, cv);
    const __m256i y =
        _mm256_add_epi16(_mm256_mulhi_epi16(_mm256_slli_epi16(Widened(luma + x), 7), scale), bias);
    const __m256i r = _mm256_srai_epi16(_mm256_add_epi16(y, _mm256_mulhi_epi16(cv2, red)), 5);
    const __m256i g =
        _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(y, _mm256_mulhi_epi16(cu2, greenU)),
                                           _mm256_mulhi_epi16(cv2, greenV)),
                          5);
    const __m256i b = _mm256_srai_epi16(
        _mm256_add_epi16(_mm256_add_epi16(y, cu), _mm256_mulhi_epi16(cu2, blueU)), 5);
    const __m256i blueRed = _mm256_packus_epi16(b, r);
    const __m256i greenOpaque = _mm256_packus_epi16(g, opaque);
    const __m256i blueGreen = _mm256_unpacklo_epi8(blueRed, greenOpaque);
    const __m256i redOpaque = _mm256_unpackhi_epi8(blueRed, greenOpaque);
    StoreUnpacked(out + x, _mm256_unpacklo_epi16(blueGreen, redOpaque),
                  _mm256_unpackhi_epi16(blueGreen, redOpaque));
  }
  ToBgraPixels(luma, u, v, c, x, width, out);
}

// Its rows are stored as any others.
void FinishRows() {}

}  // namespace

// Only called where the processor has AVX2 (yuv420_kernels_choice.cpp).
const Yuv420Kernels& Avx2Yuv420KernelsUnchecked() {
  static constexpr Yuv420Kernels kKernels = {&Deinterleave, &HorizontalTaps, &ToBgra, &FinishRows};
  return kKernels;
}

}  // namespace vasquil_frames
