/*
 * Converts between a host's double and a setting's integer; the setting's frei0rScale picks the
 * same scale in both directions, linear for thousandths and through the exponent for powers of
 * two.
 */
#include "parameter_mapping.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vasquil_frei0r {
namespace {

using vasquil::Frei0rScale;
using vasquil::SettingDeclaration;

// Clamping before rounding keeps infinities and huge values away from the
// conversion to an integer, where they would be undefined.
int32_t RoundClamped(double value, double lowest, double highest) {
  return static_cast<int32_t>(std::lround(std::clamp(value, lowest, highest)));
}

int32_t Exponent(int32_t powerOfTwo) {
  // Exact only for a power of two: 8 gives 3, but 12 gives 2 and 0 gives 32.
  return std::countr_zero(static_cast<uint32_t>(powerOfTwo));
}

}  // namespace

int32_t SettingFromParameter(const SettingDeclaration& setting, double value, int32_t current) {
  // Must come before the clamp, which lets a NaN through to the integer conversion.
  if (std::isnan(value)) return current;
  switch (setting.frei0rScale) {
    case Frei0rScale::kThousandths:
      return RoundClamped(value * 1000.0, setting.lowest, setting.highest);
    case Frei0rScale::kExponentTenths:
      // 0.34 becomes 3.4, rounds to 3 and gives 8.
      return int32_t{1} << RoundClamped(
                 value * 10.0, Exponent(setting.lowest),
                 std::min(Exponent(setting.highest), kHighestSpacingExponent));
  }
  return current;
}

double ParameterFromSetting(const SettingDeclaration& setting, int32_t value) {
  switch (setting.frei0rScale) {
    case Frei0rScale::kThousandths:
      return value / 1000.0;
    case Frei0rScale::kExponentTenths:
      return Exponent(value) / 10.0;
  }
  return 0.0;
}

}  // namespace vasquil_frei0r
