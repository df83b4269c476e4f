// The row kernels eight pixels at a time. Built with -mavx2 and called only
// where the processor has AVX2 (row_kernels_x86.cpp).
#include "kernels_x86.h"
#include "vector_kernels.h"
#include "vectors_avx2.h"

namespace vasquil::fast::x86 {

RowKernels Avx2Kernels() {
  return KernelTable<avx2::Vectors>();
}

}  // namespace vasquil::fast::x86
