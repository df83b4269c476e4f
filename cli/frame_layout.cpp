#include "frame_layout.h"

#include <bit>
#include <cstring>

namespace vasquil_cli {

// Sides are tested before the product, so oversized values are rejected without being multiplied;
// exactly kFramePixelLimit pixels is already too many.
bool FitsInFrame(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width < kFramePixelLimit && height < kFramePixelLimit &&
         width * height < kFramePixelLimit;
}

// The bytes blue, green, red, alpha are the pixel word itself on the
// little-endian machines this runs on, so a row moves as a whole.
static_assert(std::endian::native == std::endian::little);

void CopyRows(const uint8_t* from, ptrdiff_t fromStride, uint8_t* to, ptrdiff_t toStride,
              int32_t width, int32_t height) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (ptrdiff_t row = 0; row < height; ++row) {
    std::memcpy(to + row * toStride, from + row * fromStride, rowBytes);
  }
}

int64_t CountBlended(const uint32_t* source, const uint32_t* cleaned, size_t pixels) {
  int64_t blended = 0;
  for (size_t i = 0; i < pixels; ++i) blended += source[i] != cleaned[i] ? 1 : 0;
  return blended;
}

}  // namespace vasquil_cli
