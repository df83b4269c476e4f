// Where the samples of a YUV format lie: the three components each in a
// plane of its own (yuv420p), chroma pairs interleaved (nv12, p010), or all
// three in one row (yuyv422, uyvy422), read from the format's descriptor so
// that every depth and subsampling of those kinds is one description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace vasquil_frames {

struct YuvLayout {
  int depth = 8;  // bits of a sample's value
  int bytes = 1;  // bytes of a sample's word in memory: 1 or 2
  int shift = 0;  // of the value within its word (p010's 6)
  int log2ChromaWidth = 0;
  int log2ChromaHeight = 0;
  // For luma, blue-difference and red-difference chroma: the plane, and the
  // first sample and the step between samples within a row, in words.
  int plane[3] = {0, 1, 2};
  int offset[3] = {0, 0, 0};
  int step[3] = {1, 1, 1};

  // Each component in a plane of its own, sample after sample, unshifted.
  bool planar() const;
};

// The layout of a native-endian YUV format of 8 to 16 bits a sample without
// alpha whose samples lie in one of those ways; nothing for others.
std::optional<YuvLayout> YuvLayoutOf(AVPixelFormat format);

}  // namespace vasquil_frames
