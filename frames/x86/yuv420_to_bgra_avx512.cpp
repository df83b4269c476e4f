// The way into the module's rows with AVX-512BW, thirty-two lanes of 16
// bits at a time; each row's remainder as the plain kernels compute it. The
// packs and unpacks work within each 128-bit quarter, so the results are
// put back in order before they are stored.
#include <immintrin.h>

#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/yuv420_to_bgra_pixels.h"

// Thirty-two bytes from `at`, widened to 16-bit lanes.
__m512i Widened(const uint8_t* at) {
  return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
}

__m512i Load(const int16_t* at) {
  return _mm512_loadu_si512(at);
}

void Store(void* at, __m512i value) {
  _mm512_storeu_si512(at, value);
}

// Four rows filtered down at thirty-two places, as Down.
__m512i DownOf(const int16_t* const rows[4], int x, const __m512i w[4]) {
  return _mm512_add_epi16(_mm512_add_epi16(_mm512_mulhi_epi16(Load(rows[0] + x), w[0]),
                                           _mm512_mulhi_epi16(Load(rows[1] + x), w[1])),
                          _mm512_add_epi16(_mm512_mulhi_epi16(Load(rows[2] + x), w[2]),
                                           _mm512_mulhi_epi16(Load(rows[3] + x), w[3])));
}

// The unmasked forms of some intrinsics start from an undefined register,
// which GCC warns of; all lanes of the masked ones are the same.
constexpr __mmask8 kAll = 0xFF;

void Deinterleave(const uint8_t* in, int count, uint8_t* first, uint8_t* second) {
  const __m512i low = _mm512_set1_epi16(0xFF);
  // The packs take the quarters in turn, a's and b's: their even ones first.
  const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
  int x = 0;
  for (; x + 64 <= count; x += 64) {
    const __m512i a = _mm512_loadu_si512(in + 2 * x);
    const __m512i b = _mm512_loadu_si512(in + 2 * x + 64);
    Store(first + x, _mm512_maskz_permutexvar_epi64(
                         kAll, order,
                         _mm512_packus_epi16(_mm512_and_si512(a, low), _mm512_and_si512(b, low))));
    Store(second + x,
          _mm512_maskz_permutexvar_epi64(
              kAll, order, _mm512_packus_epi16(_mm512_srli_epi16(a, 8), _mm512_srli_epi16(b, 8))));
  }
  DeinterleavePairs(in, x, count, first, second);
}

// Across with byte products summed in pairs (vpmaddubsw), as the AVX2
// kernel: each 128-bit quarter takes four places of both phases, the first
// two quarters from sixteen samples on and the last two from eight further.
void HorizontalTaps(const uint8_t* in, int pairs, const int16_t weights[2][4], const int offset[2],
                    int16_t* out) {
  const int first = offset[0] < offset[1] ? offset[0] : offset[1];
  // Each place's four bytes: its even phase's two taps, then its odd's.
  const auto bytes = [](int a, int b, int c, int d) {
    return _mm512_set1_epi32(int32_t(uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 |
                                     uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24));
  };
  const int even = offset[0] - first, odd = offset[1] - first;
  // Place p of quarter q starts at sample 4 (q % 2) + p of its sixteen.
  const __m512i places = _mm512_set4_epi32(0x07070707, 0x06060606, 0x05050505, 0x04040404);
  const __m512i quarterPlaces =
      _mm512_mask_sub_epi8(places, 0x0000FFFF0000FFFFull, places, _mm512_set1_epi8(4));
  const __m512i nearOrder = _mm512_add_epi8(quarterPlaces, bytes(even, even + 1, odd, odd + 1));
  const __m512i farOrder = _mm512_add_epi8(nearOrder, _mm512_set1_epi8(2));
  const __m512i nearTaps = bytes(weights[0][0], weights[0][1], weights[1][0], weights[1][1]);
  const __m512i farTaps = bytes(weights[0][2], weights[0][3], weights[1][2], weights[1][3]);
  const __m512i centre = _mm512_set1_epi16(int16_t(kAcrossCentre));
  int j = 0;
  // Sixteen samples from places j and j + 8 on, within the row and its padding.
  for (; j + 24 <= pairs; j += 16) {
    const __m512i samples = _mm512_mask_broadcast_i32x4(
        _mm512_maskz_broadcast_i32x4(
            0x00FF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j + first))),
        0xFF00, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j + 8 + first)));
    const __m512i sum =
        _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_shuffle_epi8(samples, nearOrder), nearTaps),
                         _mm512_maddubs_epi16(_mm512_shuffle_epi8(samples, farOrder), farTaps));
    Store(out + 2 * j, _mm512_sub_epi16(_mm512_add_epi16(sum, sum), centre));
  }
  AcrossPairs(in, weights, offset, j, pairs, out);
}

