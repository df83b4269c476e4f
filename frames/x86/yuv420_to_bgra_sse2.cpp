// The way into the module's rows with SSE2 (every x86-64 processor has it),
// eight lanes of 16 bits at a time; each row's remainder as the plain
// kernels compute it.
#include <emmintrin.h>

#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/yuv420_to_bgra_pixels.h"

// Eight bytes from `at`, widened to 16-bit lanes.
__m128i Widened(const uint8_t* at) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)),
                           _mm_setzero_si128());
}

__m128i Load(const int16_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

void Store(void* at, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
}

// Four taps across at eight consecutive places, as AcrossTaps.
__m128i Across(const uint8_t* in, const __m128i w[4], __m128i centre) {
  const __m128i sum = _mm_add_epi16(
      _mm_add_epi16(_mm_mullo_epi16(Widened(in), w[0]), _mm_mullo_epi16(Widened(in + 1), w[1])),
      _mm_add_epi16(_mm_mullo_epi16(Widened(in + 2), w[2]),
                    _mm_mullo_epi16(Widened(in + 3), w[3])));
  return _mm_sub_epi16(_mm_add_epi16(sum, sum), centre);
}

// Four rows filtered down at eight places, as Down.
__m128i DownOf(const int16_t* const rows[4], int x, const __m128i w[4]) {
  return _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epi16(Load(rows[0] + x), w[0]),
                                     _mm_mulhi_epi16(Load(rows[1] + x), w[1])),
                       _mm_add_epi16(_mm_mulhi_epi16(Load(rows[2] + x), w[2]),
                                     _mm_mulhi_epi16(Load(rows[3] + x), w[3])));
}

void Deinterleave(const uint8_t* in, int count, uint8_t* first, uint8_t* second) {
  const __m128i low = _mm_set1_epi16(0xFF);
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * x + 16));
    Store(first + x, _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
    Store(second + x, _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
  }
  DeinterleavePairs(in, x, count, first, second);
}

void HorizontalTaps(const uint8_t* in, int pairs, const int16_t weights[2][4], const int offset[2],
                    int16_t* out) {
  __m128i even[4], odd[4];
  for (int i = 0; i < 4; ++i) {
    even[i] = _mm_set1_epi16(weights[0][i]);
    odd[i] = _mm_set1_epi16(weights[1][i]);
  }
  const __m128i centre = _mm_set1_epi16(int16_t(kAcrossCentre));
  int j = 0;
  for (; j + 8 <= pairs; j += 8) {
    const __m128i e = Across(in + j + offset[0], even, centre);
    const __m128i o = Across(in + j + offset[1], odd, centre);
    Store(out + 2 * j, _mm_unpacklo_epi16(e, o));
    Store(out + 2 * j + 8, _mm_unpackhi_epi16(e, o));
  }
  AcrossPairs(in, weights, offset, j, pairs, out);
}

void ToBgra(const uint8_t* luma, const int16_t* const u[4], const int16_t* const v[4],
            const int16_t weights[4], int width, const ToRgbCoefficients* k, uint32_t* out) {
  const ToBgraLanes c = LanesOf(weights, k);
  __m128i down[4];
  for (int i = 0; i < 4; ++i) down[i] = _mm_set1_epi16(c.down[i]);
  const __m128i scale = _mm_set1_epi16(c.luma), bias = _mm_set1_epi16(c.lumaBias);
  const __m128i red = _mm_set1_epi16(c.red), greenU = _mm_set1_epi16(c.greenU),
                greenV = _mm_set1_epi16(c.greenV), blueU = _mm_set1_epi16(c.blueU);
  const __m128i opaque = _mm_set1_epi16(0xFF);
  // The rows' addresses held here: the stores, of a type that may alias
  // anything, would otherwise have them loaded again for every vector.
  const int16_t* const uRows[4] = {u[0], u[1], u[2], u[3]};
  const int16_t* const vRows[4] = {v[0], v[1], v[2], v[3]};
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m128i cu = DownOf(uRows, x, down), cv = DownOf(vRows, x, down);
    const __m128i cu2 = _mm_add_epi16(cu, cu), cv2 = _mm_add_epi16(cv, cv);
    const __m128i y =
        _mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(Widened(luma + x), 7), scale), bias);
    const __m128i r = _mm_srai_epi16(_mm_add_epi16(y, _mm_mulhi_epi16(cv2, red)), 5);
    const __m128i g = _mm_srai_epi16(
        _mm_add_epi16(_mm_add_epi16(y, _mm_mulhi_epi16(cu2, greenU)), _mm_mulhi_epi16(cv2, greenV)),
        5);
    const __m128i b =
        _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(y, cu), _mm_mulhi_epi16(cu2, blueU)), 5);
    const __m128i blueRed = _mm_packus_epi16(b, r), greenOpaque = _mm_packus_epi16(g, opaque);
    const __m128i blueGreen = _mm_unpacklo_epi8(blueRed, greenOpaque);
    const __m128i redOpaque = _mm_unpackhi_epi8(blueRed, greenOpaque);
    Store(out + x, _mm_unpacklo_epi16(blueGreen, redOpaque));
    Store(out + x + 4, _mm_unpackhi_epi16(blueGreen, redOpaque));
  }
  ToBgraPixels(luma, u, v, c, x, width, out);
}

// Its rows are stored as any others.
void FinishRows() {}

}  // namespace

// Only called where the processor has SSE2 (yuv420_kernels_choice.cpp).
const Yuv420Kernels& Sse2Yuv420KernelsUnchecked() {
  static constexpr Yuv420Kernels kKernels = {&Deinterleave, &HorizontalTaps, &ToBgra, &FinishRows};
  return kKernels;
}

}  // namespace vasquil_frames
