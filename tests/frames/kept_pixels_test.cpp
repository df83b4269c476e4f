// The merge of the input's samples with the converted blend, against a
// reading of every component through libavutil's own pixel accessors, over
// planar, semi-planar and packed formats with and without alpha.
#include <gtest/gtest.h>

#include <algorithm>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "frames/kept_pixels.h"
#include "frames/pixel_formats.h"
#include "support/synthetic_frames.h"

namespace {

using vasquil_frames::Frame;

// Both sizes are odd, so subsampled planes end in samples that cover fewer pixels: chroma is 7 by
// 4 in 4:2:0 and 4 by 2 in YUV410P.
constexpr int kWidth = 13, kHeight = 7;

// Fills the raw buffers, padding and unused bits included, from the seed alone. The same format
// and seed therefore give the same samples again, which the merge test uses to make a second copy
// of a frame.
vasquil_frames::Frame RandomFrame(AVPixelFormat format, uint64_t seed) {
  vasquil_frames::Frame frame(av_frame_alloc());
  frame->format = format;
  frame->width = kWidth;
  frame->height = kHeight;
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  vasquil_test::FrameRandom random(seed);
  for (int plane = 0; plane < 4 && frame->buf[plane] != nullptr; ++plane) {
    for (size_t i = 0; i < frame->buf[plane]->size; ++i) {
      frame->buf[plane]->data[i] = static_cast<uint8_t>(random.Next());
    }
  }
  return frame;
}

// One component of one row, a value a sample.
std::vector<uint16_t> Row(const AVFrame* frame, int component, int y, int samples) {
  std::vector<uint16_t> values(size_t(samples) + 1);
  const AVPixFmtDescriptor* descriptor =
      av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  // The closing 0 asks for component values without a palette lookup, and the 2 is the size in
  // bytes of each value written, matching uint16_t.
  av_read_image_line2(values.data(), const_cast<const uint8_t**>(frame->data), frame->linesize,
                      descriptor, 0, y, component, samples, 0, 2);
  values.resize(size_t(samples));
  return values;
}

TEST(KeptPixels, EachSampleIsTheInputsWhereAllItsPixelsWereKept) {
  const AVPixelFormat formats[] = {
      AV_PIX_FMT_YUV420P,   AV_PIX_FMT_YUV422P,    AV_PIX_FMT_YUV410P,  AV_PIX_FMT_YUV444P16LE,
      AV_PIX_FMT_YUV420P10, AV_PIX_FMT_YUVA420P,   AV_PIX_FMT_NV12,     AV_PIX_FMT_P010LE,
      AV_PIX_FMT_RGB24,     AV_PIX_FMT_BGRA,       AV_PIX_FMT_ARGB,     AV_PIX_FMT_BGR0,
      AV_PIX_FMT_RGBA64LE,  AV_PIX_FMT_YA8,        AV_PIX_FMT_YA16LE,   AV_PIX_FMT_GBRP10,
      AV_PIX_FMT_GBRAP,     AV_PIX_FMT_GRAY8,      AV_PIX_FMT_GRAY16LE, AV_PIX_FMT_RGB565LE,
      AV_PIX_FMT_X2RGB10LE, AV_PIX_FMT_YUVA444P10, AV_PIX_FMT_YUV440P,  AV_PIX_FMT_YUV411P,
      AV_PIX_FMT_BGR24,     AV_PIX_FMT_RGB48LE,    AV_PIX_FMT_BGR48BE,
  };
  uint64_t seed = 1;
  for (AVPixelFormat format : formats) {
    SCOPED_TRACE(av_get_pix_fmt_name(format));
    const vasquil_frames::Frame kept = RandomFrame(format, ++seed);
    const vasquil_frames::Frame blend = RandomFrame(format, ++seed);
    // The seed is not advanced here, so `out` begins with the same samples as `blend`. For the
    // first format, `kept` has seed 2 and both `blend` and `out` have seed 3.
    vasquil_frames::Frame out = RandomFrame(format, seed);
    // Marks as the module leaves them: a top byte of 0xFF kept, 0 blended;
    // about one pixel in three blended, and a whole row kept.
    std::vector<uint32_t> marks(size_t{kWidth} * kHeight);
    vasquil_test::FrameRandom random(seed);
    for (size_t i = 0; i < marks.size(); ++i) {
      // Row 2, which is marks 26 to 38, stays kept whatever the draw.
      const bool blended = random.Below(3) == 0 && i / kWidth != 2;
      // The lower 24 bits are noise, so a merge that looked at more than the top byte would give
      // wrong samples.
      marks[i] = (blended ? 0u : 0xFF000000u) | (random.Next() & 0xFFFFFF);
    }
    vasquil_frames::MergeKeptPixels(kept.get(), reinterpret_cast<const uint8_t*>(marks.data()),
                                    kWidth * 4, out.get());

    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    const bool alpha = descriptor->flags & AV_PIX_FMT_FLAG_ALPHA;
    int keptSamples = 0, blendedSamples = 0;
    for (int c = 0; c < descriptor->nb_components; ++c) {
      // Components 1 and 2 of RGB formats are colours at full size. Gray with alpha also counts as
      // chroma here at component 1, harmlessly, as its shifts are 0.
      const bool chroma = (c == 1 || c == 2) && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB);
      const int sx = chroma ? descriptor->log2_chroma_w : 0;
      const int sy = chroma ? descriptor->log2_chroma_h : 0;
      const int across = AV_CEIL_RSHIFT(kWidth, sx);
      for (int y = 0; y < AV_CEIL_RSHIFT(kHeight, sy); ++y) {
        const auto fromKept = Row(kept.get(), c, y, across);
        const auto fromBlend = Row(blend.get(), c, y, across);
        const auto written = Row(out.get(), c, y, across);
        for (int x = 0; x < across; ++x) {
          // Alpha is the last component where a format has it, and it is expected from the input
          // even where the pixel was blended.
          bool allKept = alpha && c == descriptor->nb_components - 1;
          if (!allKept) {
            allKept = true;
            // Walks the block of pixels one sample covers, cut off at the frame's edge. In YUV410P
            // the chroma sample at x 3, y 1 would span columns 12 to 15 and rows 4 to 7, but only
            // column 12 and rows 4 to 6 exist.
            for (int py = y << sy; py < std::min(kHeight, (y + 1) << sy); ++py) {
              for (int px = x << sx; px < std::min(kWidth, (x + 1) << sx); ++px) {
                // One blended pixel in the block is enough to make the whole sample come from the
                // blend.
                allKept &= marks[size_t(py) * kWidth + px] >> 24 == 0xFF;
              }
            }
          }
          (allKept ? keptSamples : blendedSamples) += 1;
          // `out` started as the blend: merged, it is the kept input or that.
          ASSERT_EQ(written[size_t(x)], allKept ? fromKept[size_t(x)] : fromBlend[size_t(x)])
              << "component " << c << " at " << x << ", " << y;
        }
      }
    }
    // Both outcomes must occur for every format, or the comparison above could pass having tried
    // only one of them.
    EXPECT_GT(keptSamples, 0);
    EXPECT_GT(blendedSamples, 0);
  }
}

