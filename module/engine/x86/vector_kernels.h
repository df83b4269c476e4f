// The row kernels of one instruction set as a table: the edge pass, centre
// pass and wavefront bodies instantiated for the vector traits V. Included
// by kernels_sse2.cpp and kernels_avx2.cpp alone, each of which builds its
// own copy for its own instruction set.
#pragma once

#include "centre_pass.h"
#include "centre_wavefront.h"
#include "edge_pass.h"

namespace vasquil::fast::x86 {
namespace {

template <typename V>
RowKernels KernelTable() {
  return {PairRun<V, true>, PairRun<V, false>, CentreRun<V>, CentreBand<V>, V::kInstructionSet};
}

}  // namespace
}  // namespace vasquil::fast::x86
