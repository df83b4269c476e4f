// Which table of 4:2:0 kernels this processor runs: asked once, here only.
#include "frames/yuv420_kernels.h"

namespace vasquil_frames {

const Yuv420Kernels* Sse2Yuv420Kernels() {
  return __builtin_cpu_supports("sse2") ? &Sse2Yuv420KernelsUnchecked() : nullptr;
}

const Yuv420Kernels* Avx2Yuv420Kernels() {
  return __builtin_cpu_supports("avx2") ? &Avx2Yuv420KernelsUnchecked() : nullptr;
}

// The compiler's check asks the processor and whether the system saves the
// 512-bit registers.
const Yuv420Kernels* Avx512Yuv420Kernels() {
  return __builtin_cpu_supports("avx512bw") ? &Avx512Yuv420KernelsUnchecked() : nullptr;
}

const Yuv420Kernels& ChosenYuv420Kernels() {
  static const Yuv420Kernels& chosen = []() -> const Yuv420Kernels& {
    if (const Yuv420Kernels* avx512 = Avx512Yuv420Kernels()) return *avx512;
    if (const Yuv420Kernels* avx2 = Avx2Yuv420Kernels()) return *avx2;
    if (const Yuv420Kernels* sse2 = Sse2Yuv420Kernels()) return *sse2;
    return PlainYuv420Kernels();
  }();
  return chosen;
}

}  // namespace vasquil_frames
