// The last level's sweep with a given table of row kernels and order of the
// centre pass: what CleanFrame runs, open to the tests, the benchmarks and
// the fuzzer, which hold every choice to the plain engine.
#pragma once

#include "frame_buffers.h"
#include "row_kernels.h"

namespace vasquil::fast {

// How the centre pass walks the frame. Every order gives the same bits.
enum class CentreOrder {
  kAdaptive,   // per band of rows, whichever suited the band before
  kRows,       // row by row, speculating on keeps
  kWavefront,  // kWavefrontRows rows at once where the kernels can, else rows
};

// The edge pass and then the centre pass at e = 1 with threshold f, in one
// sweep down the frame: each centre row right after the edge row below it.
void CleanLastLevel(const FrameBuffers& frame, float f, const RowKernels& kernels,
                    CentreOrder order = CentreOrder::kAdaptive, FinishedRows finished = {});

}  // namespace vasquil::fast
