// The program on every kind of pixel a decoder hands out, in files made here
// with ffmpeg's own encoders: the output holds the host's cleaning of the
// input's pixels, in the nearest format its encoder takes, with the input's
// alpha where the output can hold it, and colour tags that describe the
// frames written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "frames/av_frame.h"
#include "frames/pixel_conversion.h"
#include "program_under_test.h"

namespace {

using vasquil_test::CleanedByHost;
using vasquil_test::DecodedFrames;
using vasquil_test::Ffmpeg;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::RunVasquil;
using vasquil_test::TestPicture;

constexpr int32_t kWidth = 45, kHeight = 31;

// The picture's raw frame fed to ffmpeg, which writes `path` with `arguments`.
void Encode(const TestPicture& picture, const std::vector<std::string>& arguments,
            const std::string& path, int frames = 1) {
  vasquil_test::EncodeRawFrames(picture, {"-framerate", "5"}, frames, arguments, path);
}

std::string StreamProbe(const std::string& path, const std::string& entries) {
  return Ffmpeg({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                 "stream=" + entries, "-of", "csv=p=0", path});
}

struct Difference {
  double colour = 0;  // mean absolute difference of blue, green and red
  int alphaOff = 0;   // alpha bytes that differ
};

Difference Compare(const std::string& a, const std::string& b) {
  Difference difference;
  if (a.size() != b.size() || a.empty()) return {1e9, 1 << 30};
  int64_t sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int d = std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
    if (i % 4 == 3)
      difference.alphaOff += d != 0;
    else
      sum += d;
  }
  difference.colour = double(sum) / double(a.size() / 4 * 3);
  return difference;
}

// Forces every alpha byte to opaque, for an output that holds none.
std::string Opaque(std::string bgra) {
  for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = static_cast<char>(0xFF);
  return bgra;
}

struct FormatCase {
  const char* input;              // the input file's name
  std::vector<std::string> make;  // ffmpeg's output options for it
  const char* output;
  const char* inputFormat;   // as ffprobe names the decoder's pixels
  const char* outputFormat;  // the output's, likewise
  bool alpha;                // the input has transparency, which the output keeps
  // The mean difference allowed from the host's cleaning of ffmpeg's own
  // decoding: YUV comes to RGB a little differently there, which moves
  // some pixels across the threshold.
  double colourBound;
};

// The frames of a YUV file as the frame layer turns them into 32-bit
// pixels: ffmpeg's own conversion places chroma a fraction of a pixel off
// at odd sizes (swscale scales 16 chroma rows to 31 rows of pixels, not to
// 32), which the layer does not, so ffmpeg's would not tell the layer's
// conversion from a fault.
std::vector<std::string> DecodedByFrameLayer(const std::string& path, const char* pixels) {
  const AVPixelFormat format = av_get_pix_fmt(pixels);
  const std::string bytes =
      Ffmpeg({"ffmpeg", "-i", path, "-f", "rawvideo", "-pix_fmt", pixels, "pipe:1"});
  const int frameBytes = av_image_get_buffer_size(format, kWidth, kHeight, 1);
  std::vector<std::string> frames;
  vasquil_frames::PixelConverter converter;
  for (size_t at = 0; frameBytes > 0 && at + size_t(frameBytes) <= bytes.size();
       at += size_t(frameBytes)) {
    vasquil_frames::Frame frame(av_frame_alloc());
    frame->format = format;
    frame->width = kWidth;
    frame->height = kHeight;
    av_image_fill_arrays(frame->data, frame->linesize,
                         reinterpret_cast<const uint8_t*>(bytes.data() + at), format, kWidth,
                         kHeight, 1);
    std::string bgra(size_t{4} * kWidth * kHeight, '\0');
    EXPECT_TRUE(converter.ToBgra(frame.get(), reinterpret_cast<uint8_t*>(bgra.data()), 4 * kWidth));
    frames.push_back(std::move(bgra));
  }
  return frames;
}

const std::vector<std::string> kPaletted = {
    "-vf", "split[a][b];[a]palettegen=max_colors=64[p];[b][p]paletteuse=dither=none"};
const std::vector<std::string> kPalettedTransparent = {
    "-vf",
    "split[a][b];[a]palettegen=max_colors=64:reserve_transparent=1[p];"
    "[b][p]paletteuse=dither=none:alpha_threshold=128"};

