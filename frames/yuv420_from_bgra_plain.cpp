// The reference kernels of the way back, compiled without the compiler's
// vectorizer (frames/CMakeLists.txt), and the choice of the table this
// processor runs.
#include <cstddef>

#include "frames/yuv420_from_bgra_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/yuv420_from_bgra_body.h"

int RowPair(const Yuv420RowPair& rows, int width, const FromRgbCoefficients* k, bool leftSited,
            uint32_t keptBit) {
  return RowPairSpan(rows, width, 0, k, leftSited, keptBit);
}

constexpr Yuv420FromBgraKernels kPlain = {&RowPair};

}  // namespace

const Yuv420FromBgraKernels& PlainYuv420FromBgraKernels() {
  return kPlain;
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
  static const Yuv420FromBgraKernels& chosen = []() -> const Yuv420FromBgraKernels& {
    if (const Yuv420FromBgraKernels* avx512 = Avx512Yuv420FromBgraKernels()) return *avx512;
    if (const Yuv420FromBgraKernels* avx2 = Avx2Yuv420FromBgraKernels()) return *avx2;
    if (const Yuv420FromBgraKernels* sse2 = Sse2Yuv420FromBgraKernels()) return *sse2;
    return PlainYuv420FromBgraKernels();
  }();
  return chosen;
}

}  // namespace vasquil_frames
