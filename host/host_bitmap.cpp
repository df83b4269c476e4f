/*
 * Implements the host's bitmap over pixel memory that it neither allocates nor frees. The module
 * reaches initOverMemory and blit through the class table taken from a prototype object, after
 * writing that table into raw memory of its own. Rows are gapless, so every row address follows
 * from the width and depth.
 */
#include "host_bitmap.h"

#include <algorithm>
#include <cstring>

namespace vhost {
namespace {

// Narrows one axis of a copy to what lies inside both bitmaps.
bool ClipAxis(int64_t* dest, int64_t* source, int64_t* length, int64_t destSize,
              int64_t sourceSize) {
  // A start before the destination's edge moves the source forward by the same amount: dest -3,
  // source 0, length 10 becomes 0, 3, 7. The 64-bit values keep these sums of 32-bit inputs from
  // overflowing.
  if (*dest < 0) {
    *source -= *dest;
    *length += *dest;
    *dest = 0;
  }
  if (*source < 0) {
    *dest -= *source;
    *length += *source;
    *source = 0;
  }
  *length = std::min({*length, destSize - *dest, sourceSize - *source});
  return *length > 0;
}

}  // namespace

Bitmap::Bitmap() : Bitmap(nullptr, 0, 0, 32) {}

Bitmap::Bitmap(void* pixelMemory, int32_t width, int32_t height, int32_t depth) {
  pixels = nullptr;
  hostWord2 = 0;
  std::memset(hostWords6to9, 0, sizeof hostWords6to9);
  initOverMemory(pixelMemory, width, height, depth);
}

int Bitmap::initOverMemory(void* pixelMemory, int32_t newWidth, int32_t newHeight,
                           int32_t newDepth) {
  pixels = pixelMemory;
  width = newWidth;
  height = newHeight;
  depth = newDepth;
  // This word carries the row pitch, so it is recomputed whenever the size or depth changes.
  hostWord2 = Pitch();
  return 1;
}

size_t Bitmap::Pitch() const {
  // A width of 1920 at depth 32 gives 7680 bytes; a negative width must not reach the unsigned
  // conversion below.
  if (width <= 0 || depth <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(depth / 8);
}

int Bitmap::blit(int32_t destX, int32_t destY, HostBitmap* sourceBitmap, int32_t sourceX,
                 int32_t sourceY, int32_t copyWidth, int32_t copyHeight) {
  // The source may be an object the module assembled by hand, so only its fields and the
  // non-virtual Pitch() are used.
  auto* source = static_cast<Bitmap*>(sourceBitmap);
  if (source == nullptr || source->depth != depth || depth % 8 != 0 || depth <= 0) return 0;
  if (pixels == nullptr || source->pixels == nullptr) return 0;
  int64_t dx = destX, dy = destY, sx = sourceX, sy = sourceY;
  // -1 takes the source's full width whatever sourceX is; clipping then removes the excess.
  int64_t w = copyWidth == -1 ? source->width : copyWidth;
  int64_t h = copyHeight == -1 ? source->height : copyHeight;
  if (!ClipAxis(&dx, &sx, &w, width, source->width)) return 0;
  if (!ClipAxis(&dy, &sy, &h, height, source->height)) return 0;

  const size_t bytesPerPixel = static_cast<size_t>(depth / 8);
  const size_t rowBytes = static_cast<size_t>(w) * bytesPerPixel;
  const size_t destPitch = Pitch();
  const size_t sourcePitch = source->Pitch();
  auto* to = static_cast<unsigned char*>(pixels) + static_cast<size_t>(dy) * destPitch +
             static_cast<size_t>(dx) * bytesPerPixel;
  const auto* from = static_cast<const unsigned char*>(source->pixels) +
                     static_cast<size_t>(sy) * sourcePitch +
                     static_cast<size_t>(sx) * bytesPerPixel;
  for (int64_t row = 0; row < h; ++row) {
    std::memmove(to, from, rowBytes);
    to += destPitch;
    from += sourcePitch;
  }
  return 1;
}

const void* Bitmap::ClassTable() {
  static const Bitmap prototype;
  // The class-table pointer is the object's first word, so reading that word yields the table.
  return *reinterpret_cast<const void* const*>(&prototype);
}

}  // namespace vhost