TEST(ProgramFormats, EveryDecodedPixelFormatIsCleaned) {
  const FormatCase cases[] = {
      {"paletted.png", kPaletted, "out.png", "pal8", "rgb24", false, 0},
      {"transparent.png", kPalettedTransparent, "out.png", "pal8", "rgba", true, 0},
      {"one-bit.bmp", {"-pix_fmt", "monob"}, "out.png", "pal8", "rgb24", false, 0},
      {"one-bit.pbm", {"-pix_fmt", "monow"}, "out.png", "monow", "gray", false, 0},
      {"four-bit.bmp", {"-pix_fmt", "rgb4_byte"}, "out.png", "pal8", "rgb24", false, 0},
      {"eight-bit.bmp", kPaletted, "out.bmp", "pal8", "bgr24", false, 0},
      {"mapped.tga", kPaletted, "out.png", "pal8", "rgb24", false, 0},
      {"paletted.tif", kPaletted, "out.tif", "pal8", "rgb24", false, 0},
      {"animated.gif", {}, "out.png", "bgra", "rgb24", false, 0},
      {"grey.png", {"-pix_fmt", "gray"}, "out.png", "gray", "gray", false, 0},
      {"grey-alpha.png", {"-pix_fmt", "ya8"}, "out.png", "ya8", "ya8", true, 0},
      {"grey16.png", {"-pix_fmt", "gray16be"}, "out.png", "gray16be", "gray16be", false, 0.5},
      {"deep.png", {"-pix_fmt", "rgba64be"}, "out.png", "rgba64be", "rgba64be", true, 0.5},
      {"float.pfm", {"-pix_fmt", "gbrpf32le"}, "out.png", "gbrpf32le", "rgb48be", false, 0.5},
      // libwebp gives the colour of fully transparent pixels its own way.
      {"alpha.webp", {"-c:v", "libwebp", "-lossless", "1"}, "out.webp", "argb", "argb", true, 0.1},
      {"alpha.qoi", {}, "out.png", "rgba", "rgba", true, 0},
      {"planar.mkv",
       {"-c:v", "ffv1", "-pix_fmt", "gbrp10le"},
       "out.mkv",
       "gbrp10le",
       "gbrp10le",
       false,
       0.5},
      {"yuv420.mkv",
       {"-c:v", "ffv1", "-pix_fmt", "yuv420p"},
       "out.mkv",
       "yuv420p",
       "yuv420p",
       false,
       2},
      {"yuv410.mkv",
       {"-c:v", "ffv1", "-pix_fmt", "yuv410p"},
       "out.mkv",
       "yuv410p",
       "yuv410p",
       false,
       3},
      {"yuv422.mkv",
       {"-c:v", "ffv1", "-pix_fmt", "yuv422p10le"},
       "out.mkv",
       "yuv422p10le",
       "yuv422p10le",
       false,
       3.5},
      {"yuv444a.mkv",
       {"-c:v", "ffv1", "-pix_fmt", "yuva444p"},
       "out.mkv",
       "yuva444p",
       "yuva444p",
       true,
       1},
      {"yuv420a.mkv",
       {"-c:v", "ffv1", "-pix_fmt", "yuva420p"},
       "out.mkv",
       "yuva420p",
       "yuva420p",
       true,
       2},
      {"png.mkv", {"-c:v", "png", "-pix_fmt", "rgb24"}, "out.png", "rgb24", "rgb24", false, 0},
      {"qtrle.mov", {"-c:v", "qtrle", "-pix_fmt", "argb"}, "out.mov", "argb", "argb", true, 0},
      {"png.mov", {"-c:v", "png", "-pix_fmt", "rgba"}, "out.mov", "rgba", "rgba", true, 0},
  };
  int seed = 20;
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string folder = FreshFolder("formats-table");
    const std::string input = folder + "/" + c.input, output = folder + "/" + c.output;
    Encode(NoisyTestPicture(kWidth, kHeight, c.alpha, ++seed), c.make, input);
    ASSERT_EQ(StreamProbe(input, "pix_fmt"), std::string(c.inputFormat) + "\n");
    const auto run = RunVasquil({input, output, "--threshold", "950"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(StreamProbe(output, "pix_fmt"), std::string(c.outputFormat) + "\n");

    const bool yuv = std::string(c.inputFormat).starts_with("yuv") && !c.alpha;
    const auto source =
        yuv ? DecodedByFrameLayer(input, c.inputFormat) : DecodedFrames(input, kWidth, kHeight);
    const auto written =
        yuv ? DecodedByFrameLayer(output, c.outputFormat) : DecodedFrames(output, kWidth, kHeight);
    ASSERT_FALSE(source.empty());
    ASSERT_EQ(written.size(), source.size());
    const TestPicture decoded{kWidth, kHeight, source[0]};
    const TestPicture expected = CleanedByHost(decoded, 950, 4);
    EXPECT_GT(Compare(expected.bgra, decoded.bgra).colour, 1.0) << "the filter blended little";
    const Difference difference = Compare(written[0], expected.bgra);
    EXPECT_LE(difference.colour, c.colourBound);
    EXPECT_EQ(difference.alphaOff, 0) << "the alpha as it came";
    if (c.alpha) {
      EXPECT_GT(Compare(Opaque(decoded.bgra), decoded.bgra).alphaOff, 0)
          << "the input has transparency";
    }
  }
}

// A video with transparency written where the encoder holds none says so
// once, and the frames come out opaque; colour tags describe the frames.
TEST(ProgramFormats, AlphaVideoToAnEncoderWithoutAlphaSaysSoOnce) {
  const std::string folder = FreshFolder("alpha-dropped");
  const TestPicture picture = NoisyTestPicture(kWidth + 1, kHeight + 1, true, 7);
  Encode(picture, {"-c:v", "qtrle", "-pix_fmt", "argb"}, folder + "/in.mov", 4);
  const auto run = RunVasquil({folder + "/in.mov", folder + "/out.mp4", "--threshold", "950"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "vasquil: " + folder +
                            "/out.mp4: the libx264 encoder has no alpha; written without the "
                            "input's transparency\n");
  EXPECT_EQ(StreamProbe(folder + "/out.mp4", "codec_name,pix_fmt,color_space"),
            "h264,yuv444p,bt709\n");
  // An opaque input says nothing.
  Encode(NoisyTestPicture(kWidth + 1, kHeight + 1, false, 7), {"-c:v", "qtrle", "-pix_fmt", "argb"},
         folder + "/opaque.mov", 2);
  const auto quiet =
      RunVasquil({folder + "/opaque.mov", folder + "/opaque.mp4", "--threshold", "950"});
  ASSERT_EQ(quiet.status, 0) << quiet.errors;
  EXPECT_EQ(quiet.errors, "");
  // A picture likewise.
  Encode(picture, {"-pix_fmt", "rgba"}, folder + "/in.png");
  const auto jpeg = RunVasquil({folder + "/in.png", folder + "/out.jpg"});
  ASSERT_EQ(jpeg.status, 0) << jpeg.errors;
  EXPECT_EQ(jpeg.errors, "vasquil: " + folder +
                             "/out.jpg: the format has no alpha; written without the input's "
                             "transparency\n");
}

// RGB video, which Matroska tags with the GBR matrix, written as YUV: the
// frames carry the matrix they were made with, so a player shows the colours
// the input has; written as RGB again, it stays RGB and bit for bit.
TEST(ProgramFormats, ColourTagsDescribeTheFramesWritten) {
  const std::string folder = FreshFolder("colour-tags");
  const TestPicture picture = NoisyTestPicture(64, 48, false, 9);
  struct Case {
    std::vector<std::string> make;
    const char* output;
    std::vector<std::string> options;
    const char* probed;  // codec, pixel format and matrix of the output
    double colourBound;
  };
  const Case cases[] = {
      // Matroska holds no PNG frames by the usual rules: the container's H.264.
      {{"-c:v", "png"}, "out.mkv", {}, "h264,yuv444p,bt709", 4},
      {{"-c:v", "ffv1", "-pix_fmt", "bgr0"}, "out.mp4", {}, "h264,yuv444p,bt709", 4},
      {{"-c:v", "ffv1", "-pix_fmt", "bgr0"}, "out.webm", {"--lossless"}, "vp9,gbrp,gbr", 0},
      {{"-c:v", "ffv1", "-pix_fmt", "bgr0"}, "out.mkv", {}, "ffv1,bgr0,gbr", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.probed);
    const std::string input = folder + "/in.mkv", output = folder + "/" + c.output;
    Encode(picture, c.make, input, 3);
    ASSERT_EQ(StreamProbe(input, "color_space"), "gbr\n");
    std::vector<std::string> arguments = {input, output, "-y", "--threshold", "950"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto run = RunVasquil(arguments);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(StreamProbe(output, "codec_name,pix_fmt,color_space"), std::string(c.probed) + "\n");
    const auto written = DecodedFrames(output, 64, 48);
    ASSERT_EQ(written.size(), 3u);
    const TestPicture expected = CleanedByHost(picture, 950, 4);
    EXPECT_LE(Compare(written[2], expected.bgra).colour, c.colourBound);
  }
}

}  // namespace
