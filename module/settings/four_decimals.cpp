#include "four_decimals.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vasquil {
namespace {

constexpr int kSignificandBits = 24;
// Beyond this magnitude a float has no fraction and the C library prints it
// exactly; below it, value * 10000 fits 64 bits as an exact integer scaled by
// a power of two.
constexpr float kExactLimit = 8388608.0f;  // 2^23

}  // namespace

void FormatFourDecimals(float value, char* buffer, size_t capacity) {
  if (!std::isfinite(value) || std::fabs(value) >= kExactLimit) {
    std::snprintf(buffer, capacity, "%1.4f", static_cast<double>(value));
    return;
  }
  // |value| = significand * 2^exponent, the significand a 24-bit integer.
  int exponent = 0;
  const float fraction = std::frexp(std::fabs(value), &exponent);
  const uint64_t significand = static_cast<uint64_t>(std::ldexp(fraction, kSignificandBits));
  exponent -= kSignificandBits;

  const uint64_t scaled = significand * 10000;  // below 2^38
  uint64_t tenThousandths = 0;
  if (exponent >= 0) {
    tenThousandths = scaled << exponent;
  } else if (exponent > -64) {
    const int shift = -exponent;
    const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    tenThousandths = (scaled >> shift) + (remainder >= half ? 1 : 0);
  }
  std::snprintf(buffer, capacity, "%s%" PRIu64 ".%04" PRIu64, std::signbit(value) ? "-" : "",
                tenThousandths / 10000, tenThousandths % 10000);
}

}  // namespace vasquil
