// The AVX2 kernels keep more 256-bit values than there are registers and
// spill them to the stack. The Windows ABIs align the stack to 16 bytes (x64)
// or 4 (x86) only, so the kernels run here from stack positions 16 bytes
// apart, half of them off a 32-byte boundary, and must give the plain
// engine's frame from each. check_vector_spills.sh shows that the DLLs'
// spills exist and use no aligned vector move.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/last_level.h"
#include "engine/plain/plain_engine.h"
#include "settings/threshold_conversion.h"
#include "support/synthetic_frames.h"

namespace vasquil {
namespace {

using fast::CentreOrder;
using fast::InstructionSet;

// Runs the last level with `pad` bytes of the stack taken first.
__attribute__((noinline)) void CleanBelowPad(size_t pad, const FrameBuffers& frame, float f,
                                             const fast::RowKernels& kernels, CentreOrder order) {
  volatile char* taken = static_cast<volatile char*>(__builtin_alloca(pad + 1));
  taken[0] = 0;
  fast::CleanLastLevel(frame, f, kernels, order);
  taken[pad] = 1;
}

TEST(Avx2Kernels, GiveThePlainFrameFromAnyStackAlignment) {
  if (!fast::ProcessorHas(InstructionSet::kAvx2)) {
    GTEST_SKIP()
        << "this processor does not run AVX2 code: the spilled kernels are not tested here";
  }
  const auto kernels = fast::ChooseRowKernels(InstructionSet::kAvx2);
  constexpr uint32_t kWidth = 67, kHeight = 29;
  const auto source = vasquil_test::NoisyPicture(kWidth, kHeight, 60, 11);
  for (int32_t thousandths : {500, 950, 999}) {
    const float f = ThresholdFromThousandths(thousandths);
    std::vector<Pixel> plain = source;
    plain::EdgePass({source.data(), plain.data(), kWidth, kHeight}, 1, f);
    plain::CentrePass({source.data(), plain.data(), kWidth, kHeight}, 1, f);
    for (size_t pad : {0, 8, 16, 24, 32, 48}) {
      for (CentreOrder order : {CentreOrder::kRows, CentreOrder::kWavefront}) {
        std::vector<Pixel> fast = source;
        CleanBelowPad(pad, {source.data(), fast.data(), kWidth, kHeight}, f, kernels, order);
        EXPECT_EQ(fast, plain) << "threshold " << thousandths << ", stack pad " << pad << ", order "
                               << static_cast<int>(order);
      }
    }
  }
}

}  // namespace
}  // namespace vasquil
