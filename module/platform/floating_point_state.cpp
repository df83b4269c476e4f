#include "floating_point_state.h"

#include <xmmintrin.h>

namespace vasquil {
namespace {

// Round to nearest, every exception masked, no flush-to-zero or
// denormals-are-zero: 0/0 must quietly give NaN.
constexpr uint32_t kPinnedMxcsr = 0x1F80;
// 53-bit precision, round to nearest, every exception masked. The x87 unit
// still carries the power function's result on 32-bit x86.
constexpr uint16_t kPinnedX87Control = 0x027F;

}  // namespace

ScopedFloatingPointState::ScopedFloatingPointState() : savedMxcsr_(_mm_getcsr()) {
  _mm_setcsr(kPinnedMxcsr);
  const uint16_t control = kPinnedX87Control;
  __asm__ volatile("fnstenv %0\n\tfldcw %1" : "=m"(savedX87Environment_) : "m"(control) : "memory");
}

ScopedFloatingPointState::~ScopedFloatingPointState() {
  __asm__ volatile("fldenv %0" : : "m"(savedX87Environment_) : "memory");
  _mm_setcsr(savedMxcsr_);
}

}  // namespace vasquil
