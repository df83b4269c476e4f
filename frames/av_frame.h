// A decoded or encoder-bound frame owned by one holder: freed (its buffers'
// references dropped) when the holder goes.
#pragma once

#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace vasquil_frames {

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

}  // namespace vasquil_frames
