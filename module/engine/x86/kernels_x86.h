// The x86 row kernels, one file per pass and instruction set, and the one
// place that decides which of them a run uses.
#pragma once

#include <cstdint>

#include "engine/row_kernels.h"

namespace vasquil::fast::x86 {

bool ProcessorRuns(InstructionSet set);

// Overwrites the plain entries with the SSE2 and then the AVX2 kernels, up to
// `most`, where the processor has them.
void InitRowKernels(RowKernels* kernels, InstructionSet most);

// The ends of a wavefront band of kWavefrontRows rows from row p, one
// position at a time: the columns before the first whole step, and those from
// step t0 on, where the vector steps stopped.
void WavefrontFirstTriangle(const FrameBuffers& frame, uint64_t p, const LevelDecisions& decisions);
void WavefrontLastTriangle(const FrameBuffers& frame, uint64_t p, uint64_t t0,
                           const LevelDecisions& decisions);

void PairRunSse2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                 const LevelDecisions& decisions);
void PairRunBlendingSse2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                         const LevelDecisions& decisions);
uint64_t CentreRunSse2(const CentreRowFrames& rows, uint64_t begin, uint64_t end, Pixel* left,
                       const LevelDecisions& decisions);
uint64_t CentreBandSse2(const FrameBuffers& frame, uint64_t p, const LevelDecisions& decisions);

void PairRunAvx2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                 const LevelDecisions& decisions);
void PairRunBlendingAvx2(const Pixel* source, Pixel* working, uint64_t begin, uint64_t end,
                         const LevelDecisions& decisions);
uint64_t CentreRunAvx2(const CentreRowFrames& rows, uint64_t begin, uint64_t end, Pixel* left,
                       const LevelDecisions& decisions);
uint64_t CentreBandAvx2(const FrameBuffers& frame, uint64_t p, const LevelDecisions& decisions);

}  // namespace vasquil::fast::x86
