/*
 * Holds on to frame 0 of a run and, once the run ends, encodes it and then adds the input's
 * metadata to the written file. Write takes its own reference to the decoded frame but only
 * borrows the pointer to the cleaned rows, so those rows must stay in place and unchanged until
 * Finish. Finish relies on a Write of frame 0 having succeeded before it.
 */
#include "output/picture_sink.h"

#include "common/printable_text.h"
#include "frames/frame_layout.h"
#include "output/picture_metadata.h"
#include "output/picture_writer.h"

namespace vasquil_cli {

PictureSink::PictureSink(const SinkTarget& target, RunResult* result)
    : input_(target.input.path),
      inputBytes_(target.input.pictureBytes),
      target_(target.name),
      temporary_(target.output.temporary()),
      width_(target.input.decoder->width),
      height_(target.input.decoder->height),
      result_(result) {}

std::optional<Failure> PictureSink::Write(const FrameSlot& slot, SinkFrame&) {
  if (slot.index != 0) return std::nullopt;
  // A null decoded_ means the allocation in the header failed, which is reported here, at its
  // first use.
  if (!decoded_ || av_frame_ref(decoded_.get(), slot.decoded.get()) < 0) {
    return OutOfMemory(Printable(target_));
  }
  rows_ = slot.cleanedRows;
  blended_ = slot.blended;
  alphaUsed_ = slot.alphaUsed;
  return std::nullopt;
}

std::optional<Failure> PictureSink::Finish(const std::vector<Packet>&) {
  PictureSource picture;
  picture.decoded = decoded_.get();
  picture.format = static_cast<AVPixelFormat>(decoded_->format);
  picture.tags = vasquil_frames::ColourTags::Of(decoded_.get());
  picture.rows = rows_;
  picture.stride = vasquil_frames::TopFirstStride(width_);
  picture.width = width_;
  picture.height = height_;
  picture.blended = blended_;
  picture.alphaUsed = alphaUsed_;
  const AVRational aspect = decoded_->sample_aspect_ratio;
  if (aspect.num > 0 && aspect.den > 0) {
    // Both terms are brought down to at most 65535; an unset aspect such as 0/1 skips this and
    // keeps the default 0/1.
    av_reduce(&picture.sampleAspect.num, &picture.sampleAspect.den, aspect.num, aspect.den, 65535);
  }
  bool alphaDropped = false;
  if (auto failure = WritePicture(temporary_, target_, picture, &alphaDropped)) return failure;
  const std::string name = Printable(target_);
  if (alphaDropped) {
    result_->alphaDropped =
        name + ": the format has no alpha; written without the input's transparency";
  }
  // Comes after WritePicture, which truncates temporary_ and would discard anything put there
  // earlier.
  Result<std::string> notice = CopyPictureMetadata(input_, inputBytes_, temporary_, target_);
  if (!notice) return notice.failure();
  if (!notice->empty()) result_->notices.push_back(*notice);
  return std::nullopt;
}

}  // namespace vasquil_cli
