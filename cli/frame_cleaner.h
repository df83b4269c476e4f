// One filter instance cleaning picture rows, with frames kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter_instance.h"

namespace vasquil_cli {

class FrameCleaner {
 public:
  explicit FrameCleaner(vhost::FilterInstance* instance) : instance_(instance) {}

  // Top-first blue, green, red, alpha rows in, the same layout out, with the
  // source's alpha. `cleaned` must not overlap `rows`. Without an instance
  // the rows are copied as they are (for measuring everything but the
  // filter). Returns the number of pixels the module blended.
  int64_t Clean(const uint8_t* rows, ptrdiff_t stride, uint8_t* cleaned, ptrdiff_t cleanedStride,
                int32_t width, int32_t height);

 private:
  vhost::FilterInstance* instance_;
  std::vector<uint32_t> source_;
  std::vector<uint32_t> destination_;
};

}  // namespace vasquil_cli
