/*
 * Carries one frame at a time through the filter: SourceRows() fixes the size and buffers that
 * Clean(), rowStride() and CleanedRows() then rely on, so it comes first for each frame.
 */
#include "frame_cleaner.h"

#include "frame_layout.h"

namespace vasquil_cli {

uint8_t* FrameCleaner::SourceRows(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Sized once for the run's frames; growing only, so later frames reuse it.
  if (source_.size() < pixels) source_.resize(pixels);
  // Without an instance this stays empty, since CleanedRows() then points into the source. Growing
  // either buffer can move it, so row pointers from earlier frames must not be kept.
  if (instance_ != nullptr && destination_.size() < pixels) destination_.resize(pixels);
  return TopFirstRows(source_.data(), width, height);
}

ptrdiff_t FrameCleaner::rowStride() const {
  return TopFirstStride(width_);
}

int64_t FrameCleaner::Clean() {
  if (instance_ == nullptr) return 0;
  instance_->Run(source_.data(), destination_.data(), width_, height_);
  // Not source_.size(), which may be larger: after a 1920x1080 frame, a 640x480 one uses 307200 of
  // 2073600 words, and the rest is stale.
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  return CountBlended(source_.data(), destination_.data(), pixels);
}

const uint8_t* FrameCleaner::CleanedRows() {
  return TopFirstRows(instance_ != nullptr ? destination_.data() : source_.data(), width_, height_);
}

}  // namespace vasquil_cli
