// The two frei0r parameters as doubles, and the settings they stand for.
// frei0r hosts hand any double at all to a plugin (ffmpeg passes 1000 or -5
// through unchanged), so every value is clamped into the settings' ranges
// here; a NaN leaves the setting as it was.
#pragma once

#include <cstdint>

namespace vasquil_frei0r {

enum ParameterIndex : int {
  kThresholdParameter = 0,
  kSpacingParameter = 1,
  kParameterCount = 2,
};

// threshold: 0..1, the nearest whole thousandth clamped to 1..999.
int32_t ThousandthsFromParameter(double value, int32_t currentThousandths);
double ParameterFromThousandths(int32_t thousandths);

// initial spacing: 2^k with k = clamp(round(10 x value), 1, 10), so 0.2 is 4.
int32_t SpacingExponentFromParameter(double value, int32_t currentExponent);
double ParameterFromSpacingExponent(int32_t exponent);

inline constexpr int32_t kLowestSpacingExponent = 1;
inline constexpr int32_t kHighestSpacingExponent = 10;

}  // namespace vasquil_frei0r
