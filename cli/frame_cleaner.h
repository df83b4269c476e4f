// One filter instance cleaning frames in the host's layout, with the frames
// kept between calls. The caller fills the source frame as top-first rows
// (its conversions write the host's bottom-up frame directly) and reads the
// cleaned frame the same way, so no frame is copied on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter_instance.h"

namespace vasquil_cli {

class FrameCleaner {
 public:
  // Without an instance the cleaned rows are the source rows as they came
  // (for measuring everything but the filter).
  explicit FrameCleaner(vhost::FilterInstance* instance) : instance_(instance) {}

  // The next source frame, `width` x `height`, to fill as top-first rows of
  // blue, green, red, alpha bytes, rowStride() bytes apart.
  uint8_t* SourceRows(int32_t width, int32_t height);
  ptrdiff_t rowStride() const;
  // Cleans the source. The cleaned rows, in the same layout, stay at
  // CleanedRows() until the next SourceRows(); their top byte is the
  // source's where the module kept a pixel and 0 where it blended.
  // Returns the number of pixels the module blended.
  int64_t Clean();
  const uint8_t* CleanedRows();

 private:
  vhost::FilterInstance* instance_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> source_;
  std::vector<uint32_t> destination_;
};

}  // namespace vasquil_cli
