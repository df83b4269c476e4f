// Chroma samples land where the frame's siting tag puts them: on a frame of
// one grey whose blue-difference chroma rises steadily from column to
// column, every pixel away from the edges takes the chroma of its own
// place (for left-sited chroma, on the even columns; for centred chroma,
// between each pair), within a step, in yuv420p and nv12 and both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "frames/av_frame.h"
#include "frames/pixel_conversion.h"
#include "frames_under_test.h"

namespace {

using vasquil_frames::Frame;

constexpr int kWidth = 64, kHeight = 8;
// Blue-difference chroma of sample j, full range; red-difference 128.
double ChromaAt(double j) {
  return 64 + 4 * j;
}

Frame Ramp(AVPixelFormat format, AVChromaLocation siting) {
  Frame frame =
      vasquil_test::NewFrame(format, kWidth, kHeight, AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG, siting);
  EXPECT_TRUE(frame);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) frame->data[0][y * frame->linesize[0] + x] = 128;
  }
  for (int y = 0; y < kHeight / 2; ++y) {
    for (int j = 0; j < kWidth / 2; ++j) {
      const auto u = static_cast<uint8_t>(ChromaAt(j));
      if (format == AV_PIX_FMT_NV12) {
        frame->data[1][y * frame->linesize[1] + 2 * j] = u;
        frame->data[1][y * frame->linesize[1] + 2 * j + 1] = 128;
      } else {
        frame->data[1][y * frame->linesize[1] + j] = u;
        frame->data[2][y * frame->linesize[2] + j] = 128;
      }
    }
  }
  return frame;
}

// Where pixel x lies among the chroma samples.
double SamplePlace(int x, AVChromaLocation siting) {
  return siting == AVCHROMA_LOC_LEFT ? x / 2.0 : (x - 0.5) / 2.0;
}

TEST(ChromaSiting, EachPixelTakesTheChromaOfItsOwnPlace) {
  for (const AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12}) {
    for (const AVChromaLocation siting : {AVCHROMA_LOC_LEFT, AVCHROMA_LOC_CENTER}) {
      SCOPED_TRACE(std::string(format == AV_PIX_FMT_NV12 ? "nv12" : "yuv420p") +
                   (siting == AVCHROMA_LOC_LEFT ? ", left" : ", centre"));
      const Frame frame = Ramp(format, siting);
      std::vector<uint32_t> rows(size_t(kWidth) * kHeight);
      vasquil_frames::PixelConverter converter;
      ASSERT_TRUE(
          converter.ToBgra(frame.get(), reinterpret_cast<uint8_t*>(rows.data()), kWidth * 4));
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 4; x < kWidth - 4; ++x) {
          // Full-range BT.601: blue is luma plus 1.772 times the chroma.
          const double blue = 128 + 1.772 * (ChromaAt(SamplePlace(x, siting)) - 128);
          EXPECT_NEAR(double(rows[size_t(y) * kWidth + size_t(x)] & 0xFF), blue, 1.0)
              << "pixel " << x << ", " << y;
        }
      }

      // The way back: each chroma sample from the pixels around its place.
      Frame back = vasquil_test::NewFrame(format, kWidth, kHeight, AVCOL_SPC_BT470BG,
                                          AVCOL_RANGE_JPEG, siting);
      ASSERT_TRUE(back);
      ASSERT_TRUE(converter.FromBgra(reinterpret_cast<const uint8_t*>(rows.data()), kWidth * 4,
                                     back.get()));
      const int step = format == AV_PIX_FMT_NV12 ? 2 : 1;
      for (int y = 0; y < kHeight / 2; ++y) {
        for (int j = 2; j < kWidth / 2 - 2; ++j) {
          EXPECT_NEAR(double(back->data[1][y * back->linesize[1] + j * step]), ChromaAt(j), 1.0)
              << "chroma sample " << j << ", " << y;
        }
      }
    }
  }
}

}  // namespace