// A palette or one bit a pixel cannot hold a blend; other formats stay.
TEST(KeptPixels, CoarseFormatsAreWrittenInOnesThatHoldBlends) {
  const std::pair<AVPixelFormat, AVPixelFormat> cases[] = {
      {AV_PIX_FMT_PAL8, AV_PIX_FMT_RGB24},          {AV_PIX_FMT_MONOBLACK, AV_PIX_FMT_GRAY8},
      {AV_PIX_FMT_MONOWHITE, AV_PIX_FMT_GRAY8},     {AV_PIX_FMT_RGB4_BYTE, AV_PIX_FMT_RGB24},
      {AV_PIX_FMT_RGB8, AV_PIX_FMT_RGB24},          {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P},
      {AV_PIX_FMT_GRAY10LE, AV_PIX_FMT_GRAY10LE},   {AV_PIX_FMT_RGB565LE, AV_PIX_FMT_RGB565LE},
      {AV_PIX_FMT_GBRPF32LE, AV_PIX_FMT_GBRPF32LE},
  };
  // Formats paired with themselves must come back unchanged, including those of few bits such as
  // RGB565LE and the float GBRPF32LE.
  for (const auto& [input, holding] : cases) {
    EXPECT_EQ(vasquil_frames::HoldingFormat(input, false), holding) << av_get_pix_fmt_name(input);
  }
  // With true as the second argument, the same palette input gets a format with an alpha channel,
  // RGBA, in place of RGB24.
  EXPECT_EQ(vasquil_frames::HoldingFormat(AV_PIX_FMT_PAL8, true), AV_PIX_FMT_RGBA);
}

}  // namespace
