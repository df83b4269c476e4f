#include "frame_cleaner.h"

#include "frame_layout.h"

namespace vasquil_cli {

void FrameCleaner::Clean(const uint8_t* rows, uint8_t* cleaned, int32_t width, int32_t height) {
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  source_.resize(pixels);
  destination_.resize(pixels);
  FrameFromRows(rows, width, height, source_.data());
  instance_.Run(source_.data(), destination_.data(), width, height);
  RowsFromFrame(destination_.data(), rows, width, height, cleaned);
}

}  // namespace vasquil_cli
