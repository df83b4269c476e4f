// The tool's frames for the encoder, taken from pools and handed out again.
#include "frames/frame_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "frames/av_frame.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace {

// The format and size are set before the pool is asked, since they describe the buffers wanted. A
// refusal becomes a null frame, so callers assert the result before reading it.
vasquil_frames::Frame NewFrame(vasquil_frames::FramePool& pool, AVPixelFormat format, int width,
                               int height) {
  vasquil_frames::Frame frame(av_frame_alloc());
  frame->format = format;
  frame->width = width;
  frame->height = height;
  if (!pool.GetBuffer(frame.get())) frame.reset();
  return frame;
}

// Every byte of every row is written (AddressSanitizer sees a plane too
// small), and the rows start aligned for the converters' vector code.
void ExpectWholeRowsAligned(const AVFrame* frame) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  int bytes[4] = {};
  // The bytes a row needs without padding: YUV420P 1001 pixels wide gives 1001, 501, 501 and 0.
  ASSERT_GE(av_image_fill_linesizes(bytes, format, frame->width), 0);
  for (int plane = 0; plane < 4 && frame->data[plane] != nullptr; ++plane) {
    // In a palette format data[1] holds the colour table, not picture rows, so the row checks end
    // after plane 0.
    if (descriptor->flags & AV_PIX_FMT_FLAG_PAL && plane == 1) break;
    // Alpha in plane 3 has full height. Rounding up counts the chroma row under an odd last line:
    // YUV420P at height 7 has 4 chroma rows.
    const int rows = plane == 1 || plane == 2
                         ? AV_CEIL_RSHIFT(frame->height, descriptor->log2_chroma_h)
                         : frame->height;
    EXPECT_GE(frame->linesize[plane], bytes[plane]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(frame->data[plane]) % 32, 0u) << plane;
    EXPECT_EQ(frame->linesize[plane] % 32, 0) << plane;
    for (int row = 0; row < rows; ++row) {
      std::memset(frame->data[plane] + ptrdiff_t(row) * frame->linesize[plane], 0x5a,
                  size_t(bytes[plane]));
    }
  }
}

TEST(FramePool, HandsOutTheSameBuffersOnceTheyComeBack) {
  const struct {
    AVPixelFormat format;
    int width, height;
  } cases[] = {
      {AV_PIX_FMT_BGRA, 1920, 4},      {AV_PIX_FMT_YUV420P, 1001, 7}, {AV_PIX_FMT_NV12, 3, 3},
      {AV_PIX_FMT_YUV444P16LE, 17, 5}, {AV_PIX_FMT_GRAY8, 1, 1},      {AV_PIX_FMT_YUVA420P, 64, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(av_get_pix_fmt_name(c.format));
    vasquil_frames::FramePool pool;
    vasquil_frames::Frame first = NewFrame(pool, c.format, c.width, c.height);
    ASSERT_TRUE(first);
    ExpectWholeRowsAligned(first.get());
    EXPECT_TRUE(av_frame_is_writable(first.get()));
    // Only the address is kept, for comparison. The reset has to come before the second request,
    // or no buffer would have come back to be reused.
    const uint8_t* firstPlane = first->data[0];
    first.reset();
    vasquil_frames::Frame second = NewFrame(pool, c.format, c.width, c.height);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data[0], firstPlane) << "the buffer that came back";
    ExpectWholeRowsAligned(second.get());
  }
}

TEST(FramePool, KeepsABufferThatIsStillReferenced) {
  vasquil_frames::FramePool pool;
  vasquil_frames::Frame first = NewFrame(pool, AV_PIX_FMT_YUV420P, 64, 64);
  ASSERT_TRUE(first);
  // As an encoder keeps a reference to a frame it was sent.
  vasquil_frames::Frame kept(av_frame_alloc());
  // av_frame_ref shares the buffers and copies no pixels, so after `first` is reset they still
  // have one reference and are not free for reuse.
  ASSERT_EQ(av_frame_ref(kept.get(), first.get()), 0);
  first.reset();
  std::memset(kept->data[0], 7, 64);
  vasquil_frames::Frame second = NewFrame(pool, AV_PIX_FMT_YUV420P, 64, 64);
  ASSERT_TRUE(second);
  EXPECT_NE(second->data[0], kept->data[0]);
  std::memset(second->data[0], 9, 64);
  // Byte 63 is the last one written in each first row; had the frames shared memory, it would now
  // read 9.
  EXPECT_EQ(kept->data[0][63], 7);
}

TEST(FramePool, FramesOfAnotherKindReserveTheirOwn) {
  vasquil_frames::FramePool pool;
  vasquil_frames::Frame pooled = NewFrame(pool, AV_PIX_FMT_BGRA, 32, 32);
  ASSERT_TRUE(pooled);
  // These differ from the pooled frame in width, in format, and in having a palette. BGRA at 64 by
  // 32 needs 8192 bytes of pixels against the pooled frame's 4096.
  for (const auto& [format, width, height] :
       {std::tuple{AV_PIX_FMT_BGRA, 64, 32}, std::tuple{AV_PIX_FMT_RGB24, 32, 32},
        std::tuple{AV_PIX_FMT_PAL8, 32, 32}}) {
    vasquil_frames::Frame other = NewFrame(pool, format, width, height);
    ASSERT_TRUE(other) << av_get_pix_fmt_name(format);
    ExpectWholeRowsAligned(other.get());
  }
  // A palette frame as the pool's first: reserved as av_frame_get_buffer does.
  vasquil_frames::FramePool palettes;
  vasquil_frames::Frame palette = NewFrame(palettes, AV_PIX_FMT_PAL8, 5, 3);
  ASSERT_TRUE(palette);
  EXPECT_NE(palette->data[1], nullptr);
  ExpectWholeRowsAligned(palette.get());
}

// The pool goes before the frames it handed out; they stay valid.
TEST(FramePool, FramesOutliveThePool) {
  // Declared outside the block so that the pool is destroyed first and the row writes below run
  // without it.
  vasquil_frames::Frame frame;
  {
    vasquil_frames::FramePool pool;
    frame = NewFrame(pool, AV_PIX_FMT_YUV420P, 16, 16);
    ASSERT_TRUE(frame);
  }
  ExpectWholeRowsAligned(frame.get());
}

}  // namespace
