/*
 * Puts a run's pixel counts into words and picks the threshold to suggest.
 */
#include "app/blend_feedback.h"

#include <cstdio>

namespace vasquil_cli {
std::string BlendedShareText(const BlendedCount& count) {
  // A run without pixels gives 0.0 instead of a division by zero.
  const double share = count.pixels > 0 ? 100.0 * static_cast<double>(count.blended) /
                                              static_cast<double>(count.pixels)
                                        : 0.0;
  char text[48];
  std::snprintf(text, sizeof text, "%.1f %% of pixels blended", share);
  return text;
}

bool BlendedLittle(const BlendedCount& count) {
  // Whole numbers keep the limit exact: 9 of 1000 is little (900 < 1000), 10 of 1000 is not.
  return count.pixels > 0 && count.blended * 100 < count.pixels;
}

std::string ThresholdHint(int32_t thousandths) {
  if (thousandths < kLightNoiseThreshold) {
    return "for noise try --threshold " + std::to_string(kLightNoiseThreshold) + " (light) or " +
           std::to_string(kStrongNoiseThreshold) + " (strong)";
  }
  if (thousandths < kStrongNoiseThreshold) {
    return "for strong noise try --threshold " + std::to_string(kStrongNoiseThreshold);
  }
  return "";
}

}  // namespace vasquil_cli
