// Row kernels of 8-bit 4:2:0 YUV to the module's 32-bit rows (the way
// back's are yuv420_from_bgra_kernels.h's), in integer fixed point so that
// every instruction set gives the same bits: the plain kernels are the
// reference, and the SSE2, AVX2 and AVX-512BW ones (x86/yuv420_to_bgra_*.cpp) compute
// the same 16-bit lanes with their own instructions. A table of them is
// chosen once for the processor; the conversion calls through it.
#pragma once

#include <cstdint>

namespace vasquil_frames {

// The matrix and range of one frame, as the kernels' integers. YUV to RGB:
// each of R, G, B is (y - lumaOffset) * luma + chroma terms, all at 2^14
// (chroma less 128; blueFromU may pass 2^15, the others stay below it).
struct ToRgbCoefficients {
  int32_t lumaOffset, luma;
  int32_t redFromV, greenFromU, greenFromV, blueFromU;
};

// RGB to YUV, for the way back (yuv420_from_bgra_kernels.h): luma at 2^16
// with its offset and rounding in `lumaBias`; blue- and red-difference
// chroma at 2^14, offset added after filtering.
struct FromRgbCoefficients {
  int32_t lumaFromR, lumaFromG, lumaFromB, lumaBias;
  int32_t uFromR, uFromG, uFromB;
  int32_t vFromR, vFromG, vFromB;
};

struct Yuv420Kernels {
  // An interleaved row of pairs (nv12's chroma) into a row of each.
  void (*deinterleave)(const uint8_t* in, int count, uint8_t* first, uint8_t* second);
  // A chroma row at luma resolution, at 128 times the samples' scale less
  // 128's (in 16 bits), from `in` (padded by 2 samples each side): out[2j + p]
  // = 2 * (sum of weights[p][i] * in[j + offset[p] + i], i < 4) - 128 * 128
  // (plus a little that the rounding of toBgra takes back: see
  // yuv420_to_bgra_pixels.h). Weights at 64, bytes whose neighbours in
  // pairs (taps 0 and 1, 2 and 3) add up to at most 128 in size.
  void (*horizontalTaps)(const uint8_t* in, int pairs, const int16_t weights[2][4],
                         const int offset[2], int16_t* out);
  // Luma of one row and four rows of chroma from horizontalTaps, filtered
  // down by `weights` (at 64, each below 64 in size), into blue, green,
  // red, 0xFF words.
  void (*toBgra)(const uint8_t* luma, const int16_t* const u[4], const int16_t* const v[4],
                 const int16_t weights[4], int width, const ToRgbCoefficients* k, uint32_t* out);
  // After a picture's last row of toBgra, before anything reads the rows:
  // a kernel that writes them past the caches (a picture's rows are read
  // back only once the whole of it is converted) makes its stores seen.
  void (*finishRows)();
};

// The reference kernels, written for no particular instruction set.
const Yuv420Kernels& PlainYuv420Kernels();
// Those of an instruction set, or null where the processor lacks it.
const Yuv420Kernels* Sse2Yuv420Kernels();
const Yuv420Kernels* Avx2Yuv420Kernels();
const Yuv420Kernels* Avx512Yuv420Kernels();
// The x86 units' tables, for the choice alone to hand out.
const Yuv420Kernels& Sse2Yuv420KernelsUnchecked();
const Yuv420Kernels& Avx2Yuv420KernelsUnchecked();
const Yuv420Kernels& Avx512Yuv420KernelsUnchecked();
// The fastest this processor runs, chosen once.
const Yuv420Kernels& ChosenYuv420Kernels();

}  // namespace vasquil_frames
