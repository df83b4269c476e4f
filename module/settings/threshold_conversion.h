// The one place where a threshold turns into thousandths and back. The
// dialog, the script call and the command line all go through here, so a value
// written by one of them reads back the same in the others.
#pragma once

#include <cstdint>

namespace vasquil {

// N thousandths: N times the single-precision 0.001, formed in double
// precision and rounded to single precision when stored.
float ThresholdFromThousandths(int32_t thousandths);

// The nearest integer (ties to even) to threshold / 0.001, the same
// single-precision 0.001, clamped to the 32-bit range. Nearest rather than
// truncated, so every
// threshold that ThresholdFromThousandths makes comes back as the integer that
// made it, and writing it back restores the threshold bit for bit.
int32_t ThousandthsFromThreshold(float threshold);

}  // namespace vasquil
