// The reference kernels of the way in: yuv420_to_bgra_pixels.h's samples
// and pixels in plain loops, compiled without the compiler's vectorizer
// (frames/CMakeLists.txt), for the tests to hold the others to.
#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/yuv420_to_bgra_pixels.h"

void Deinterleave(const uint8_t* in, int count, uint8_t* first, uint8_t* second) {
  DeinterleavePairs(in, 0, count, first, second);
}

void HorizontalTaps(const uint8_t* in, int pairs, const int16_t weights[2][4], const int offset[2],
                    int16_t* out) {
  AcrossPairs(in, weights, offset, 0, pairs, out);
}

void ToBgra(const uint8_t* luma, const int16_t* const u[4], const int16_t* const v[4],
            const int16_t weights[4], int width, const ToRgbCoefficients* k, uint32_t* out) {
  ToBgraPixels(luma, u, v, LanesOf(weights, k), 0, width, out);
}

// Its rows are stored as any others.
void FinishRows() {}

}  // namespace

const Yuv420Kernels& PlainYuv420Kernels() {
  static constexpr Yuv420Kernels kKernels = {&Deinterleave, &HorizontalTaps, &ToBgra, &FinishRows};
  return kKernels;
}

}  // namespace vasquil_frames
