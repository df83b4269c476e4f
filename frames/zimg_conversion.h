// YUV frames of the usual layouts (any subsampling, 8 to 16 bits) to the
// module's 32-bit rows and back through zimg: its matrix and range
// conversion in floating point, rounded once to the nearest value, and its
// chroma resampling at the frame's own chroma siting, at a fraction of the
// cost of swscale's most accurate mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace vasquil_frames {

class ZimgConversion {
 public:
  ZimgConversion();
  ~ZimgConversion();
  ZimgConversion(const ZimgConversion&) = delete;
  ZimgConversion& operator=(const ZimgConversion&) = delete;

  // Whether frames of this format go this way; the others go through
  // swscale.
  static bool Takes(int format);

  // A frame into top-first blue, green, red rows with a top byte of 0xFF.
  // False where the frame's format is not taken or zimg refuses it.
  bool ToBgra(const AVFrame* frame, uint8_t* rows, ptrdiff_t stride);
  // Blue, green, red rows (the top byte unread) into `frame`, in its
  // format and colour tags; only rows `first` to `last` (exclusive) of the
  // frame's samples need be right, and only those are written, with the
  // rows around them that chroma samples of theirs cover. The same
  // refusals as ToBgra.
  bool FromBgra(const uint8_t* rows, ptrdiff_t stride, AVFrame* frame, int first, int last);

  // One built conversion and its buffers.
  struct Graph;

 private:
  std::unique_ptr<Graph> toRgb_;
  std::unique_ptr<Graph> fromRgb_;
};

}  // namespace vasquil_frames
