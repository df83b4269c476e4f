// Reading and setting the floating-point state a host may leave behind, to
// show that the module's results and the caller's state survive any of it.
#pragma once

#include <cstdint>

namespace vasquil_test {

struct FloatingPointState {
  uint32_t mxcsr;
  uint16_t x87Control;

  bool operator==(const FloatingPointState&) const = default;
};

FloatingPointState CurrentFloatingPointState();
void SetFloatingPointState(const FloatingPointState& state);

// Round toward zero, flush-to-zero, denormals-are-zero and a trap on invalid
// operations in SSE; 24-bit precision rounding upward on the x87 unit.
FloatingPointState HostileFloatingPointState();

// Sets a state for the length of a scope and puts the previous one back.
class ScopedState {
 public:
  explicit ScopedState(const FloatingPointState& state) : saved_(CurrentFloatingPointState()) {
    SetFloatingPointState(state);
  }
  ~ScopedState() { SetFloatingPointState(saved_); }
  ScopedState(const ScopedState&) = delete;
  ScopedState& operator=(const ScopedState&) = delete;

 private:
  FloatingPointState saved_;
};

}  // namespace vasquil_test
