// The output as a picture: the run's one frame written in the format its
// name asks for, from the input's own samples where the module kept a
// pixel, with the input picture's metadata.
#pragma once

#include <string>
#include <vector>

#include "common/run_result.h"
#include "output/frame_sink.h"

namespace vasquil_cli {

class PictureSink : public FrameSink {
 public:
  // The output's lines go to `result`.
  PictureSink(const SinkTarget& target, RunResult* result);

  // Nothing to make: the cleaned rows are written as the worker left them.
  std::optional<Failure> Make(unsigned, const CleanedFrame&, SinkFrame&) override {
    return std::nullopt;
  }
  std::optional<Failure> Write(const FrameSlot& slot, SinkFrame& made) override;
  std::optional<Failure> Finish(const std::vector<Packet>& tail) override;

 private:
  const std::string input_;
  const std::vector<uint8_t>* inputBytes_;  // null: read again by its name
  const std::string target_;
  const std::string temporary_;
  const int width_;
  const int height_;
  RunResult* result_;
  // The first frame: the decoded one, whose kept pixels are written, and
  // the cleaned rows, which stay in the worker's frame: a picture's run
  // reads no second frame (one would end it), so no worker cleans another.
  vasquil_frames::Frame decoded_{av_frame_alloc()};
  const uint8_t* rows_ = nullptr;
  int64_t blended_ = 0;
  bool alphaUsed_ = false;
};

}  // namespace vasquil_cli
