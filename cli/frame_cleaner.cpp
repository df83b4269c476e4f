#include "frame_cleaner.h"

#include <sys/mman.h>

#include <new>

#include "frame_layout.h"

namespace vasquil_cli {

FrameCleaner::Pixels FrameCleaner::Reserve(size_t pixels) {
  // Every pixel is written before it is read, so the frames are not
  // cleared first; and in huge pages where the system gives them, a frame
  // of megabytes faults in a few pages instead of thousands.
  constexpr size_t kHugePage = size_t{2} << 20;
  const size_t bytes = (pixels * sizeof(uint32_t) + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, bytes);
  if (memory == nullptr) throw std::bad_alloc();
  madvise(memory, bytes, MADV_HUGEPAGE);
  return Pixels(static_cast<uint32_t*>(memory));
}

uint8_t* FrameCleaner::SourceRows(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Sized once for the run's frames; growing only, so later frames reuse it.
  if (capacity_ < pixels) {
    source_.reset();
    destination_.reset();
    source_ = Reserve(pixels);
    if (instance_ != nullptr) destination_ = Reserve(pixels);
    capacity_ = pixels;
  }
  return TopFirstRows(source_.get(), width, height);
}

ptrdiff_t FrameCleaner::rowStride() const {
  return TopFirstStride(width_);
}

int64_t FrameCleaner::Clean() {
  if (instance_ == nullptr) return 0;
  instance_->Run(source_.get(), destination_.get(), width_, height_);
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  return CountBlendedAndKeepAlpha(source_.get(), destination_.get(), pixels);
}

const uint8_t* FrameCleaner::CleanedRows() {
  return TopFirstRows(instance_ != nullptr ? destination_.get() : source_.get(), width_, height_);
}

}  // namespace vasquil_cli
