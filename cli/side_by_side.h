// Two pictures of one size next to each other, for a quick look.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vasquil_cli {

// Rows of 4-byte pixels: `left` and `right` are width x height, `combined`
// is 2 x width by height; each with its own row stride in bytes. Both
// halves take their alpha from `alpha` (a byte a pixel, top row first), or
// are opaque without it: the top bytes of `left` and `right` are the
// module's marks, not alpha.
void PlaceSideBySide(const uint8_t* left, ptrdiff_t leftStride, const uint8_t* right,
                     ptrdiff_t rightStride, const uint8_t* alpha, int32_t width, int32_t height,
                     uint8_t* combined, ptrdiff_t combinedStride);

}  // namespace vasquil_cli
