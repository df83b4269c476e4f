// The reference kernels of the way back, compiled without the compiler's
// vectorizer (frames/CMakeLists.txt).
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

}  // namespace vasquil_frames
