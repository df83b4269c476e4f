// "%1.4f" of a single-precision value, with an exact half rounded away from
// zero on every target. The C libraries we run on round such halves to even
// (2693.40625 would print as 2693.4062), so the rounding is done here.
#pragma once

#include <cstddef>

namespace vasquil {

// Writes at most `capacity` bytes, the terminating zero included, as snprintf.
void FormatFourDecimals(float value, char* buffer, size_t capacity);

}  // namespace vasquil
