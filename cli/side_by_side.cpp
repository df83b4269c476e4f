#include "side_by_side.h"

#include <cstring>

namespace vasquil_cli {

void PlaceSideBySide(const uint8_t* left, ptrdiff_t leftStride, const uint8_t* right,
                     ptrdiff_t rightStride, int32_t width, int32_t height, uint8_t* combined,
                     ptrdiff_t combinedStride) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (ptrdiff_t row = 0; row < height; ++row) {
    std::memcpy(combined + row * combinedStride, left + row * leftStride, rowBytes);
    std::memcpy(combined + row * combinedStride + rowBytes, right + row * rightStride, rowBytes);
  }
}

}  // namespace vasquil_cli
