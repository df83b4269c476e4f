// The side-by-side output: the input and the cleaned frame next to each
// other, both turned upright as a viewer would turn the whole, written as a
// video of every frame or as a picture of the first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frames/pixel_conversion.h"
#include "frames/side_by_side.h"
#include "output/frame_sink.h"
#include "output/picture_writer.h"
#include "output/video_output.h"

namespace vasquil_cli {

class SideBySideSink : public FrameSink {
 public:
  // A picture when --side-by-side names one, else a video.
  static Result<std::unique_ptr<SideBySideSink>> Open(const SinkTarget& target);

  std::optional<Failure> Make(unsigned worker, const CleanedFrame& frame, SinkFrame& made) override;
  std::optional<Failure> Write(const FrameSlot& slot, SinkFrame& made) override;
  std::optional<Failure> Finish(const std::vector<Packet>& tail) override;

 private:
  SideBySideSink(const SinkTarget& target, vasquil_frames::Turn turn);

  const std::string target_;
  const std::string temporary_;
  const int width_;  // the input's
  const int height_;
  const vasquil_frames::Turn turn_;
  // Both halves, turned: twice the width, or twice the height when sideways.
  const int combinedWidth_;
  const int combinedHeight_;
  std::unique_ptr<VideoOutput> video_;                      // null for a picture
  std::vector<vasquil_frames::PixelConverter> converters_;  // one a worker, for the video
  // For a picture: the first frame's combined rows, and what of the input
  // its encoder follows.
  std::vector<uint8_t> rows_;
  AVPixelFormat format_ = AV_PIX_FMT_NONE;
  vasquil_frames::ColourTags tags_;
  bool alphaUsed_ = false;
};

}  // namespace vasquil_cli
