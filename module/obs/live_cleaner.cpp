#include "live_cleaner.h"

#include "engine/engine.h"
#include "frames/frame_layout.h"
#include "frames/frame_memory.h"
#include "platform/floating_point_state.h"
#include "settings/threshold_conversion.h"

namespace vasquil_obs {

void LiveCleaner::Release::operator()(uint32_t* pixels) const {
  vasquil_frames::ReleaseFrameMemory(pixels, bytes);
}

bool LiveCleaner::Reserve(const AVFrame* frame) {
  if (source_ && frame->width == width_ && frame->height == height_ && frame->format == format_) {
    return true;
  }
  source_.reset();
  working_.reset();
  kept_.reset();
  width_ = height_ = 0;
  format_ = -1;
  const size_t bytes = size_t(frame->width) * size_t(frame->height) * sizeof(uint32_t);
  Pixels source(static_cast<uint32_t*>(vasquil_frames::ReserveFrameMemory(bytes)), {bytes});
  Pixels working(static_cast<uint32_t*>(vasquil_frames::ReserveFrameMemory(bytes)), {bytes});
  if (!source || !working) return false;
  alpha_.reserve(size_t(frame->width) * size_t(frame->height));
  source_ = std::move(source);
  working_ = std::move(working);
  width_ = frame->width;
  height_ = frame->height;
  format_ = frame->format;
  return true;
}

bool LiveCleaner::ReserveKept(const AVFrame* frame) {
  if (kept_) return true;
  vasquil_frames::Frame kept(av_frame_alloc());
  if (!kept) return false;
  kept->format = frame->format;
  kept->width = frame->width;
  kept->height = frame->height;
  if (av_frame_get_buffer(kept.get(), 0) < 0) return false;
  kept_ = std::move(kept);
  return true;
}

LiveCleaner::Outcome LiveCleaner::Clean(AVFrame* frame, int32_t thousandths, int32_t spacing) {
  blended_ = 0;
  if (!vasquil_frames::FitsInFrame(frame->width, frame->height)) return Outcome::kTooLarge;
  // A spacing of 1 or less runs no level; the table allows none.
  if (spacing <= 1) return Outcome::kNothingBlended;
  if (!Reserve(frame)) return Outcome::kNoMemory;
  const int width = frame->width, height = frame->height;
  uint8_t* rows = vasquil_frames::TopFirstRows(source_.get(), width, height);
  const ptrdiff_t stride = vasquil_frames::TopFirstStride(width);
  if (!toRows_.ToModuleRows(frame, rows, stride, &alpha_)) return Outcome::kCannotConvert;

  // As the module's FilterRun runs it: the engine writes every position of
  // the working frame but (0, 0), which it takes from the source.
  const vasquil::FrameBuffers buffers{source_.get(), working_.get(), uint32_t(width),
                                      uint32_t(height)};
  working_[0] = source_[0];
  {
    const vasquil::ScopedFloatingPointState pinnedState;
    vasquil::CleanFrame(buffers, vasquil::ThresholdFromThousandths(thousandths), spacing);
  }
  // Nothing blended: found from the first and last rows without a pass
  // over the frame; otherwise the blends are counted as they are written.
  const uint8_t* cleaned = vasquil_frames::TopFirstRows(working_.get(), width, height);
  const auto blendedRows = vasquil_frames::BlendedRows(cleaned, stride, width, height);
  if (blendedRows.first == blendedRows.second) return Outcome::kNothingBlended;

  // 4:2:0 takes the blends in place: the kept pixels' samples are there
  // already, and the writer cannot fail part of the way.
  if (writer_.BlendInPlace(cleaned, stride, blendedRows, frame, &blended_)) {
    return Outcome::kCleaned;
  }
  if (!ReserveKept(frame)) return Outcome::kNoMemory;
  if (av_frame_copy(kept_.get(), frame) < 0) return Outcome::kCannotConvert;
  kept_->colorspace = frame->colorspace;
  kept_->color_range = frame->color_range;
  kept_->chroma_location = frame->chroma_location;
  if (!writer_.FillCounting(kept_.get(), cleaned, stride, alpha_.empty(), frame, &blended_)) {
    // The writer may have written part of the frame: it goes out as it came.
    av_frame_copy(frame, kept_.get());
    blended_ = 0;
    return Outcome::kCannotConvert;
  }
  return Outcome::kCleaned;
}

}  // namespace vasquil_obs
