/*
 * Maps stored integers to values the filter can use, and thresholds to entries of the preset list.
 */
#include "setting_values.h"

#include <algorithm>
#include <bit>

#include "settings/threshold_presets.h"

namespace vasquil_obs {

int32_t SettingFromSaved(const vasquil::SettingDeclaration& setting, int64_t saved) {
  const int64_t clamped = std::clamp<int64_t>(saved, setting.lowest, setting.highest);
  if (!setting.powerOfTwo) return static_cast<int32_t>(clamped);
  // Keeps the highest set bit, so 12 becomes 8. Clamping comes first because a negative number
  // would turn huge as unsigned.
  return static_cast<int32_t>(std::bit_floor(static_cast<uint64_t>(clamped)));
}

int64_t PresetEntryFor(int32_t thousandths) {
  for (const vasquil::ThresholdPreset& preset : vasquil::kThresholdPresets) {
    if (preset.thousandths == thousandths) return preset.thousandths;
  }
  return kCustomPreset;
}

}  // namespace vasquil_obs
