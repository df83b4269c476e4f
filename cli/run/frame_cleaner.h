// One filter instance cleaning frames in the host's layout, with the frames
// kept between calls. The caller fills the source frame as top-first rows
// (its conversions write the host's bottom-up frame directly) and reads the
// cleaned frame the same way, so no frame is copied on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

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
  struct Release {
    size_t bytes;
    void operator()(uint32_t* pixels) const;
  };
  using Pixels = std::unique_ptr<uint32_t[], Release>;
  static Pixels Reserve(size_t pixels);

  vhost::FilterInstance* instance_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t capacity_ = 0;  // pixels that each frame below holds
  Pixels source_;
  Pixels destination_;
  // A block the size of the module's working frame, held between runs.
  struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
  };
  std::unique_ptr<void, FreeBlock> heldWorking_;
};

}  // namespace vasquil_cli
