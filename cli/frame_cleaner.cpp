#include "frame_cleaner.h"

#include <cstring>

#include "frame_layout.h"

namespace vasquil_cli {

int64_t FrameCleaner::Clean(const uint8_t* rows, ptrdiff_t stride, uint8_t* cleaned,
                            ptrdiff_t cleanedStride, int32_t width, int32_t height) {
  if (instance_ == nullptr) {
    for (ptrdiff_t row = 0; row < height; ++row) {
      std::memcpy(cleaned + row * cleanedStride, rows + row * stride, size_t(width) * 4);
    }
    return 0;
  }
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  source_.resize(pixels);
  destination_.resize(pixels);
  FrameFromRows(rows, stride, width, height, source_.data());
  instance_->Run(source_.data(), destination_.data(), width, height);
  RowsFromFrame(destination_.data(), rows, stride, width, height, cleaned, cleanedStride);
  return CountBlended(source_.data(), destination_.data(), pixels);
}

}  // namespace vasquil_cli
