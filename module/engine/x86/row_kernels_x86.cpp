#include "kernels_x86.h"

namespace vasquil::fast::x86 {

bool ProcessorRuns(InstructionSet set) {
  switch (set) {
    case InstructionSet::kPlain:
    case InstructionSet::kSse2:
      // The baseline of every x86 build (-msse2 on 32-bit targets).
      return true;
    case InstructionSet::kAvx2:
      // Also asks whether the system saves the wide registers.
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") != 0;
  }
  return false;
}

void InitRowKernels(RowKernels* kernels, InstructionSet most) {
  if (most >= InstructionSet::kSse2 && ProcessorRuns(InstructionSet::kSse2)) {
    *kernels = Sse2Kernels();
  }
  if (most >= InstructionSet::kAvx2 && ProcessorRuns(InstructionSet::kAvx2)) {
    *kernels = Avx2Kernels();
  }
}

}  // namespace vasquil::fast::x86
