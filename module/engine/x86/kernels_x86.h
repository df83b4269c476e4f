// The x86 row kernels, each pass written once over the vector traits of
// every instruction set, and the one place that decides which of them a run
// uses.
#pragma once

#include <cstdint>

#include "engine/row_kernels.h"

namespace vasquil::fast::x86 {

bool ProcessorRuns(InstructionSet set);

// Overwrites the plain entries with the SSE2 and then the AVX2 kernels, up to
// `most`, where the processor has them.
void InitRowKernels(RowKernels* kernels, InstructionSet most);

// The ends of a wavefront band of `rows` rows from row p, one position at a
// time: the columns before step kWavefrontRows (where a frame is too narrow
// for the vectors to start at step 0), and those from step t0 on, where the
// vector steps stopped.
void WavefrontFirstTriangle(const FrameBuffers& frame, uint64_t p, uint64_t rows,
                            const LevelDecisions& decisions);
void WavefrontLastTriangle(const FrameBuffers& frame, uint64_t p, uint64_t rows, uint64_t t0,
                           const LevelDecisions& decisions);

// Every kernel of one instruction set, from kernels_sse2.cpp and
// kernels_avx2.cpp. Call Avx2Kernels only where the processor runs AVX2:
// its own code is built for it.
RowKernels Sse2Kernels();
RowKernels Avx2Kernels();

}  // namespace vasquil::fast::x86
