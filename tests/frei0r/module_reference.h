// The frames the plugin must give, from the module itself run in our host.
#pragma once

#include <cstdint>
#include <vector>

namespace vasquil_frei0r_test {

// What the module gives inside its host for a frei0r frame (top row first,
// bytes red, green, blue, alpha), with the settings Config(thousandths,
// spacing) sets: the frame turned into the host's layout, run through our
// host library, and turned back, the alpha kept from the input.
std::vector<uint32_t> ExpectedFromModule(const std::vector<uint32_t>& frame, int32_t width,
                                         int32_t height, int32_t thousandths, int32_t spacing);

}  // namespace vasquil_frei0r_test
