// The module file of this build, driven through our own host exactly as the
// video host drives it.
#pragma once

#include <cstdint>
#include <vector>

#include "filter_instance.h"
#include "loaded_module.h"

namespace vasquil_test {

// Loaded once per test program; a failed load fails the program.
vhost::LoadedModule& ModuleUnderTest();

// One frame through a new instance with these settings.
std::vector<uint32_t> CleanThroughHost(const std::vector<uint32_t>& source, int32_t width,
                                       int32_t height, const FilterSettings& settings);

}  // namespace vasquil_test
