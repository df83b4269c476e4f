// The output as a video: each cleaned frame encoded into the container, the
// input's kept pixels as they were, with the other streams copied beside it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/run_result.h"
#include "frames/kept_pixels.h"
#include "output/frame_sink.h"
#include "output/video_output.h"

namespace vasquil_cli {

class VideoSink : public FrameSink {
 public:
  // The output's lines go to `result`.
  static Result<std::unique_ptr<VideoSink>> Open(const SinkTarget& target, RunResult* result);

  std::optional<Failure> Make(unsigned worker, const CleanedFrame& frame, SinkFrame& made) override;
  std::optional<Failure> Write(const FrameSlot& slot, SinkFrame& made) override;
  std::optional<Failure> Finish(const std::vector<Packet>& tail) override;
  bool filling() const override { return video_->filling(); }

 private:
  VideoSink(std::unique_ptr<VideoOutput> video, std::string name, unsigned workers,
            RunResult* result);

  std::unique_ptr<VideoOutput> video_;
  std::string name_;
  std::vector<vasquil_frames::KeptPixelWriter> writers_;  // one a worker
  RunResult* result_;
};

}  // namespace vasquil_cli
