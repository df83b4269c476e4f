#include "frames/frame_pool.h"

#include <cstddef>
#include <cstdint>

#include "frames/frame_memory.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace vasquil_frames {
namespace {

// Rows start on this many bytes, as av_frame_get_buffer lays them out for
// the widest vector instructions, and every buffer has this much more at its
// end, for converters that read a little past the last pixel.
constexpr int kAlign = 64;
constexpr size_t kPadding = 64;

// A pool's buffers live as long as the run, so they come from the system
// directly rather than from the heaps. A buffer may outlive its pool, so it
// carries its own size (for unmapping) as its release's opaque word.
void ReleaseBuffer(void* size, uint8_t* data) {
  ReleaseFrameMemory(data, reinterpret_cast<uintptr_t>(size));
}

AVBufferRef* ReserveBuffer(void*, size_t size) {
  void* memory = ReserveFrameMemory(size);
  if (memory == nullptr) return nullptr;
  AVBufferRef* buffer = av_buffer_create(static_cast<uint8_t*>(memory), size, ReleaseBuffer,
                                         reinterpret_cast<void*>(uintptr_t{size}), 0);
  if (buffer == nullptr) ReleaseFrameMemory(memory, size);
  return buffer;
}

}  // namespace

FramePool::~FramePool() {
  // Buffers still held elsewhere keep their pool until they come back.
  for (AVBufferPool*& pool : pools_) av_buffer_pool_uninit(&pool);
}

bool FramePool::Configure(const AVFrame* frame) {
  configured_ = true;
  format_ = frame->format;
  width_ = frame->width;
  height_ = frame->height;
  const auto format = static_cast<AVPixelFormat>(frame->format);
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  // Palettes and hardware frames are laid out by av_frame_get_buffer alone.
  if (descriptor == nullptr || width_ <= 0 || height_ <= 0 ||
      (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL))) {
    return false;
  }
  // The narrowest padded width whose rows all start aligned.
  for (int padded = FFALIGN(width_, 16);; padded += 16) {
    if (av_image_fill_linesizes(linesize_, format, padded) < 0) return false;
    bool aligned = true;
    for (int plane = 0; plane < 4; ++plane) aligned = aligned && linesize_[plane] % kAlign == 0;
    if (aligned) break;
    if (padded > width_ + kAlign * 4) return false;
  }
  ptrdiff_t linesizes[4];
  for (int plane = 0; plane < 4; ++plane) linesizes[plane] = linesize_[plane];
  size_t sizes[4] = {};
  if (av_image_fill_plane_sizes(sizes, format, height_, linesizes) < 0) return false;
  for (int plane = 0; plane < 4 && sizes[plane] > 0; ++plane) {
    pools_[plane] = av_buffer_pool_init2(sizes[plane] + kPadding, nullptr, ReserveBuffer, nullptr);
    if (pools_[plane] == nullptr) return false;
    planes_ = plane + 1;
  }
  pooled_ = planes_ > 0;
  return pooled_;
}

bool FramePool::GetBuffer(AVFrame* frame) {
  {
    std::lock_guard lock(mutex_);
    if (!configured_) Configure(frame);
  }
  if (!pooled_ || frame->format != format_ || frame->width != width_ || frame->height != height_) {
    return av_frame_get_buffer(frame, 0) >= 0;
  }
  // The pools themselves hand out buffers safely from any thread.
  for (int plane = 0; plane < planes_; ++plane) {
    frame->buf[plane] = av_buffer_pool_get(pools_[plane]);
    if (frame->buf[plane] == nullptr) {
      av_frame_unref(frame);
      return false;
    }
    frame->data[plane] = frame->buf[plane]->data;
    frame->linesize[plane] = linesize_[plane];
  }
  frame->extended_data = frame->data;
  return true;
}

}  // namespace vasquil_frames
