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

void FrameFromRows(const uint8_t* bgraRows, int32_t width, int32_t height, uint32_t* frame) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    std::memcpy(frame + row * static_cast<size_t>(width),
                bgraRows + (static_cast<size_t>(height) - 1 - row) * rowBytes, rowBytes);
  }
}

void RowsFromFrame(const uint32_t* frame, const uint8_t* sourceRows, int32_t width, int32_t height,
                   uint8_t* bgraRows) {
  const size_t w = static_cast<size_t>(width);
  std::vector<uint32_t> colours(w), alphas(w);
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    const size_t offset = (static_cast<size_t>(height) - 1 - row) * w * 4;
    std::memcpy(alphas.data(), sourceRows + offset, w * 4);
    const uint32_t* from = frame + row * w;
    for (size_t k = 0; k < w; ++k) colours[k] = (from[k] & 0x00FFFFFF) | (alphas[k] & 0xFF000000);
    std::memcpy(bgraRows + offset, colours.data(), w * 4);
  }
}

}  // namespace vasquil_cli
