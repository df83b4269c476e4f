// The row kernels four pixels at a time, for every x86 processor.
#include "kernels_x86.h"
#include "vector_kernels.h"
#include "vectors_sse2.h"

namespace vasquil::fast::x86 {

RowKernels Sse2Kernels() {
  return KernelTable<sse2::Vectors>();
}

}  // namespace vasquil::fast::x86
