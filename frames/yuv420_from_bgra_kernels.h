// Row kernels of the way back from the module's 32-bit rows to 8-bit 4:2:0
// YUV, merging the kept pixels' own samples in the pass that writes the
// blends. Integer fixed point, so that every instruction set gives the same
// bits: the plain kernels are the reference, the SSE2, AVX2 and AVX-512 ones (x86/)
// are written with intrinsics and give exactly their bits. `kept` and `out`
// may be the same samples (a frame merged in place): no kernel assumes they
// are apart.
#pragma once

#include <cstdint>

#include "frames/yuv420_kernels.h"

namespace vasquil_frames {

// Two rows of the module's pixels and the samples they make: a row of luma
// each and a row of each chroma component.
struct Yuv420RowPair {
  const uint32_t* upper;
  const uint32_t* lower;  // `upper` again at the foot of an odd frame
  const uint8_t* keptLuma[2];
  uint8_t* luma[2];  // no second at the foot of an odd frame
  const uint8_t* keptU;
  const uint8_t* keptV;
  uint8_t* u;
  uint8_t* v;
  int step;  // 1 for two planes, 2 for nv12's interleaved pairs (v right after u)
  // The rows that come next, asked of the memory meanwhile (or null).
  const uint32_t* ahead[2];
};

struct Yuv420FromBgraKernels {
  // Luma of each pixel, or `keptLuma`'s sample where the pixel's top byte
  // says it was kept and `keptBit` is its top bit (0 to convert every
  // pixel); each chroma sample the mean of its pixels' chroma, centred, or
  // 1-2-1 across the pixel it lies on when `leftSited`, or the kept one
  // where all its pixels were kept and `keptBit` is set. Returns the blended
  // pixels of the luma rows written, counted whatever `keptBit`.
  int (*rowPair)(const Yuv420RowPair& rows, int width, const FromRgbCoefficients* k, bool leftSited,
                 uint32_t keptBit);
};

// The reference kernels, written for no particular instruction set.
const Yuv420FromBgraKernels& PlainYuv420FromBgraKernels();
// Those of an instruction set, or null where the processor lacks it.
const Yuv420FromBgraKernels* Sse2Yuv420FromBgraKernels();
const Yuv420FromBgraKernels* Avx2Yuv420FromBgraKernels();
const Yuv420FromBgraKernels* Avx512Yuv420FromBgraKernels();
// The x86 units' tables, for the choice alone to hand out.
const Yuv420FromBgraKernels& Sse2Yuv420FromBgraKernelsUnchecked();
const Yuv420FromBgraKernels& Avx2Yuv420FromBgraKernelsUnchecked();
const Yuv420FromBgraKernels& Avx512Yuv420FromBgraKernelsUnchecked();
// The fastest this processor runs, chosen once.
const Yuv420FromBgraKernels& ChosenYuv420FromBgraKernels();

}  // namespace vasquil_frames
