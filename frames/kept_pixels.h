// The encoder's frame made from the input's own samples wherever the module
// kept a pixel, and from the module's blend only where it blended: the
// module leaves a kept pixel's top byte as it came (the tool gives it 0xFF)
// and clears it where it blends, so the cleaned rows mark which is which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "frames/av_frame.h"
#include "frames/pixel_conversion.h"
#include "frames/yuv420_conversion.h"

namespace vasquil_frames {

// `out` holds the module's cleaned rows converted; every sample of it whose
// pixels were all kept (in 4:2:0 a chroma sample covers four) becomes
// `kept`'s, which is in the same format and size, and so does its alpha.
// In packed 4:2:2 as in planar, a luma sample is its own pixel's and the
// pair's chroma the input's where both pixels were kept.
// `marks` are the cleaned rows, top first, `marksStride` bytes apart.
void MergeKeptPixels(const AVFrame* kept, const uint8_t* marks, ptrdiff_t marksStride,
                     AVFrame* out);

// The first row with a blended pixel and the one after the last such row
// of the cleaned rows; an empty span where none blended.
std::pair<int, int> BlendedRows(const uint8_t* marks, ptrdiff_t stride, int width, int height);

// For a benchmark that measures what keeping the input's samples costs:
// every Fill from then on converts every pixel from the module's rows.
void ConvertEveryPixel(bool every);

// One worker's way from a decoded frame and its cleaned rows to the
// encoder's frame; kept between frames, not shared between threads.
class KeptPixelWriter {
 public:
  // Fills `out`, whose format, size and colour tags are set and whose
  // buffers are reserved. `blended` is the number of pixels the module
  // blended; `opaque` says that every pixel of the input is. The input's
  // samples are converted to `out`'s format first where the two differ.
  bool Fill(const AVFrame* decoded, const uint8_t* cleaned, ptrdiff_t stride, int64_t blended,
            bool opaque, AVFrame* out);
  // Fill where the blended pixels are not counted yet: they are counted
  // into `blended` in the same pass that writes them where the format
  // allows it.
  bool FillCounting(const AVFrame* decoded, const uint8_t* cleaned, ptrdiff_t stride, bool opaque,
                    AVFrame* out, int64_t* blended);
  // The blends written straight into `frame`, which holds the input's own
  // samples, where its format allows it (8-bit 4:2:0): only the samples of
  // blended pixels are written, and the blended pixels counted into
  // `blended`. `rows` are the cleaned rows' BlendedRows. False, nothing
  // written, where the format does not allow it.
  bool BlendInPlace(const uint8_t* cleaned, ptrdiff_t stride, std::pair<int, int> rows,
                    AVFrame* frame, int64_t* blended);

 private:
  PixelConverter fromModule_;
  PixelConverter fromInput_;
  Yuv420Conversion yuv420_;
  Frame kept_;
};

}  // namespace vasquil_frames
