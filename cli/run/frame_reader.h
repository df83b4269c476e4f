// The reading stage of a run: decodes the input's frames into slots, only
// those of the part the command line chooses, with the packets of the
// other streams that go with them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "input/media_input.h"
#include "input/time_span.h"
#include "input/video_parts.h"
#include "output/frame_slot.h"

namespace vasquil_cli {

class FrameReader {
 public:
  // The part `span` asks for, into the output named `outputName`;
  // `pictureOut`: the output is a picture, which takes one frame. Seeks to
  // the part's start.
  // With `part`, the frames of that part instead, their times moved back to
  // start at 0.
  FrameReader(MediaInput& input, const SpanOptions& span, const std::string& outputName,
              bool pictureOut, const VideoPart* part = nullptr);

  // Fills the slot with the next frame; false at the end, or with failure().
  bool Read(FrameSlot& slot);
  const std::optional<Failure>& failure() const { return failure_; }
  // The packets of the other streams read after the last frame.
  const std::vector<Packet>& tail() const { return tail_; }
  // The frame's time in the output, in the input stream's time base.
  int64_t OutputTime(const AVFrame* frame) const;
  // The frames the run is to clean, where known (else 0).
  int64_t FrameCount() const;
  // Why a run that read no frame at all failed.
  Failure NothingRead() const;

 private:
  // The next frame of the part into `slot`: false at the end or on failure.
  bool ReadInPart(FrameSlot& slot);
  // Leaves in `packets` only those inside the part, their times moved.
  void KeepInPart(std::vector<Packet>& packets) const;

  MediaInput& input_;
  const std::string inputName_;
  const std::string outputName_;
  const bool pictureOut_;
  const int width_;
  const int height_;
  const TimeSpan span_;
  const bool partOnly_;         // only a part of a video, with --start, --duration or --frames
  const VideoPart* videoPart_;  // or one of the parts it is cut into
  std::optional<Failure> failure_;
  std::vector<Packet> tail_;
};

}  // namespace vasquil_cli
