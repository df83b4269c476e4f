/*
 * Splits packed pixels into four planes and merges the colour planes back, with one byte order
 * table serving both directions. Unpack must have succeeded for a frame before Pack is called with
 * it, because Pack takes its size and samples from the planar frame without a check.
 */
#include "packed_yuva.h"

#include "frame_wrapping.h"

namespace vasquil_obs {
namespace {

// The byte of each plane (Y, U, V, A) within a packed pixel.
constexpr int kPlaneByte[4] = {2, 1, 0, 3};

}  // namespace

AVFrame* PackedYuva::Unpack(const obs_source_frame& frame) {
  const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
  if (!planar_ || planar_->width != width || planar_->height != height) {
    planar_.reset(av_frame_alloc());
    if (!planar_) return nullptr;
    planar_->format = AV_PIX_FMT_YUVA444P;
    planar_->width = width;
    planar_->height = height;
    if (av_frame_get_buffer(planar_.get(), 0) < 0) {
      // Dropped so that the next call does not take a frame without buffers for one ready at this
      // size.
      planar_.reset();
      return nullptr;
    }
  }
  planar_->colorspace = MatrixOf(frame);
  planar_->color_range = frame.full_range ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  for (int row = 0; row < height; ++row) {
    // A flipped frame is turned upright here, and Pack mirrors the rows the same way: with 4 rows,
    // planar row 0 is packed row 3.
    const int from = frame.flip ? height - 1 - row : row;
    const uint8_t* packed = frame.data[0] + ptrdiff_t{from} * frame.linesize[0];
    for (int plane = 0; plane < 4; ++plane) {
      uint8_t* samples = planar_->data[plane] + ptrdiff_t{row} * planar_->linesize[plane];
      // For x = 2 the pixel starts at byte 8: V is byte 8, U 9, Y 10 and A 11.
      for (int x = 0; x < width; ++x) samples[x] = packed[4 * x + kPlaneByte[plane]];
    }
  }
  return planar_.get();
}

void PackedYuva::Pack(obs_source_frame* frame) const {
  const int width = planar_->width, height = planar_->height;
  for (int row = 0; row < height; ++row) {
    const int to = frame->flip ? height - 1 - row : row;
    uint8_t* packed = frame->data[0] + ptrdiff_t{to} * frame->linesize[0];
    // Alpha stays OBS's own: only colour planes are written back.
    for (int plane = 0; plane < 3; ++plane) {
      const uint8_t* samples = planar_->data[plane] + ptrdiff_t{row} * planar_->linesize[plane];
      for (int x = 0; x < width; ++x) packed[4 * x + kPlaneByte[plane]] = samples[x];
    }
  }
}

}  // namespace vasquil_obs
