// The settings as OBS keeps them: one integer a setting, under the settings
// table's own word, in the table's units (thousandths, the spacing itself).
// A scene collection is a JSON file that anyone may edit, so a value read
// back is brought into the table's range here.
#pragma once

#include <cstdint>

#include "settings/setting_declarations.h"

namespace vasquil_obs {

// The threshold clamped to its range; the spacing the largest power of two
// within its range that is at most the value (the lowest for less).
int32_t SettingFromSaved(const vasquil::SettingDeclaration& setting, int64_t saved);

// The key of the preset list, and its entry for a threshold no preset has.
inline constexpr const char* kPresetKey = "preset";
inline constexpr int64_t kCustomPreset = 0;

// The preset entry a threshold shows: its own value where a preset names it.
int64_t PresetEntryFor(int32_t thousandths);

}  // namespace vasquil_obs
