// One filter instance's cleaning of live frames, in place in the frame OBS
// hands over: the frame layer turns it into the module's rows, the engine
// cleans them, and only the samples of blended pixels are written back, in
// the frame's own format; kept pixels and alpha stay OBS's own bytes.
// Everything a frame needs is reserved once per frame size and format and
// reused; a frame allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "frames/av_frame.h"
#include "frames/kept_pixels.h"
#include "frames/pixel_conversion.h"

namespace vasquil_obs {

class LiveCleaner {
 public:
  LiveCleaner() = default;
  LiveCleaner(const LiveCleaner&) = delete;
  LiveCleaner& operator=(const LiveCleaner&) = delete;

  enum class Outcome {
    kCleaned,         // blended pixels written back
    kNothingBlended,  // the frame is as it came
    kTooLarge,        // 2^28 pixels or more: passed through
    kNoMemory,        // its memory could not be reserved: passed through, tried again
    kCannotConvert,   // the frame layer cannot take the format: passed through
  };

  // `frame` points at the host's planes (frame_wrapping.h) and is written in
  // place. `thousandths` and `spacing` are the settings table's values.
  Outcome Clean(AVFrame* frame, int32_t thousandths, int32_t spacing);

  // The pixels the last cleaned frame blended.
  int64_t blended() const { return blended_; }

 private:
  bool Reserve(const AVFrame* frame);
  // The copy of the frame that formats merged through it need, made at the
  // first such frame of a size.
  bool ReserveKept(const AVFrame* frame);

  struct Release {
    size_t bytes;
    void operator()(uint32_t* pixels) const;
  };
  using Pixels = std::unique_ptr<uint32_t[], Release>;

  int width_ = 0;
  int height_ = 0;
  int format_ = -1;
  // The module's source and working frames, bottom-up as in its host.
  Pixels source_;
  Pixels working_;
  std::vector<uint8_t> alpha_;
  // The frame's samples as they came, for formats not merged in place: the
  // writer takes kept pixels from here while it writes the blends into the
  // host's frame, and a failed write is undone from here.
  vasquil_frames::Frame kept_;
  vasquil_frames::PixelConverter toRows_;
  vasquil_frames::KeptPixelWriter writer_;
  int64_t blended_ = 0;
};

}  // namespace vasquil_obs
