// The filter's settings in OBS: their defaults, the controls of its
// properties dialog, and the values read back from OBS's settings object,
// all from the settings table.
#pragma once

#include <obs.h>

#include <cstdint>

#include "settings/setting_declarations.h"

namespace vasquil_obs {

struct FilterValues {
  int32_t thousandths;
  int32_t spacing;
};

void SetDefaults(obs_data_t* settings);
obs_properties_t* MakeProperties();
FilterValues ReadValues(obs_data_t* settings);

}  // namespace vasquil_obs
