// The 4:2:0 kernels compiled for SSE2, which every x86-64 processor has.
#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/yuv420_kernels_body.h"
}  // namespace

// Only called where the processor has SSE2 (yuv420_kernels_choice.cpp).
const Yuv420Kernels& Sse2Yuv420KernelsUnchecked() {
  return kKernels;
}

}  // namespace vasquil_frames
