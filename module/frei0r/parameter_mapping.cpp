#include "parameter_mapping.h"

#include <algorithm>
#include <cmath>

#include "settings/setting_declarations.h"

namespace vasquil_frei0r {
namespace {

using vasquil::ThresholdSetting;

// Clamping before rounding keeps infinities and huge values away from the
// conversion to an integer, where they would be undefined.
int32_t RoundClamped(double value, double lowest, double highest) {
  return static_cast<int32_t>(std::lround(std::clamp(value, lowest, highest)));
}

}  // namespace

int32_t ThousandthsFromParameter(double value, int32_t currentThousandths) {
  if (std::isnan(value)) return currentThousandths;
  return RoundClamped(value * 1000.0, ThresholdSetting::kLowestThousandths,
                      ThresholdSetting::kHighestThousandths);
}

double ParameterFromThousandths(int32_t thousandths) {
  return thousandths / 1000.0;
}

int32_t SpacingExponentFromParameter(double value, int32_t currentExponent) {
  if (std::isnan(value)) return currentExponent;
  return RoundClamped(value * 10.0, kLowestSpacingExponent, kHighestSpacingExponent);
}

double ParameterFromSpacingExponent(int32_t exponent) {
  return exponent / 10.0;
}

}  // namespace vasquil_frei0r
