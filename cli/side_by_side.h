// Two pictures of one size next to each other, for a quick look.
#pragma once

#include <cstdint>

namespace vasquil_cli {

// Rows of 4-byte pixels: `left` and `right` are width x height, `combined`
// is 2 x width by height.
void PlaceSideBySide(const uint8_t* left, const uint8_t* right, int32_t width, int32_t height,
                     uint8_t* combined);

}  // namespace vasquil_cli
