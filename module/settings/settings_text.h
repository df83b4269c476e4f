// The settings as text: the one-line description for the host's filter list,
// the script call the host saves, and the settings such a call sets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter_settings.h"

namespace vasquil {

// The host's description buffer: the longest line, 73 characters, and its zero.
inline constexpr size_t kDescriptionCapacity = 74;

// " ,threshold of 0.5000, Initial spacing of 4x4)" into `buffer`, which holds
// kDescriptionCapacity bytes.
void DescribeSettings(const FilterSettings& settings, char* buffer);

// "Config(500, 4)" into `buffer` of `length` bytes. False, with an empty text,
// where the call and its zero do not fit.
bool WriteScriptCall(const FilterSettings& settings, char* buffer, int32_t length);

// The settings that "Config(thousandths, spacing)" sets: stored as they come,
// since a run copes with any threshold and spacing.
FilterSettings SettingsFromScriptCall(int32_t thousandths, int32_t spacing);

}  // namespace vasquil
