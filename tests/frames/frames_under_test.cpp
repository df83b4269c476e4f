/*
 * Builds a tagged frame of its own for a test, with buffers from libavutil rather than a pool, and
 * hands it over as the sole owner.
 */
#include "frames_under_test.h"

#include <algorithm>
#include <cstdint>

namespace vasquil_test {

vasquil_frames::Frame NewFrame(AVPixelFormat format, int width, int height, AVColorSpace matrix,
                               AVColorRange range, AVChromaLocation siting) {
  vasquil_frames::Frame frame(av_frame_alloc());
  if (!frame) return frame;
  frame->format = format;
  frame->width = width;
  frame->height = height;
  frame->colorspace = matrix;
  frame->color_range = range;
  frame->chroma_location = siting;
  if (av_frame_get_buffer(frame.get(), 0) < 0) {
    frame.reset();
    return frame;
  }
  // Writers that add their bits to those there (av_write_image_line2) start
  // from zeros.
  for (int plane = 0; plane < 4 && frame->buf[plane] != nullptr; ++plane) {
    // The whole buffer is cleared, row padding included, so its contents do not depend on what the
    // allocator returned.
    std::fill_n(frame->buf[plane]->data, frame->buf[plane]->size, uint8_t{0});
  }
  return frame;
}

}  // namespace vasquil_test
