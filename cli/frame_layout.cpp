#include "frame_layout.h"

#include <bit>
#include <cstring>
#include <vector>

namespace vasquil_cli {

bool FitsInFrame(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width < kFramePixelLimit && height < kFramePixelLimit &&
         width * height < kFramePixelLimit;
}

// The bytes blue, green, red, alpha are the pixel word itself on the
// little-endian machines this runs on, so a row moves as a whole.
static_assert(std::endian::native == std::endian::little);

void FrameFromRows(const uint8_t* bgraRows, ptrdiff_t stride, int32_t width, int32_t height,
                   uint32_t* frame) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (ptrdiff_t row = 0; row < height; ++row) {
    std::memcpy(frame + static_cast<size_t>(row) * static_cast<size_t>(width),
                bgraRows + (height - 1 - row) * stride, rowBytes);
  }
}

void RowsFromFrame(const uint32_t* frame, const uint8_t* sourceRows, ptrdiff_t sourceStride,
                   int32_t width, int32_t height, uint8_t* bgraRows, ptrdiff_t stride) {
  const size_t w = static_cast<size_t>(width);
  std::vector<uint32_t> colours(w), alphas(w);
  for (ptrdiff_t row = 0; row < height; ++row) {
    const ptrdiff_t pictureRow = height - 1 - row;
    std::memcpy(alphas.data(), sourceRows + pictureRow * sourceStride, w * 4);
    const uint32_t* from = frame + static_cast<size_t>(row) * w;
    for (size_t k = 0; k < w; ++k) colours[k] = (from[k] & 0x00FFFFFF) | (alphas[k] & 0xFF000000);
    std::memcpy(bgraRows + pictureRow * stride, colours.data(), w * 4);
  }
}

int64_t CountBlended(const uint32_t* source, const uint32_t* cleaned, size_t pixels) {
  int64_t blended = 0;
  for (size_t i = 0; i < pixels; ++i) blended += source[i] != cleaned[i] ? 1 : 0;
  return blended;
}

}  // namespace vasquil_cli
