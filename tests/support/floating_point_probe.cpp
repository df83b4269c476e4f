/*
 * Reads and writes the SSE and x87 control registers as one pair, so a state that was read can be
 * put back whole.
 */
#include "floating_point_probe.h"

#include <xmmintrin.h>

namespace vasquil_test {

FloatingPointState CurrentFloatingPointState() {
  FloatingPointState state{};
  state.mxcsr = _mm_getcsr();
  __asm__ volatile("fnstcw %0" : "=m"(state.x87Control));
  return state;
}

void SetFloatingPointState(const FloatingPointState& state) {
  _mm_setcsr(state.mxcsr);
  __asm__ volatile("fldcw %0" : : "m"(state.x87Control));
}

FloatingPointState HostileFloatingPointState() {
  constexpr uint32_t kAllMasked = 0x1F80;
  constexpr uint32_t kInvalidMask = 0x0080;
  constexpr uint32_t kRoundTowardZero = 0x6000;
  constexpr uint32_t kFlushToZero = 0x8000;
  constexpr uint32_t kDenormalsAreZero = 0x0040;
  // All x87 exceptions masked, 24-bit precision, round upward (bit 6 reads
  // back as 1 whatever is written).
  constexpr uint16_t kX87SinglePrecisionRoundUp = 0x087F;
  // Clearing a mask bit arms that trap, so 0x1F80 becomes 0x1F00; the rounding, flush and denormal
  // bits then bring the SSE word to 0xFF40.
  return {(kAllMasked & ~kInvalidMask) | kRoundTowardZero | kFlushToZero | kDenormalsAreZero,
          kX87SinglePrecisionRoundUp};
}

}  // namespace vasquil_test
