// One filter instance cleaning picture rows, with frames kept between calls.
#pragma once

#include <cstdint>
#include <vector>

#include "filter_instance.h"

namespace vasquil_cli {

class FrameCleaner {
 public:
  explicit FrameCleaner(vhost::FilterInstance& instance) : instance_(instance) {}

  // Top-first blue, green, red, alpha rows in, the same layout out, with the
  // source's alpha. `cleaned` must not overlap `rows`.
  void Clean(const uint8_t* rows, uint8_t* cleaned, int32_t width, int32_t height);

 private:
  vhost::FilterInstance& instance_;
  std::vector<uint32_t> source_;
  std::vector<uint32_t> destination_;
};

}  // namespace vasquil_cli
