// The frei0r parameters as doubles, and the settings they stand for: one
// parameter per row of the settings table, in its order, scaled as the table
// says. frei0r hosts hand any double at all to a plugin (ffmpeg passes 1000
// or -5 through unchanged), so every value is clamped into the setting's
// range here; a NaN leaves the setting as it was.
#pragma once

#include <cstdint>

#include "settings/setting_declarations.h"

namespace vasquil_frei0r {

// threshold: 0..1, the nearest whole thousandth, clamped to the table's range.
// spacing: 2^k with k = clamp(round(10 x value), 1, 10), so 0.2 is 4: a
// parameter of at most 1 reaches 2^10.
int32_t SettingFromParameter(const vasquil::SettingDeclaration& setting, double value,
                             int32_t current);
double ParameterFromSetting(const vasquil::SettingDeclaration& setting, int32_t value);

inline constexpr int32_t kHighestSpacingExponent = 10;

}  // namespace vasquil_frei0r
