#include "frame_order.h"

#include <cstring>

namespace vasquil_frei0r {
namespace {

constexpr uint32_t kTopByte = 0xFF000000;

// Copies a row and returns the AND of its pixels, whose top byte says
// whether every alpha of the row is 0xFF. The library's copy moves the row
// from memory fastest; the AND then reads it from the cache.
uint32_t CopyRow(const uint32_t* __restrict from, size_t width, uint32_t* __restrict to) {
  std::memcpy(to, from, width * sizeof(uint32_t));
  uint32_t all = ~uint32_t{0};
  for (size_t k = 0; k < width; ++k) all &= to[k];
  return all;
}

// A cleaned row with the alpha of its source row, or 0xFF where the source is
// opaque: the module leaves a top byte of 0 wherever it blends.
void RestoreAlpha(const uint32_t* __restrict cleaned, const uint32_t* __restrict source,
                  bool opaque, size_t width, uint32_t* __restrict to) {
  if (opaque) {
    for (size_t k = 0; k < width; ++k) to[k] = cleaned[k] | kTopByte;
  } else {
    for (size_t k = 0; k < width; ++k) to[k] = (cleaned[k] & ~kTopByte) | (source[k] & kTopByte);
  }
}

}  // namespace

bool IntoModuleOrder(const uint32_t* in, size_t width, size_t height, uint32_t* source,
                     uint32_t* out) {
  uint32_t all = ~uint32_t{0};
  for (size_t row = 0; row < height; ++row) {
    all &= CopyRow(in + (height - 1 - row) * width, width, source + row * width);
  }
  // Only after the whole of `in` is read: it may be `out`.
  out[0] = source[0];
  return (all & kTopByte) == kTopByte;
}

void FromModuleOrder(uint32_t* out, const uint32_t* source, bool opaque, size_t width,
                     size_t height, uint32_t* rowBuffer) {
  const size_t rowBytes = width * sizeof(uint32_t);
  // Rows exchanged from both ends towards the middle; the module's row r
  // becomes the frame's row height - 1 - r.
  for (size_t top = 0; top < height - top; ++top) {
    const size_t bottom = height - 1 - top;
    uint32_t* topRow = out + top * width;
    uint32_t* bottomRow = out + bottom * width;
    std::memcpy(rowBuffer, topRow, rowBytes);
    if (top != bottom) RestoreAlpha(bottomRow, source + bottom * width, opaque, width, topRow);
    // The middle row too comes from the buffer: a row is never both read and
    // written by one call.
    RestoreAlpha(rowBuffer, source + top * width, opaque, width, bottomRow);
  }
}

}  // namespace vasquil_frei0r
