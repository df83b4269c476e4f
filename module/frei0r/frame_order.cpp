#include "frame_order.h"

namespace vasquil_frei0r {

vasquil::FrameBuffers InModuleOrder(const uint32_t* source, uint32_t* working, uint32_t width,
                                    uint32_t height) {
  const size_t lastRow = size_t{height - 1} * width;
  return {source + lastRow, working + lastRow, width, height, -int64_t{width}};
}

void RestoreAlpha(uint32_t* __restrict cleaned, const uint32_t* __restrict source, size_t pixels) {
  constexpr uint32_t kAlpha = 0xFF000000;
  for (size_t k = 0; k < pixels; ++k) cleaned[k] = (cleaned[k] & ~kAlpha) | (source[k] & kAlpha);
}

}  // namespace vasquil_frei0r
