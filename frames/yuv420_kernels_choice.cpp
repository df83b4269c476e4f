// Which tables of 4:2:0 kernels, the way in and the way back, this
// processor runs: asked once, here only.
#include "frames/yuv420_from_bgra_kernels.h"
#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {

// The first table the processor runs, from the widest instruction set down.
template <typename Table>
const Table& Fastest(const Table* avx512, const Table* avx2, const Table* sse2,
                     const Table& plain) {
  return avx512 != nullptr ? *avx512 : avx2 != nullptr ? *avx2 : sse2 != nullptr ? *sse2 : plain;
}

}  // namespace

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
  static const Yuv420Kernels& chosen = Fastest(Avx512Yuv420Kernels(), Avx2Yuv420Kernels(),
                                               Sse2Yuv420Kernels(), PlainYuv420Kernels());
  return chosen;
}

const Yuv420FromBgraKernels* Sse2Yuv420FromBgraKernels() {
  return __builtin_cpu_supports("sse2") ? &Sse2Yuv420FromBgraKernelsUnchecked() : nullptr;
}

const Yuv420FromBgraKernels* Avx2Yuv420FromBgraKernels() {
  return __builtin_cpu_supports("avx2") ? &Avx2Yuv420FromBgraKernelsUnchecked() : nullptr;
}

const Yuv420FromBgraKernels* Avx512Yuv420FromBgraKernels() {
  const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni") &&
                   __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  return has ? &Avx512Yuv420FromBgraKernelsUnchecked() : nullptr;
}

const Yuv420FromBgraKernels& ChosenYuv420FromBgraKernels() {
  static const Yuv420FromBgraKernels& chosen =
      Fastest(Avx512Yuv420FromBgraKernels(), Avx2Yuv420FromBgraKernels(),
              Sse2Yuv420FromBgraKernels(), PlainYuv420FromBgraKernels());
  return chosen;
}

}  // namespace vasquil_frames
