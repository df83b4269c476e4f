#include "frame_order.h"

#include <bit>

namespace vasquil_frei0r {
namespace {

// The bytes red, green, blue, alpha read as a little-endian word have red
// where the module expects blue: the same exchange turns one into the other
// and back.
static_assert(std::endian::native == std::endian::little);

constexpr uint32_t ExchangeRedAndBlue(uint32_t pixel) {
  return (pixel & 0xFF00FF00) | ((pixel >> 16) & 0xFF) | ((pixel & 0xFF) << 16);
}

constexpr uint32_t kTopByte = 0xFF000000;

}  // namespace

void IntoModuleOrder(const uint32_t* frame, size_t width, size_t height, uint32_t* source,
                     uint32_t* working) {
  for (size_t row = 0; row < height; ++row) {
    const uint32_t* from = frame + (height - 1 - row) * width;
    uint32_t* toSource = source + row * width;
    uint32_t* toWorking = working + row * width;
    for (size_t k = 0; k < width; ++k) {
      const uint32_t pixel = ExchangeRedAndBlue(from[k]);
      toSource[k] = pixel;
      toWorking[k] = pixel;
    }
  }
}

void FromModuleOrder(const uint32_t* working, const uint32_t* source, size_t width, size_t height,
                     uint32_t* frame) {
  for (size_t row = 0; row < height; ++row) {
    const uint32_t* cleaned = working + row * width;
    const uint32_t* original = source + row * width;
    uint32_t* to = frame + (height - 1 - row) * width;
    for (size_t k = 0; k < width; ++k) {
      to[k] = ExchangeRedAndBlue((cleaned[k] & ~kTopByte) | (original[k] & kTopByte));
    }
  }
}

}  // namespace vasquil_frei0r
