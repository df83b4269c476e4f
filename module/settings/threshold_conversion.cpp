#include "threshold_conversion.h"

#include <cmath>
#include <limits>

namespace vasquil {
namespace {

// Bits 0x3A83126F: exactly 0.001000000047497451305389404296875.
constexpr float kThousandth = 0.001f;

}  // namespace

float ThresholdFromThousandths(int32_t thousandths) {
  return static_cast<float>(static_cast<double>(thousandths) * static_cast<double>(kThousandth));
}

int32_t ThousandthsFromThreshold(float threshold) {
  const double thousandths = static_cast<double>(threshold) / static_cast<double>(kThousandth);
  if (std::isnan(thousandths)) return 0;
  if (thousandths >= std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (thousandths <= std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  // Nearest, ties to even, by hand: the library's nearbyint follows the
  // caller's rounding mode and is slow on some of our C libraries.
  int32_t whole = static_cast<int32_t>(thousandths);  // toward zero; the rest is exact
  const double rest = thousandths - whole;
  const bool odd = (whole & 1) != 0;
  if (rest > 0.5 || (rest == 0.5 && odd)) ++whole;
  if (rest < -0.5 || (rest == -0.5 && odd)) --whole;
  return whole;
}

}  // namespace vasquil
