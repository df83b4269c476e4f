// The reference kernels: the bodies as written, compiled without the
// compiler's vectorizer (frames/CMakeLists.txt), for the tests to hold the
// others to.
#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {
#include "frames/yuv420_kernels_body.h"
}  // namespace

const Yuv420Kernels& PlainYuv420Kernels() {
  return kKernels;
}

}  // namespace vasquil_frames
