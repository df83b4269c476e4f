// Named strengths for the threshold, as the README advises them: the
// module's default, 950 for noisy video and 990 for strong noise. Front ends
// that have a list of presets show these names beside their own control.
#pragma once

#include <cstdint>

#include "setting_declarations.h"

namespace vasquil {

struct ThresholdPreset {
  const char* name;
  int32_t thousandths;
};

inline constexpr ThresholdPreset kThresholdPresets[] = {
    {"Default", kThreshold.defaultValue},
    {"Light noise", 950},
    {"Strong noise", 990},
};

static_assert(kThresholdPresets[0].thousandths == kThreshold.defaultValue);

}  // namespace vasquil
