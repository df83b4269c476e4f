#include "settings_text.h"

#include <cstdio>

#include "four_decimals.h"
#include "threshold_conversion.h"

namespace vasquil {
namespace {

// "-2147483.7500" and its zero.
constexpr size_t kThresholdTextCapacity = 16;

}  // namespace

void DescribeSettings(const FilterSettings& settings, char* buffer) {
  char threshold[kThresholdTextCapacity];
  FormatFourDecimals(settings.threshold, threshold, sizeof threshold);
  std::snprintf(buffer, kDescriptionCapacity, " ,threshold of %s, Initial spacing of %dx%d)",
                threshold, static_cast<int>(settings.spacing), static_cast<int>(settings.spacing));
}

bool WriteScriptCall(const FilterSettings& settings, char* buffer, int32_t length) {
  if (length <= 0) return false;
  const int written = std::snprintf(buffer, static_cast<size_t>(length), "Config(%d, %d)",
                                    static_cast<int>(ThousandthsFromThreshold(settings.threshold)),
                                    static_cast<int>(settings.spacing));
  // A cut-off call would set other settings when the host runs it: leave
  // nothing rather than a part of it.
  if (written < 0 || written >= length) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

FilterSettings SettingsFromScriptCall(int32_t thousandths, int32_t spacing) {
  return {ThresholdFromThousandths(thousandths), spacing};
}

}  // namespace vasquil
