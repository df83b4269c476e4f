// Decoded frames to the module's 32-bit rows and back, in the colour matrix,
// range and chroma siting each side's frames are tagged with: 8-bit 4:2:0
// of the common matrices and sitings through our own kernels, the other YUV
// of the usual layouts through zimg, the rest through libswscale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace vasquil_frames {

class Yuv420Conversion;
class ZimgConversion;

// True for formats with more than 8 bits in a channel.
bool IsDeeperThanEightBits(AVPixelFormat format);
// Luma and two chroma components (not RGB, not paletted).
bool IsYuv(AVPixelFormat format);
// The YUVJ formats, full range by their name alone.
bool IsJpegRange(AVPixelFormat format);
bool HasAlpha(AVPixelFormat format);

// One conversion, kept between frames of one size and format; not shared
// between threads.
class PixelConverter {
 public:
  PixelConverter();
  ~PixelConverter();
  PixelConverter(const PixelConverter&) = delete;
  PixelConverter& operator=(const PixelConverter&) = delete;

  // A frame into top-first blue, green, red, alpha rows of `stride` bytes.
  bool ToBgra(const AVFrame* frame, uint8_t* rows, ptrdiff_t stride);
  // A frame into the module's source rows: blue, green, red and a top byte
  // of 0xFF, which the module keeps where it keeps a pixel and clears where
  // it blends. The frame's alpha goes to `alpha`, a byte a pixel, top row
  // first; it is left empty for a frame without alpha or wholly opaque.
  bool ToModuleRows(const AVFrame* frame, uint8_t* rows, ptrdiff_t stride,
                    std::vector<uint8_t>* alpha);
  // Rows of `stride` bytes into `frame`, whose format, size and colour tags
  // are set and whose buffers are reserved.
  bool FromBgra(const uint8_t* rows, ptrdiff_t stride, AVFrame* frame);
  // FromBgra, where only the frame's rows `first` to `last` (exclusive)
  // need be right: the conversion reaches no further than their samples
  // and what the chroma filter needs around them, and rows beyond are
  // left as they were or hold values of no use.
  bool FromBgraRows(const uint8_t* rows, ptrdiff_t stride, AVFrame* frame, int first, int last);
  // One frame into another of the same size, each in its own format and
  // colour tags.
  bool Convert(const AVFrame* from, AVFrame* to);

 private:
  SwsContext* context_ = nullptr;
  std::unique_ptr<Yuv420Conversion> yuv420_;
  std::unique_ptr<ZimgConversion> zimg_;
};

}  // namespace vasquil_frames
