// The 4:2:0 kernels compiled for AVX2.
#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/yuv420_kernels_body.h"
}  // namespace

// Only called where the processor has AVX2 (yuv420_kernels_choice.cpp).
const Yuv420Kernels& Avx2Yuv420KernelsUnchecked() {
  return kKernels;
}

}  // namespace vasquil_frames
