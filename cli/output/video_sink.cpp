/*
 * Turns cleaned frames into encoded video through a VideoOutput opened on the target's temporary
 * name. Make runs on the worker threads and only fills an encoder frame, while Write gets those
 * frames back in frame order and does the encoding. Finish passes on the closing packets, and the
 * caller renames the temporary file only after it has succeeded.
 */
#include "output/video_sink.h"

#include "common/printable_text.h"

namespace vasquil_cli {

Result<std::unique_ptr<VideoSink>> VideoSink::Open(const SinkTarget& target, RunResult* result) {
  auto video =
      VideoOutput::Open(target.name, target.output.temporary(), target.input,
                        target.input.decoder->width, target.encoder, 0, true, target.forJoin);
  if (!video) return video.failure();
  result->notices = (*video)->notices();
  return std::unique_ptr<VideoSink>(
      new VideoSink(video.take(), Printable(target.name), target.workers, result));
}

VideoSink::VideoSink(std::unique_ptr<VideoOutput> video, std::string name, unsigned workers,
                     RunResult* result)
    : video_(std::move(video)), name_(std::move(name)), writers_(workers), result_(result) {}

std::optional<Failure> VideoSink::Make(unsigned worker, const CleanedFrame& frame,
                                       SinkFrame& made) {
  // The encoder's frame is filled straight from the cleaned rows.
  made.encoded = video_->NewFrame();
  if (!made.encoded) return OutOfMemory(name_);
  AVFrame* out = made.encoded.get();
  out->pts = frame.pts;
  // Workers run this at the same time, so each uses its own writer; a worker number must stay
  // below the count given to Open. The flag tells Fill that the input frame was wholly opaque.
  if (!writers_[worker].Fill(frame.decoded, frame.cleanedRows, frame.stride, frame.blended,
                             frame.alpha == nullptr, out)) {
    return CannotConvert(name_, frame.index, out->format);
  }
  return std::nullopt;
}

std::optional<Failure> VideoSink::Write(const FrameSlot& slot, SinkFrame& made) {
  if (auto failure = video_->WritePackets(slot.others)) return failure;
  // An empty alphaDropped marks that nothing was reported yet, so the first frame with
  // transparency sets the line and later ones leave it.
  if (video_->dropsAlpha() && slot.alphaUsed && result_->alphaDropped.empty()) {
    result_->alphaDropped = name_ + ": the " + video_->encoderName() +
                            " encoder has no alpha; written without the input's transparency";
  }
  return video_->WriteFrame(made.encoded);
}

std::optional<Failure> VideoSink::Finish(const std::vector<Packet>& tail) {
  return video_->Finish(tail);
}

}  // namespace vasquil_cli
