// Row kernels of the way back from the module's 32-bit rows to 8-bit 4:2:0
// YUV, merging the kept pixels' own samples in the pass that writes the
// blends. Integer fixed point, so that every instruction set gives the same
// bits: the plain kernels are the reference, the SSE2 and AVX2 ones (x86/)
// are written with intrinsics and give exactly their bits. `kept` and `out`
// may be the same samples (a frame merged in place): no kernel assumes they
// are apart.
#pragma once

#include <cstdint>

#include "frames/yuv420_kernels.h"

namespace vasquil_frames {

struct Yuv420FromBgraKernels {
  // Luma of one row: each pixel's, or `kept`'s sample where the pixel's top
  // byte says it was kept and `keptBit` is its top bit (0 to convert every
  // pixel). Returns the blended pixels counted, whatever `keptBit`.
  int (*lumaRow)(const uint32_t* bgra, int width, const FromRgbCoefficients* k, uint32_t keptBit,
                 const uint8_t* kept, uint8_t* out);
  // One row of blue- and red-difference samples from the two rows of pixels
  // they cover (`upper` and `lower`, the same row at an odd frame's foot),
  // `width` pixels across: each the mean of its pixels' chroma, centred, or
  // 1-2-1 across the pixel it lies on when `leftSited`; or `kept`'s where
  // all its pixels were kept and `keptBit` is set as for lumaRow. `step` is
  // 1 for two planes, 2 for nv12's interleaved pairs (v right after u).
  void (*chromaRow)(const uint32_t* upper, const uint32_t* lower, int width,
                    const FromRgbCoefficients* k, bool leftSited, uint32_t keptBit,
                    const uint8_t* keptU, const uint8_t* keptV, int step, uint8_t* outU,
                    uint8_t* outV);
};

// The reference kernels, written for no particular instruction set.
const Yuv420FromBgraKernels& PlainYuv420FromBgraKernels();
// Those of an instruction set, or null where the processor lacks it.
const Yuv420FromBgraKernels* Sse2Yuv420FromBgraKernels();
const Yuv420FromBgraKernels* Avx2Yuv420FromBgraKernels();
// The x86 units' tables, for the choice alone to hand out.
const Yuv420FromBgraKernels& Sse2Yuv420FromBgraKernelsUnchecked();
const Yuv420FromBgraKernels& Avx2Yuv420FromBgraKernelsUnchecked();
// The fastest this processor runs, chosen once.
const Yuv420FromBgraKernels& ChosenYuv420FromBgraKernels();

}  // namespace vasquil_frames
