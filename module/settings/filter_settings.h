// The filter's own settings: the 8-byte record the host reserves for every
// instance and hands back on every call. The host keeps it and saves it
// through the script call, so its layout is fixed.
#pragma once

#include <cstdint>

struct FilterSettings {
  float threshold;  // the ratio limit of the last level; 0.5 by default
  int32_t spacing;  // the initial spacing, shown as "Initial radius"; 4 by default
};

static_assert(sizeof(FilterSettings) == 8);