void ToBgra(const uint8_t* luma, const int16_t* const u[4], const int16_t* const v[4],
            const int16_t weights[4], int width, const ToRgbCoefficients* k, uint32_t* out) {
  const ToBgraLanes c = LanesOf(weights, k);
  __m512i down[4];
  for (int i = 0; i < 4; ++i) down[i] = _mm512_set1_epi16(c.down[i]);
  const __m512i scale = _mm512_set1_epi16(c.luma), bias = _mm512_set1_epi16(c.lumaBias);
  const __m512i red = _mm512_set1_epi16(c.red), greenU = _mm512_set1_epi16(c.greenU),
                greenV = _mm512_set1_epi16(c.greenV), blueU = _mm512_set1_epi16(c.blueU);
  const __m512i opaque = _mm512_set1_epi16(0xFF);
  // Pixels 8q to 8q + 3 are in quarter q of the low unpack, 8q + 4 to
  // 8q + 7 in that of the high one: their quarters in turn.
  const __m512i firstHalf = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
  const __m512i secondHalf = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  // The rows' addresses held here: the stores, of a type that may alias
  // anything, would otherwise have them loaded again for every vector.
  const int16_t* const uRows[4] = {u[0], u[1], u[2], u[3]};
  const int16_t* const vRows[4] = {v[0], v[1], v[2], v[3]};
  int x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m512i cu = DownOf(uRows, x, down), cv = DownOf(vRows, x, down);
    const __m512i cu2 = _mm512_add_epi16(cu, cu), cv2 = _mm512_add_epi16(cv, cv);
    const __m512i y =
        _mm512_add_epi16(_mm512_mulhi_epi16(_mm512_slli_epi16(Widened(luma + x), 7), scale), bias);
    const __m512i r = _mm512_srai_epi16(_mm512_add_epi16(y, _mm512_mulhi_epi16(cv2, red)), 5);
    const __m512i g =
        _mm512_srai_epi16(_mm512_add_epi16(_mm512_add_epi16(y, _mm512_mulhi_epi16(cu2, greenU)),
                                           _mm512_mulhi_epi16(cv2, greenV)),
                          5);
    const __m512i b = _mm512_srai_epi16(
        _mm512_add_epi16(_mm512_add_epi16(y, cu), _mm512_mulhi_epi16(cu2, blueU)), 5);
    const __m512i blueRed = _mm512_packus_epi16(b, r);
    const __m512i greenOpaque = _mm512_packus_epi16(g, opaque);
    const __m512i blueGreen = _mm512_unpacklo_epi8(blueRed, greenOpaque);
    const __m512i redOpaque = _mm512_unpackhi_epi8(blueRed, greenOpaque);
    const __m512i low = _mm512_unpacklo_epi16(blueGreen, redOpaque);
    const __m512i high = _mm512_unpackhi_epi16(blueGreen, redOpaque);
    Store(out + x, _mm512_permutex2var_epi64(low, firstHalf, high));
    Store(out + x + 16, _mm512_permutex2var_epi64(low, secondHalf, high));
  }
  ToBgraPixels(luma, u, v, c, x, width, out);
}

}  // namespace

// Only called where the processor and system have AVX-512BW
// (yuv420_kernels_choice.cpp).
const Yuv420Kernels& Avx512Yuv420KernelsUnchecked() {
  static constexpr Yuv420Kernels kKernels = {&Deinterleave, &HorizontalTaps, &ToBgra};
  return kKernels;
}

}  // namespace vasquil_frames
