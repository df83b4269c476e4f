// The "Vasquil" async video filter as OBS sees it: its source description,
// whose callbacks hand each frame to the instance's LiveCleaner.
#pragma once

#include <obs.h>

namespace vasquil_obs {

// The filter's id in scene collections.
inline constexpr const char* kFilterId = "vasquil_filter";

const obs_source_info& FilterDescription();

}  // namespace vasquil_obs
