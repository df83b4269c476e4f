// 8-bit 4:2:0 frames (yuv420p, its full-range yuvj420p, nv12) in BT.601 or
// BT.709, chroma sited left (MPEG-2) or centred (MPEG-1, JPEG, untagged),
// to the module's 32-bit rows and back through our own row kernels: the
// matrix in fixed point, rounded once; chroma resampled with a four-tap
// Catmull-Rom filter on the way in and made on the way back from the mean
// of each sample's pixels (across a left-sited sample, 1-2-1 around it),
// the kept pixels' samples taken in the same pass that writes the blends.
// Other frames go through zimg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

namespace vasquil_frames {

class Yuv420Conversion {
 public:
  // Whether frames of this format and these tags go this way.
  static bool Takes(const AVFrame* frame);

  // A frame into top-first blue, green, red rows with a top byte of 0xFF.
  void ToBgra(const AVFrame* frame, uint8_t* rows, ptrdiff_t stride);
  // `out` (the format, size and tags of `kept`) made from the cleaned rows
  // (`stride` bytes apart, top first) where pixels blended and from
  // `kept`'s samples elsewhere; only rows `first` to `last` (exclusive) are
  // converted, the rest copied. Returns the pixels blended in those rows.
  // Without `kept`, every pixel of those rows is converted (and those
  // around them that share their chroma samples), the others left alone.
  // `kept` may be `out` itself, holding the input's samples: then only the
  // blends are written into it.
  int64_t WriteBlends(const AVFrame* kept, const uint8_t* cleaned, ptrdiff_t stride, int first,
                      int last, AVFrame* out);

 private:
  std::vector<uint8_t> samples_;
  std::vector<int16_t> full_;
};

}  // namespace vasquil_frames
