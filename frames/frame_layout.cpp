/*
 * Copies 4-byte pixels row by row between buffers with separate strides, and tests sizes and top
 * bytes. Strides are signed, so a negative one walks a bottom-up frame in top-first order.
 */
#include "frames/frame_layout.h"

#include <bit>
#include <cstring>

namespace vasquil_frames {

bool FitsInFrame(int64_t width, int64_t height) {
  // The product is taken only once both sides are positive and below the limit, so larger values
  // never reach the multiplication.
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

int64_t CountBlended(const uint32_t* cleaned, size_t pixels) {
  int64_t blended = 0;
  // The shift binds before the comparison: 0x00102030 counts, 0xFF102030 does not.
  for (size_t i = 0; i < pixels; ++i) blended += cleaned[i] >> 24 == 0 ? 1 : 0;
  return blended;
}

void CopyRowsMadeOpaque(const uint8_t* from, ptrdiff_t fromStride, uint8_t* to, ptrdiff_t toStride,
                        int32_t width, int32_t height) {
  for (ptrdiff_t row = 0; row < height; ++row) {
    // The restrict qualifiers promise that source and target don't overlap, so a frame can't be
    // converted in place.
    const auto* __restrict in = reinterpret_cast<const uint32_t*>(from + row * fromStride);
    auto* __restrict out = reinterpret_cast<uint32_t*>(to + row * toStride);
    for (int32_t column = 0; column < width; ++column) out[column] = in[column] | 0xFF000000u;
  }
}

uint32_t CopyRowsAndAlpha(const uint8_t* from, ptrdiff_t fromStride, uint8_t* to,
                          ptrdiff_t toStride, int32_t width, int32_t height) {
  // Colour bits start at zero, so only top bytes take part: 0xFF and 0x80 give 0x80, and a frame
  // without pixels gives 0xFF.
  uint32_t all = 0xFF000000u;
  for (ptrdiff_t row = 0; row < height; ++row) {
    const auto* __restrict in = reinterpret_cast<const uint32_t*>(from + row * fromStride);
    auto* __restrict out = reinterpret_cast<uint32_t*>(to + row * toStride);
    for (int32_t column = 0; column < width; ++column) {
      out[column] = in[column];
      all &= in[column];
    }
  }
  return all >> 24;
}

}  // namespace vasquil_frames
