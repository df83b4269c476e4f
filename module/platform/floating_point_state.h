// Pins the floating-point state that the engine's bits depend on for the
// length of one call, and gives the caller's state back afterwards: the host
// may leave any x87 precision, SSE rounding mode or flush-to-zero setting.
#pragma once

#include <cstdint>

namespace vasquil {

class ScopedFloatingPointState {
 public:
  ScopedFloatingPointState();
  ~ScopedFloatingPointState();
  ScopedFloatingPointState(const ScopedFloatingPointState&) = delete;
  ScopedFloatingPointState& operator=(const ScopedFloatingPointState&) = delete;

 private:
  uint32_t savedMxcsr_;
  // The whole x87 environment (control, status and tag words), so the
  // host's exception flags come back as well as its precision.
  alignas(4) unsigned char savedX87Environment_[28];
};

}  // namespace vasquil
