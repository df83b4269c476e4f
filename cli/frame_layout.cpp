#include "frame_layout.h"

namespace vasquil_cli {

bool FitsInFrame(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width < kFramePixelLimit && height < kFramePixelLimit &&
         width * height < kFramePixelLimit;
}

void FrameFromRows(const uint8_t* bgraRows, int32_t width, int32_t height, uint32_t* frame) {
  const size_t w = static_cast<size_t>(width);
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    const uint8_t* from = bgraRows + (static_cast<size_t>(height) - 1 - row) * w * 4;
    uint32_t* to = frame + row * w;
    for (size_t k = 0; k < w; ++k, from += 4) {
      to[k] = uint32_t{from[0]} | uint32_t{from[1]} << 8 | uint32_t{from[2]} << 16 |
              uint32_t{from[3]} << 24;
    }
  }
}

void RowsFromFrame(const uint32_t* frame, const uint8_t* sourceRows, int32_t width, int32_t height,
                   uint8_t* bgraRows) {
  const size_t w = static_cast<size_t>(width);
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    const size_t offset = (static_cast<size_t>(height) - 1 - row) * w * 4;
    const uint32_t* from = frame + row * w;
    uint8_t* to = bgraRows + offset;
    const uint8_t* alpha = sourceRows + offset + 3;
    for (size_t k = 0; k < w; ++k, to += 4, alpha += 4) {
      to[0] = static_cast<uint8_t>(from[k]);
      to[1] = static_cast<uint8_t>(from[k] >> 8);
      to[2] = static_cast<uint8_t>(from[k] >> 16);
      to[3] = *alpha;
    }
  }
}

}  // namespace vasquil_cli
