// Picture buffers for frames of one size and pixel format, taken from
// libavutil's buffer pools: a buffer comes back to its pool when the last
// reference to it goes (the encoder may keep one for a while), and the next
// frame takes it again. A run then writes into the same few frames instead
// of faulting in fresh pages for every one.
#pragma once

#include <mutex>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

namespace vasquil_frames {

// Neither copied nor moved: its mutex is neither.
class FramePool {
 public:
  ~FramePool();

  // Reserves the planes of `frame`, whose format, width and height are set,
  // as av_frame_get_buffer does. The pool takes the first frame's size and
  // format; a frame of another reserves its own buffers. Any thread may call.
  bool GetBuffer(AVFrame* frame);

 private:
  bool Configure(const AVFrame* frame);

  std::mutex mutex_;
  bool configured_ = false;
  bool pooled_ = false;  // false for formats this pool does not lay out
  int format_ = -1;
  int width_ = 0;
  int height_ = 0;
  int planes_ = 0;
  int linesize_[4] = {};
  AVBufferPool* pools_[4] = {};
};

}  // namespace vasquil_frames
