#include "cross_keep_table.h"

#include <cmath>

namespace vasquil::fast {
namespace {

constexpr double kLogScale = 1 << 20;
constexpr int32_t kVerticalZero = -(1 << 25);
constexpr int32_t kHorizontalZero = -3 * (1 << 25);

// Every distance between two non-zero ratios is below log(255) * 2^20, about
// 5.8 million, and every distance that involves a zero ratio is above 27
// million: a threshold distance capped here still separates them.
constexpr int32_t kDistanceCap = 1 << 23;

// Each of the four table entries of a distance is off by at most half a unit,
// the threshold's logarithm by less than one: four units of margin leave room,
// and the rounded double quotients lie within 2^-50 of the exact ones, far
// inside 4 * 2^-20.
constexpr int32_t kMargin = 4;

// The table is built by the compiler, identically for every target: ln x as
// k ln 2 + ln m with m in [1, 2), each logarithm 2 atanh((m - 1) / (m + 1)).
constexpr double AtanhSeries(double z) {
  double term = z;
  double sum = 0;
  for (int k = 1; k < 200; k += 2) {
    sum += term / k;
    term *= z * z;
  }
  return sum;
}

constexpr double Ln(uint32_t value) {
  constexpr double kLn2 = 2 * AtanhSeries(1.0 / 3.0);
  double mantissa = value;
  int octaves = 0;
  while (mantissa >= 2) {
    mantissa /= 2;
    ++octaves;
  }
  return octaves * kLn2 + 2 * AtanhSeries((mantissa - 1) / (mantissa + 1));
}

constexpr ChannelLogs BuildChannelLogs() {
  ChannelLogs logs{};
  logs.vertical[0] = kVerticalZero;
  logs.horizontal[0] = kHorizontalZero;
  for (uint32_t v = 1; v < 256; ++v) {
    const auto scaled = static_cast<int32_t>(Ln(v) * kLogScale + 0.5);
    logs.vertical[v] = scaled;
    logs.horizontal[v] = scaled;
  }
  return logs;
}

}  // namespace

constexpr ChannelLogs kChannelLogs = BuildChannelLogs();

CrossKeepTable::CrossKeepTable(float levelThreshold) : f_(levelThreshold) {
  const double f = levelThreshold;
  if (f < 0) {
    // Only a NaN ratio of ratios blends, and one zero ratio does not: the
    // distances cannot tell those apart, so every channel takes the plain test.
    keepMax_ = -1;
    blendMin_ = INT32_MAX;
  } else if (!(f < 1)) {
    // Ratios of ratios are at most 1 or NaN: nothing keeps (NaN lands here too).
    keepMax_ = -1;
    blendMin_ = 0;
  } else {
    const double distance = f == 0 ? kDistanceCap : -std::log(f) * kLogScale;
    const auto threshold = static_cast<int32_t>(distance < kDistanceCap ? distance : kDistanceCap);
    keepMax_ = threshold - kMargin;
    blendMin_ = threshold + kMargin;
  }
}

}  // namespace vasquil::fast
