/*
 * Turns the input into numbered frames, cut to what the run covers: the whole video, a time span
 * or one part of a cut video. The constructor notes the expected picture size and seeks near the
 * start. Each Read then has ReadInPart step the decoder past frames that come too early, and
 * KeepInPart sorts out the other streams' packets gathered on the way. Read returns false both at
 * the end and on failure, so a caller tells them apart by failure_.
 */
#include "run/frame_reader.h"

#include "common/printable_text.h"

namespace vasquil_cli {

FrameReader::FrameReader(MediaInput& input, const SpanOptions& span, const std::string& outputName,
                         bool pictureOut, const VideoPart* part)
    : input_(input),
      inputName_(input.name()),
      outputName_(Printable(outputName)),
      pictureOut_(pictureOut),
      width_(input.decoder()->width),
      height_(input.decoder()->height),
      span_(span, input.format(), input.videoStream()),
      partOnly_(span_.narrowed() && !input.isPicture()),
      videoPart_(part) {
  if (partOnly_ && span_.start() > 0) input_.SeekTo(span_.start());
  if (videoPart_ != nullptr && videoPart_->firstFrame > 0) {
    // To the key frame at or before the part's first frame.
    const AVStream* video = input_.videoStream();
    // The part's begin is a stream timestamp, which includes the container's start time, so that
    // is subtracted: a begin at 5,400,000 microseconds with a start of 1,400,000 seeks to
    // 4,000,000. Rounding down keeps the target from landing just after the frame.
    const int64_t origin =
        input_.format()->start_time != AV_NOPTS_VALUE ? input_.format()->start_time : 0;
    input_.SeekTo(av_rescale_q_rnd(videoPart_->begin, video->time_base, AVRational{1, AV_TIME_BASE},
                                   AV_ROUND_DOWN) -
                  origin);
  }
}

bool FrameReader::Read(FrameSlot& slot) {
  // The slot's frame is reserved with the slot, where nothing can fail.
  if (!slot.decoded) {
    failure_ = OutOfMemory(inputName_);
    return false;
  }
  av_frame_unref(slot.decoded.get());
  slot.others.clear();
  // A picture is its first frame.
  if (input_.isPicture() && slot.index >= 1) return false;
  if (partOnly_ && span_.Full(slot.index)) return false;
  // The index counts from 0, so a part of 100 frames ends at index 100 without decoding further.
  if (videoPart_ != nullptr && slot.index >= videoPart_->frames) return false;
  if (!ReadInPart(slot)) {
    // Packets gathered after the last frame have no frame to travel with, so they move to tail_.
    for (Packet& packet : slot.others) tail_.push_back(std::move(packet));
    slot.others.clear();
    KeepInPart(tail_);
    return false;
  }
  KeepInPart(slot.others);
  const AVFrame* frame = slot.decoded.get();
  if (frame->width != width_ || frame->height != height_) {
    failure_ = Failed(inputName_ + ": the picture size changes at frame " +
                      std::to_string(slot.index + 1) + " (" + std::to_string(width_) + "x" +
                      std::to_string(height_) + " to " + std::to_string(frame->width) + "x" +
                      std::to_string(frame->height) + ")");
    return false;
  }
  // A video of one frame passes as a picture; only a second decoded frame shows that there are
  // more.
  if (pictureOut_ && slot.index >= 1) {
    failure_ = BadCommandLine(outputName_ + ": " + inputName_ +
                              " has more than one frame; a video is written as a video file "
                              "(.mkv, .mp4, ...)");
    return false;
  }
  return true;
}

bool FrameReader::ReadInPart(FrameSlot& slot) {
  const AVRational timeBase = input_.videoStream()->time_base;
  AVFrame* frame = slot.decoded.get();
  // Frames before --start are decoded from the key frame before it, not cleaned.
  for (;;) {
    av_frame_unref(frame);
    const Result<MediaInput::Step> step = input_.Next(frame, &slot.others);
    if (!step) {
      failure_ = step.failure();
      return false;
    }
    if (*step == MediaInput::Step::kEnd) return false;
    if (videoPart_ != nullptr) {
      const int64_t time = frame->best_effort_timestamp;
      if (time != AV_NOPTS_VALUE && time < videoPart_->begin) continue;
      // The end is exclusive: with begin 3000 and end 6000, frames at 3000 and 5999 are kept and
      // one at 6000 ends the reading. A frame without a time counts as inside.
      return time == AV_NOPTS_VALUE || time < videoPart_->end;
    }
    if (!partOnly_) return true;
    if (span_.Before(frame->best_effort_timestamp, timeBase)) continue;
    return !span_.After(frame->best_effort_timestamp, timeBase);
  }
}

void FrameReader::KeepInPart(std::vector<Packet>& packets) const {
  // A part is its video alone: the join takes the rest from the whole.
  if (videoPart_ != nullptr) {
    packets.clear();
    return;
  }
  if (!partOnly_) return;
  std::erase_if(packets, [&](Packet& packet) {
    // Each stream has its own time base, so the packet's own stream must be looked up.
    const AVStream* stream = input_.format()->streams[packet->stream_index];
    return !span_.Keep(packet.get(), stream->time_base,
                       stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE);
  });
}

int64_t FrameReader::OutputTime(const AVFrame* frame) const {
  // A frame at 12000 in a part that begins at 9000 comes out at 3000. One without a time falls
  // through to the cases below.
  if (videoPart_ != nullptr && frame->best_effort_timestamp != AV_NOPTS_VALUE) {
    return frame->best_effort_timestamp - videoPart_->begin;
  }
  return partOnly_ ? span_.Moved(frame->best_effort_timestamp, input_.videoStream()->time_base)
                   : frame->best_effort_timestamp;
}

int64_t FrameReader::FrameCount() const {
  if (videoPart_ != nullptr) return videoPart_->frames;
  if (!partOnly_) return input_.videoStream()->nb_frames;
  return span_.FrameCount(input_.videoStream()->avg_frame_rate).value_or(0);
}

Failure FrameReader::NothingRead() const {
  if (videoPart_ != nullptr) {
    return Failed(inputName_ + ": no frame of part " + PartLabel(videoPart_->choice) + " decodes");
  }
  if (partOnly_ && span_.start() > 0) return Failed(inputName_ + ": no frame from --start on");
  return Failed(input_.NoFrameText());
}

}  // namespace vasquil_cli
