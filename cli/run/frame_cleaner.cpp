#include "run/frame_cleaner.h"

#include <new>

#include "frames/frame_layout.h"
#include "frames/frame_memory.h"

namespace vasquil_cli {

void FrameCleaner::Release::operator()(uint32_t* pixels) const {
  vasquil_frames::ReleaseFrameMemory(pixels, bytes);
}

FrameCleaner::Pixels FrameCleaner::Reserve(size_t pixels) {
  // Every pixel is written before it is read, so the memory comes as the
  // system gives it, with no clearing pass of its own.
  const size_t bytes = pixels * sizeof(uint32_t);
  void* memory = vasquil_frames::ReserveFrameMemory(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return Pixels(static_cast<uint32_t*>(memory), Release{bytes});
}

uint8_t* FrameCleaner::SourceRows(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Sized once for the run's frames; growing only, so later frames reuse it.
  if (capacity_ < pixels) {
    source_.reset();
    destination_.reset();
    capacity_ = 0;  // until both are reserved: a reservation may throw
    source_ = Reserve(pixels);
    if (instance_ != nullptr) destination_ = Reserve(pixels);
    capacity_ = pixels;
  }
  return vasquil_frames::TopFirstRows(source_.get(), width, height);
}

ptrdiff_t FrameCleaner::rowStride() const {
  return vasquil_frames::TopFirstStride(width_);
}

int64_t FrameCleaner::Clean() {
  if (instance_ == nullptr) return 0;
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  // The module reserves its working frame, a frame of pixels, from the C
  // library's heap at every run and frees it before it returns. Between runs
  // this cleaner holds a block of that size and frees it just before the
  // run, so the module's reservation is handed that same block, its pages
  // already in memory, rather than fresh pages wherever the codecs' own
  // reservations have left room; the block is taken back once the module
  // has freed it.
  heldWorking_.reset();
  instance_->Run(source_.get(), destination_.get(), width_, height_);
  heldWorking_.reset(std::malloc(pixels * sizeof(uint32_t)));
  return vasquil_frames::CountBlended(destination_.get(), pixels);
}

const uint8_t* FrameCleaner::CleanedRows() {
  return vasquil_frames::TopFirstRows(instance_ != nullptr ? destination_.get() : source_.get(),
                                      width_, height_);
}

}  // namespace vasquil_cli
