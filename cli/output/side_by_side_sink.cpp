/*
 * Builds a double-size frame with the input on one side and the cleaned version on the other, and
 * sends it to a video or a still picture. Whether video_ is null decides between the two in Make,
 * Write and Finish. For a video, Make composes and converts each frame, and Write passes it on to
 * the VideoOutput; for a picture, only frame 0 is composed, Write keeps its rows, and Finish
 * encodes them.
 */
#include "output/side_by_side_sink.h"

#include "common/printable_text.h"
#include "output/output_names.h"
#include "output/picture_metadata.h"

namespace vasquil_cli {

Result<std::unique_ptr<SideBySideSink>> SideBySideSink::Open(const SinkTarget& target) {
  const InputView& input = target.input;
  // No rotation tag is left to turn the upright halves again.
  const vasquil_frames::Turn turn =
      input.isPicture ? vasquil_frames::TurnOfOrientation(PictureOrientation(input.path, input.pictureBytes))
                      : vasquil_frames::TurnOfStream(input.videoStream());
  std::unique_ptr<SideBySideSink> sink(new SideBySideSink(target, turn));
  // Returning before a VideoOutput is opened leaves video_ null, which marks the sink as a
  // picture's.
  if (IsPictureName(target.name)) return sink;
  auto video =
      VideoOutput::Open(target.name, target.output.temporary(), input, sink->combinedWidth_,
                        target.encoder, sink->combinedHeight_, turn.upright());
  if (!video) return video.failure();
  sink->video_ = video.take();
  return sink;
}

// For a 1920x1080 input the combined size is 3840x1080, or 2160x1920 when the turn is sideways.
// Members are initialised in the order the header declares them, so width_, height_ and turn_ must
// stay declared before the combined sizes.
SideBySideSink::SideBySideSink(const SinkTarget& target, vasquil_frames::Turn turn)
    : target_(target.name),
      temporary_(target.output.temporary()),
      width_(target.input.decoder->width),
      height_(target.input.decoder->height),
      turn_(turn),
      combinedWidth_(2 * (turn.sideways() ? height_ : width_)),
      combinedHeight_(turn.sideways() ? width_ : height_),
      converters_(target.workers) {}

std::optional<Failure> SideBySideSink::Make(unsigned worker, const CleanedFrame& frame,
                                            SinkFrame& made) {
  // A picture is of the first frame alone.
  if (!video_ && frame.index != 0) return std::nullopt;
  // Rows are packed BGRA at 4 bytes a pixel with no padding, so a combined width of 3840 gives a
  // stride of 15360. Finish computes the same stride and must agree with this.
  const ptrdiff_t stride = ptrdiff_t(combinedWidth_) * 4;
  made.rows.resize(size_t(stride) * size_t(combinedHeight_));
  vasquil_frames::PlaceSideBySide(frame.sourceRows, frame.stride, frame.cleanedRows, frame.stride,
                                  frame.alpha, width_, height_, made.rows.data(), stride, turn_);
  if (!video_) return std::nullopt;
  made.encoded = video_->NewFrame();
  if (!made.encoded) return OutOfMemory(Printable(target_));
  made.encoded->pts = frame.pts;
  // Each worker uses the converter at its own index, so converters are not shared between workers;
  // `worker` must be below target.workers.
  if (!converters_[worker].FromBgra(made.rows.data(), stride, made.encoded.get())) {
    return CannotConvert(Printable(target_), frame.index, made.encoded->format);
  }
  return std::nullopt;
}

std::optional<Failure> SideBySideSink::Write(const FrameSlot& slot, SinkFrame& made) {
  if (video_) {
    if (auto failure = video_->WritePackets(slot.others)) return failure;
    return video_->WriteFrame(made.encoded);
  }
  if (slot.index == 0) {
    // The rows move out of the slot, which gets fresh ones should another
    // frame come.
    rows_ = std::move(made.rows);
    format_ = static_cast<AVPixelFormat>(slot.decoded->format);
    tags_ = vasquil_frames::ColourTags::Of(slot.decoded.get());
    alphaUsed_ = slot.alphaUsed;
  }
  return std::nullopt;
}

std::optional<Failure> SideBySideSink::Finish(const std::vector<Packet>& tail) {
  if (video_) return video_->Finish(tail);
  // `decoded` stays null because the input's frame has neither the size nor the layout of the
  // combined one, so WritePicture converts the rows alone. The sample aspect stays at 0/1.
  PictureSource picture;
  picture.format = format_;
  picture.tags = tags_;
  picture.alphaUsed = alphaUsed_;
  picture.rows = rows_.data();
  picture.stride = ptrdiff_t(combinedWidth_) * 4;
  picture.width = combinedWidth_;
  picture.height = combinedHeight_;
  bool alphaDropped = false;
  return WritePicture(temporary_, target_, picture, &alphaDropped);
}

}  // namespace vasquil_cli
