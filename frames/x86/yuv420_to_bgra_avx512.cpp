// The way into the module's rows with AVX-512BW, thirty-two lanes of 16
// bits at a time, a row's end too (with masks). The packs and unpacks work
// within each 128-bit quarter, so the results are put back in order before
// they are stored.
#include "frames/x86/avx512_intrinsics.h"
#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/yuv420_to_bgra_pixels.h"

// The first `count` lanes of a mask (none for a count below one).
uint64_t First(int count, int lanes) {
  return count <= 0       ? 0
         : count >= lanes ? ~uint64_t(0) >> (64 - lanes)
                          : (uint64_t(1) << count) - 1;
}

// Thirty-two bytes from `at` (only the masked ones read), widened to 16-bit
// lanes.
__m512i Widened(const uint8_t* at, __mmask32 mask) {
  return _mm512_cvtepu8_epi16(_mm512_castsi512_si256(_mm512_maskz_loadu_epi8(mask, at)));
}

// A picture's rows do not fit in the caches beside the engine's frames,
// and are read back only once all of them are written: whole lines of them
// are stored past the caches (no line read in first only to be written
// over), the rest as usual.
void Store(void* at, __m512i value) {
  if ((reinterpret_cast<uintptr_t>(at) & 63) == 0) {
    _mm512_stream_si512(static_cast<__m512i*>(at), value);
  } else {
    _mm512_storeu_si512(at, value);
  }
}

// Four rows filtered down at thirty-two places, as Down.
__m512i DownOf(const int16_t* const rows[4], int x, __mmask32 mask, const __m512i w[4]) {
  const auto term = [&](int i) {
    return _mm512_mulhi_epi16(_mm512_maskz_loadu_epi16(mask, rows[i] + x), w[i]);
  };
  return _mm512_add_epi16(_mm512_add_epi16(term(0), term(1)), _mm512_add_epi16(term(2), term(3)));
}

// Each row is taken a whole vector at a time, its last one with masks: the
// loads read, and the stores write, only what is within the row (and its
// padding), so that no lane is left to a scalar loop.
void Deinterleave(const uint8_t* in, int count, uint8_t* first, uint8_t* second) {
  const __m512i low = _mm512_set1_epi16(0xFF);
  // The packs take the quarters in turn, a's and b's: their even ones first.
  const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
  for (int x = 0; x < count; x += 64) {
    const int left = count - x;
    const __m512i a = _mm512_maskz_loadu_epi8(First(2 * left, 64), in + 2 * x);
    const __m512i b = _mm512_maskz_loadu_epi8(First(2 * left - 64, 64), in + 2 * x + 64);
    const __mmask64 stored = First(left, 64);
    _mm512_mask_storeu_epi8(
        first + x, stored,
        _mm512_permutexvar_epi64(
            order, _mm512_packus_epi16(_mm512_and_si512(a, low), _mm512_and_si512(b, low))));
    _mm512_mask_storeu_epi8(
        second + x, stored,
        _mm512_permutexvar_epi64(
            order, _mm512_packus_epi16(_mm512_srli_epi16(a, 8), _mm512_srli_epi16(b, 8))));
  }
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
  // Sixteen places from j on, from the samples at j and j + 8 on; the row's
  // samples and its padding end at pairs + 2.
  for (int j = 0; j < pairs; j += 16) {
    const int readable = pairs + 2 - (j + first);
    const __m512i from = _mm512_maskz_loadu_epi8(First(readable, 16), in + j + first);
    const __m512i further = _mm512_maskz_loadu_epi8(First(readable - 8, 16), in + j + 8 + first);
    const __m512i samples = _mm512_shuffle_i64x2(from, further, 0x00);
    const __m512i sum =
        _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_shuffle_epi8(samples, nearOrder), nearTaps),
                         _mm512_maddubs_epi16(_mm512_shuffle_epi8(samples, farOrder), farTaps));
    _mm512_mask_storeu_epi16(out + 2 * j, First(2 * (pairs - j), 32),
                             _mm512_sub_epi16(_mm512_add_epi16(sum, sum), centre));
  }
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
  // Thirty-two pixels from x on, of which the first `mask` are in the row.
  const auto pixels = [&](int x, __mmask32 mask, __m512i& firstSixteen, __m512i& lastSixteen) {
    const __m512i cu = DownOf(uRows, x, mask, down), cv = DownOf(vRows, x, mask, down);
    const __m512i cu2 = _mm512_add_epi16(cu, cu), cv2 = _mm512_add_epi16(cv, cv);
    const __m512i y = _mm512_add_epi16(
        _mm512_mulhi_epi16(_mm512_slli_epi16(Widened(luma + x, mask), 7), scale), bias);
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
    firstSixteen = _mm512_permutex2var_epi64(low, firstHalf, high);
    lastSixteen = _mm512_permutex2var_epi64(low, secondHalf, high);
  };
  int x = 0;
  __m512i firstSixteen, lastSixteen;
  for (; x + 32 <= width; x += 32) {
    pixels(x, ~__mmask32(0), firstSixteen, lastSixteen);
    Store(out + x, firstSixteen);
    Store(out + x + 16, lastSixteen);
  }
  if (x < width) {
    const int left = width - x;
    pixels(x, __mmask32(First(left, 32)), firstSixteen, lastSixteen);
    _mm512_mask_storeu_epi32(out + x, __mmask16(First(left, 16)), firstSixteen);
    _mm512_mask_storeu_epi32(out + x + 16, __mmask16(First(left - 16, 16)), lastSixteen);
  }
}

void FinishRows() {
  _mm_sfence();
}

}  // namespace

// Only called where the processor and system have AVX-512BW
// (yuv420_kernels_choice.cpp).
const Yuv420Kernels& Avx512Yuv420KernelsUnchecked() {
  static constexpr Yuv420Kernels kKernels = {&Deinterleave, &HorizontalTaps, &ToBgra, &FinishRows};
  return kKernels;
}

}  // namespace vasquil_frames
