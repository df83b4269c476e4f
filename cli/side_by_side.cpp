/*
 * Writes two equal-sized pictures into one double-width picture a row at a time, the left row
 * first and the right row directly after it, replacing each pixel's top byte on the way.
 */
#include "side_by_side.h"

#include <cstring>

namespace vasquil_cli {
namespace {

void CopyWithAlpha(const uint8_t* from, const uint8_t* alpha, int32_t width, uint8_t* to) {
  const auto* words = reinterpret_cast<const uint32_t*>(from);
  auto* out = reinterpret_cast<uint32_t*>(to);
  for (int32_t i = 0; i < width; ++i) {
    // A null row means opaque; an alpha of 0x80 turns the word 0xFF102030 into 0x80102030.
    const uint32_t top = alpha != nullptr ? uint32_t{alpha[i]} << 24 : 0xFF000000u;
    out[i] = (words[i] & 0x00FFFFFFu) | top;
  }
}

}  // namespace

void PlaceSideBySide(const uint8_t* left, ptrdiff_t leftStride, const uint8_t* right,
                     ptrdiff_t rightStride, const uint8_t* alpha, int32_t width, int32_t height,
                     uint8_t* combined, ptrdiff_t combinedStride) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (ptrdiff_t row = 0; row < height; ++row) {
    // Alpha rows are packed, exactly width bytes apart, whatever the pictures' strides.
    const uint8_t* alphaRow = alpha != nullptr ? alpha + row * width : nullptr;
    uint8_t* to = combined + row * combinedStride;
    CopyWithAlpha(left + row * leftStride, alphaRow, width, to);
    CopyWithAlpha(right + row * rightStride, alphaRow, width, to + rowBytes);
  }
}

}  // namespace vasquil_cli
