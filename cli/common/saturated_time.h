// Sums of times, one of which a command line or a file gives: held at the
// ends of the range instead of wrapping round (a --start of nearly 2^63
// microseconds, a hostile file's start time).
#pragma once

#include <cstdint>

namespace vasquil_cli {

inline int64_t SaturatedAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

inline int64_t SaturatedSubtract(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace vasquil_cli
