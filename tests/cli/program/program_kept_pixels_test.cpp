// Where the module keeps a pixel the output holds the input's own samples,
// at the input's depth and in its own format; only the blended pixels are
// the module's blend, converted. Worked out here with the tool's own
// conversion into the module's rows and our host, against FFV1 files that
// ffmpeg decodes sample for sample.
#include <gtest/gtest.h>

#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "frames/frame_layout.h"
#include "frames/pixel_conversion.h"
#include "input/media_input.h"
#include "program_under_test.h"
#include "support/module_under_test.h"

namespace {

using vasquil_test::Ffmpeg;
using vasquil_test::FreshFolder;
using vasquil_test::RunVasquil;

constexpr int kWidth = 67, kHeight = 41, kFrames = 3;

// The frames of a file as raw samples of `format`.
std::vector<std::string> RawFrames(const std::string& path, AVPixelFormat format) {
  const std::string bytes = Ffmpeg(
      {"ffmpeg", "-i", path, "-f", "rawvideo", "-pix_fmt", av_get_pix_fmt_name(format), "pipe:1"});
  const size_t size = size_t(av_image_get_buffer_size(format, kWidth, kHeight, 1));
  std::vector<std::string> frames;
  for (size_t at = 0; at + size <= bytes.size(); at += size)
    frames.push_back(bytes.substr(at, size));
  EXPECT_EQ(bytes.size() % size, 0u);
  return frames;
}

// A frame over raw samples.
vasquil_frames::Frame FrameOver(std::string& raw, AVPixelFormat format) {
  vasquil_frames::Frame frame(av_frame_alloc());
  frame->format = format;
  frame->width = kWidth;
  frame->height = kHeight;
  av_image_fill_arrays(frame->data, frame->linesize, reinterpret_cast<uint8_t*>(raw.data()), format,
                       kWidth, kHeight, 1);
  return frame;
}

vasquil_frames::Frame NewFrame(AVPixelFormat format) {
  vasquil_frames::Frame frame(av_frame_alloc());
  frame->format = format;
  frame->width = kWidth;
  frame->height = kHeight;
  EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
  return frame;
}

uint32_t SampleAt(const AVFrame* frame, int plane, int x, int y, int bytes) {
  const uint8_t* at = frame->data[plane] + ptrdiff_t{y} * frame->linesize[plane] + x * bytes;
  return bytes == 1 ? at[0] : uint32_t(at[0] | at[1] << 8);
}

struct Tally {
  int64_t kept = 0, blended = 0, wrong = 0;
};

// Every sample of `out` against the input where all its pixels were kept,
// and against the converted blend elsewhere.
Tally CheckPlanarFrame(const AVFrame* in, const AVFrame* out, const AVFrame* blend,
                       const std::vector<uint32_t>& cleaned) {
  const auto format = static_cast<AVPixelFormat>(in->format);
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  const int bytes = descriptor->comp[0].depth > 8 ? 2 : 1;
  // Picture row y is the bottom-up frame's row kHeight - 1 - y.
  auto kept = [&](int x, int y) {
    return cleaned[size_t(kHeight - 1 - y) * kWidth + x] >> 24 == 0xFF;
  };
  Tally tally;
  for (int plane = 0; plane < 3; ++plane) {
    const int sx = plane == 0 ? 0 : descriptor->log2_chroma_w;
    const int sy = plane == 0 ? 0 : descriptor->log2_chroma_h;
    for (int y = 0; y < AV_CEIL_RSHIFT(kHeight, sy); ++y) {
      for (int x = 0; x < AV_CEIL_RSHIFT(kWidth, sx); ++x) {
        bool allKept = true;
        for (int py = y << sy; py < std::min(kHeight, (y + 1) << sy); ++py) {
          for (int px = x << sx; px < std::min(kWidth, (x + 1) << sx); ++px) {
            allKept &= kept(px, py);
          }
        }
        const uint32_t expected = SampleAt(allKept ? in : blend, plane, x, y, bytes);
        tally.wrong += SampleAt(out, plane, x, y, bytes) != expected;
        (allKept ? tally.kept : tally.blended) += 1;
      }
    }
  }
  return tally;
}

TEST(ProgramKeptPixels, OnlyTheBlendedPixelsChange) {
  const std::string folder = FreshFolder("kept-pixels");
  struct Case {
    AVPixelFormat format;
    bool rgb;
    const char* alpha;  // what makes the input's alpha
  };
  const Case cases[] = {{AV_PIX_FMT_YUV420P, false, ""},
                        {AV_PIX_FMT_YUV420P10LE, false, ""},
                        {AV_PIX_FMT_BGR0, true, ""},
                        // Opaque, where the frame comes from the cleaned rows alone.
                        {AV_PIX_FMT_BGRA, true, ""},
                        {AV_PIX_FMT_BGRA, true, ",format=rgba,colorchannelmixer=aa=0.5:ar=0.3"}};
  for (const Case& c : cases) {
    const std::string input = folder + "/in.mkv";
    Ffmpeg({"ffmpeg", "-f", "lavfi", "-i",
            // Odd sizes, so the last chroma samples cover fewer pixels.
            "testsrc2=size=" + std::to_string(kWidth + 1) + "x" + std::to_string(kHeight + 1) +
                ":rate=5,format=rgb24,crop=" + std::to_string(kWidth) + ":" +
                std::to_string(kHeight) + ":0:0,noise=alls=24:allf=t:all_seed=5" + c.alpha,
            "-frames:v", std::to_string(kFrames), "-c:v", "ffv1", "-pix_fmt",
            av_get_pix_fmt_name(c.format), input});
    auto inputFrames = RawFrames(input, c.format);
    ASSERT_EQ(inputFrames.size(), size_t{kFrames});
    for (int threshold : {1, 950}) {
      SCOPED_TRACE(std::string(av_get_pix_fmt_name(c.format)) + " at " + std::to_string(threshold));
      const std::string output = folder + "/out-" + std::to_string(threshold) + ".mkv";
      const auto run = RunVasquil({input, output, "-y", "--threshold", std::to_string(threshold)});
      ASSERT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(Ffmpeg({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,pix_fmt",
                        "-of", "csv=p=0", output}),
                std::string("ffv1,") + av_get_pix_fmt_name(c.format) + "\n");
      auto outputFrames = RawFrames(output, c.format);
      ASSERT_EQ(outputFrames.size(), size_t{kFrames});

      vhost::FilterInstance configured(vasquil_test::ModuleUnderTest());
      std::string error;
      ASSERT_TRUE(configured.CallScriptMethod("Config", {threshold, 4}, &error)) << error;
      Tally total;
      for (int i = 0; i < kFrames; ++i) {
        const vasquil_frames::Frame in = FrameOver(inputFrames[i], c.format);
        const vasquil_frames::Frame out = FrameOver(outputFrames[i], c.format);
        std::vector<uint32_t> source(size_t{kWidth} * kHeight);
        std::vector<uint8_t> alpha;
        vasquil_frames::PixelConverter toRows, fromRows;
        uint8_t* rows = vasquil_frames::TopFirstRows(source.data(), kWidth, kHeight);
        const ptrdiff_t stride = vasquil_frames::TopFirstStride(kWidth);
        ASSERT_TRUE(toRows.ToModuleRows(in.get(), rows, stride, &alpha));
        auto cleaned =
            vasquil_test::CleanThroughHost(source, kWidth, kHeight, configured.settings());
        if (c.rgb) {
          // The module's own bits, kept and blended alike.
          for (size_t p = 0; p < cleaned.size(); ++p) {
            const size_t row = kHeight - 1 - p / kWidth, column = p % kWidth;
            uint32_t word = 0, input = 0;
            std::memcpy(&word, out->data[0] + row * size_t(out->linesize[0]) + column * 4, 4);
            std::memcpy(&input, in->data[0] + row * size_t(in->linesize[0]) + column * 4, 4);
            total.wrong += (word & 0xFFFFFF) != (cleaned[p] & 0xFFFFFF);
            // Alpha, where the format has it, is the input's, blended or not.
            if (c.format == AV_PIX_FMT_BGRA) total.wrong += (word >> 24) != (input >> 24);
            (cleaned[p] >> 24 ? total.kept : total.blended) += 1;
          }
          continue;
        }
        const vasquil_frames::Frame blend = NewFrame(c.format);
        ASSERT_TRUE(fromRows.FromBgra(vasquil_frames::TopFirstRows(cleaned.data(), kWidth, kHeight),
                                      stride, blend.get()));
        const Tally tally = CheckPlanarFrame(in.get(), out.get(), blend.get(), cleaned);
        total.kept += tally.kept;
        total.blended += tally.blended;
        total.wrong += tally.wrong;
      }
      EXPECT_EQ(total.wrong, 0);
      EXPECT_GT(total.kept, 0);
      EXPECT_GT(total.blended, threshold == 1 ? 0 : total.kept / 4);
    }
  }
}

}  // namespace
