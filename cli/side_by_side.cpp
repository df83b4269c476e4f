#include "side_by_side.h"

#include <cstddef>
#include <cstring>

namespace vasquil_cli {

void PlaceSideBySide(const uint8_t* left, const uint8_t* right, int32_t width, int32_t height,
                     uint8_t* combined) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    std::memcpy(combined + row * 2 * rowBytes, left + row * rowBytes, rowBytes);
    std::memcpy(combined + row * 2 * rowBytes + rowBytes, right + row * rowBytes, rowBytes);
  }
}

}  // namespace vasquil_cli
