// The host's bitmap class: a frame of pixels over memory that someone else
// owns, with the two operations the module calls through the class table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "binding/host_interface.h"

namespace vhost {

class Bitmap final : public HostBitmap {
 public:
  Bitmap();
  Bitmap(void* pixelMemory, int32_t width, int32_t height, int32_t depth);

  int initOverMemory(void* pixelMemory, int32_t width, int32_t height, int32_t depth) override;
  // Copies the rectangle, clipped to both bitmaps. Bitmaps of different
  // depths, or of a depth that is not whole bytes, copy nothing.
  int blit(int32_t destX, int32_t destY, HostBitmap* source, int32_t sourceX, int32_t sourceY,
           int32_t width, int32_t height) override;

  void hostOperation0() override {}
  void hostOperation2() override {}
  void hostOperation3() override {}
  void hostOperation4() override {}

  // Rows follow each other without gaps.
  size_t Pitch() const;

  // The class table that fillClassTables hands out.
  static const void* ClassTable();
};

}  // namespace vhost
