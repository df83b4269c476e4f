// The quality a video is written at: by default the input's codec where the
// container holds it, at the level ffmpeg gives with the same settings;
// --quality ordered, --lossless lossless, --encoder-option handed on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "program_under_test.h"

namespace {

using vasquil_test::Ffmpeg;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;

// A fine-grained picture that the module keeps everywhere at threshold 1,
// so the encoder sees the input itself: gradients and noise the same on
// every run, and colours kept off the ends of their range, where a channel
// of 0 would let the module blend.
const std::string kClip =
    "gradients=s=192x108:c0=0x3060a0:c1=0xc09040:x0=0:y0=0:x1=191:y1=107:nb_colors=2:"
    "speed=0.03:r=10,noise=alls=4:allf=t:all_seed=7,format=yuv420p,"
    "lutyuv=y='clip(val,40,220)':u='clip(val,80,176)':v='clip(val,80,176)'";

void MakeClip(const std::string& path, const std::vector<std::string>& codec) {
  std::vector<std::string> command = {"ffmpeg", "-f", "lavfi", "-i", kClip, "-frames:v", "10"};
  command.insert(command.end(), codec.begin(), codec.end());
  command.push_back(path);
  Ffmpeg(command);
}

// PSNR of all frames of `path` against `reference`, from the mean error
// (of every frame's, as the filter gives it in decibels).
double Psnr(const std::string& path, const std::string& reference) {
  const std::string lines = Ffmpeg({"ffmpeg", "-i", path, "-i", reference, "-lavfi",
                                    "[0:v][1:v]psnr=stats_file=-", "-f", "null", "-"});
  std::istringstream stream(lines);
  double sum = 0;
  int frames = 0;
  for (std::string line; std::getline(stream, line);) {
    const size_t at = line.find("psnr_avg:");
    if (at == std::string::npos) continue;
    sum += std::pow(10.0, -std::stod(line.substr(at + 9)) / 10);
    ++frames;
  }
  EXPECT_GT(frames, 0) << path;
  return frames == 0 ? 0 : -10 * std::log10(sum / frames);
}

// The bytes of the video stream's packets.
int64_t VideoBytes(const std::string& path) {
  std::istringstream sizes(Ffmpeg({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                   "-show_entries", "packet=size", "-of", "csv=p=0", path}));
  int64_t total = 0;
  for (std::string line; std::getline(sizes, line);) total += line.empty() ? 0 : std::stoll(line);
  return total;
}

std::string Codec(const std::string& path) {
  return Ffmpeg({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                 "stream=codec_name,codec_tag_string,pix_fmt", "-of", "csv=p=0", path});
}

TEST(ProgramQuality, DefaultsAreFfmpegsAtTheSameSettings) {
  struct Case {
    const char* input;
    std::vector<std::string> make;  // a high-quality input
    const char* output;
    std::vector<std::string> ffmpegs;  // ffmpeg's encoding at the tool's default
    const char* codec;                 // of the output
  };
  const Case cases[] = {
      {"in.mp4",
       {"-c:v", "libx264", "-crf", "4"},
       "out.mp4",
       {"-c:v", "libx264", "-crf", "18"},
       "h264,avc1,yuv420p"},
      {"in.mp4",
       {"-c:v", "libx265", "-crf", "4", "-pix_fmt", "yuv420p10le", "-x265-params",
        "log-level=error"},
       "out.mp4",
       {"-c:v", "libx265", "-crf", "18", "-x265-params", "log-level=error"},
       "hevc,hvc1,yuv420p10le"},
      // The tool has VP9's rows encoded side by side (row-mt): ffmpeg too,
      // so that the two encode the same stream.
      {"in.webm",
       {"-c:v", "libvpx-vp9", "-crf", "4", "-b:v", "0"},
       "out.webm",
       {"-c:v", "libvpx-vp9", "-crf", "18", "-b:v", "0", "-row-mt", "1"},
       "vp9,[0][0][0][0],yuv420p"},
      // AVI holds no HEVC: its usual MPEG-4 Part 2.
      {"in.mkv",
       {"-c:v", "libx265", "-crf", "4", "-x265-params", "log-level=error"},
       "out.avi",
       {"-c:v", "mpeg4", "-q:v", "2"},
       "mpeg4,FMP4,yuv420p"},
      // MOV holds no FFV1: its usual H.264.
      {"in.mkv",
       {"-c:v", "ffv1"},
       "out.mov",
       {"-c:v", "libx264", "-crf", "18"},
       "h264,avc1,yuv420p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec);
    const std::string folder = FreshFolder("quality-defaults");
    const std::string input = folder + "/" + c.input, output = folder + "/" + c.output;
    const std::string theirs =
        folder + "/ffmpeg" + std::filesystem::path(c.output).extension().string();
    MakeClip(input, c.make);
    const auto run = RunVasquil({input, output, "--threshold", "1"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors.find("x265 ["), std::string::npos) << "the encoder's chatter";
    EXPECT_EQ(Codec(output), std::string(c.codec) + "\n");
    std::vector<std::string> command = {"ffmpeg", "-i", input};
    command.insert(command.end(), c.ffmpegs.begin(), c.ffmpegs.end());
    command.push_back(theirs);
    Ffmpeg(command);
    const double ours = Psnr(output, input), reference = Psnr(theirs, input);
    const double bytes = double(VideoBytes(output)), referenceBytes = double(VideoBytes(theirs));
    std::cout << c.codec << ": " << ours << " dB, " << bytes << " bytes; ffmpeg " << reference
              << " dB, " << referenceBytes << " bytes\n";
    EXPECT_NEAR(ours, reference, 0.05);
    EXPECT_NEAR(bytes / referenceBytes, 1.0, 0.02);
  }
}

// Raw frames stay raw frames, in their own pixel layout, in NUT, which
// holds every layout: where the module keeps every pixel, the output's
// frames are the input's, byte for byte. AVI, MOV and Matroska each refuse
// or mislabel some layouts, so there raw frames take the usual codec.
TEST(ProgramQuality, RawFramesStayRaw) {
  struct Case {
    const char* pixels;
    const char* output;
    const char* codec;  // of the output, and its pixel format where raw
  };
  const Case cases[] = {
      {"bgra", "out.nut", "rawvideo,bgra"},
      {"yuv420p", "out.nut", "rawvideo,yuv420p"},
      {"gray16le", "out.nut", "rawvideo,gray16le"},
      {"bgra", "out.avi", "mpeg4"},
      {"yuv420p", "out.mov", "h264"},
      {"bgra", "out.mkv", "h264"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pixels) + " to " + c.output);
    const std::string folder = FreshFolder("quality-raw");
    const std::string input = folder + "/in.nut", output = folder + "/" + c.output;
    MakeClip(input, {"-vf", std::string("format=") + c.pixels, "-c:v", "rawvideo"});
    const auto run = RunVasquil({input, output, "--threshold", "1"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string codec = Codec(output);
    const std::string name = codec.substr(0, codec.find(','));
    if (name != "rawvideo") {
      EXPECT_EQ(name, c.codec);
      continue;
    }
    EXPECT_EQ(name + "," + codec.substr(codec.rfind(',') + 1), std::string(c.codec) + "\n");
    const auto frames = [&](const std::string& path) {
      return Ffmpeg({"ffmpeg", "-i", path, "-f", "rawvideo", "-pix_fmt", c.pixels, "pipe:1"});
    };
    const std::string theirs = frames(input), ours = frames(output);
    EXPECT_FALSE(theirs.empty());
    // Compared whole, not printed: the frames are kilobytes of bytes.
    EXPECT_TRUE(ours == theirs) << ours.size() << " bytes against " << theirs.size();
  }
}

TEST(ProgramQuality, QualityIsOrderedAndLosslessIsLossless) {
  const std::string folder = FreshFolder("quality-levels");
  const std::string input = folder + "/in.mkv";
  MakeClip(input, {"-c:v", "ffv1"});
  for (const char* output : {"/x264.mp4", "/x265.mkv", "/vp9.webm", "/mpeg4.avi"}) {
    SCOPED_TRACE(output);
    std::vector<double> psnr;
    std::vector<int64_t> bytes;
    for (const char* quality : {"8", "24", "40"}) {
      const std::string path = folder + "/q" + quality + "-" + (output + 1);
      std::vector<std::string> arguments = {input, path,        "--threshold",
                                            "950", "--quality", quality};
      if (std::string(output) == "/x265.mkv") {
        arguments.insert(arguments.end(), {"--video-codec", "libx265"});
      } else if (std::string(output) != "/vp9.webm") {
        arguments.insert(
            arguments.end(),
            {"--video-codec", std::string(output) == "/mpeg4.avi" ? "mpeg4" : "libx264"});
      }
      const auto run = RunVasquil(arguments);
      ASSERT_EQ(run.status, 0) << run.errors;
      psnr.push_back(Psnr(path, input));
      bytes.push_back(VideoBytes(path));
    }
    EXPECT_GT(psnr[0], psnr[1]);
    EXPECT_GT(psnr[1], psnr[2]);
    EXPECT_GT(bytes[0], bytes[1]);
    EXPECT_GT(bytes[1], bytes[2]);
  }
  // Lossless H.264 and VP9 decode to the frames FFV1 holds.
  const std::string ffv1 = folder + "/cleaned.mkv";
  ASSERT_EQ(RunVasquil({input, ffv1, "--threshold", "950"}).status, 0);
  const std::string frames =
      Ffmpeg({"ffmpeg", "-i", ffv1, "-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"});
  for (const char* output : {"/lossless.mp4", "/lossless.webm", "/lossless.avi"}) {
    SCOPED_TRACE(output);
    const std::string path = folder + output;
    const auto run = RunVasquil({input, path, "--threshold", "950", "--lossless"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Ffmpeg({"ffmpeg", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"}),
              frames);
  }
  const auto refused =
      RunVasquil({input, folder + "/lossy.avi", "--lossless", "--video-codec", "mpeg4"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.errors,
            "vasquil: --lossless: the mpeg4 encoder cannot write losslessly; give --video-codec "
            "ffv1\n");
}

// The hashes of a file's video packets as they are written, or of its
// frames as they decode.
std::string VideoHashes(const std::string& path, bool decoded) {
  std::vector<std::string> command = {"ffmpeg", "-i", path, "-map", "0:v"};
  if (!decoded) command.insert(command.end(), {"-c", "copy"});
  command.insert(command.end(), {"-f", "framemd5", "-"});
  return Ffmpeg(command);
}

// VP9 encodes the rows of each tile side by side, in as many tile columns
// as the width allows, at each width where the column count steps (1, 2,
// 4, 8 columns): lossy, the stream is the very one that libvpx writes one
// row at a time with its own default columns; lossless, where the rows'
// threads may pick other modes for a few blocks, the same frames in as
// many bytes, give or take 2 %.
TEST(ProgramQuality, EncoderThreadsLeaveTheStreamAsItIs) {
  const std::vector<std::string> oneRowAtATime = {"--encoder-option", "row-mt=0",
                                                  "--encoder-option", "tile-columns=6"};
  for (const int width : {192, 512, 1024, 2048}) {
    for (const bool lossless : {false, true}) {
      SCOPED_TRACE(std::to_string(width) + (lossless ? " lossless" : " lossy"));
      const std::string folder = FreshFolder("encoder-threads");
      const std::string input = folder + "/in.webm";
      Ffmpeg({"ffmpeg", "-f", "lavfi", "-i",
              "testsrc2=s=" + std::to_string(width) + "x48:r=10,noise=alls=8:allf=t", "-frames:v",
              "3", "-c:v", "libvpx-vp9", "-crf", "10", "-b:v", "0", input});
      std::vector<std::string> threaded = {input, folder + "/threaded.webm", "--threshold", "1"};
      std::vector<std::string> plain = {input, folder + "/plain.webm", "--threshold", "1"};
      if (lossless) {
        threaded.push_back("--lossless");
        plain.push_back("--lossless");
      }
      plain.insert(plain.end(), oneRowAtATime.begin(), oneRowAtATime.end());
      const auto run = RunVasquil(threaded), reference = RunVasquil(plain);
      ASSERT_EQ(run.status, 0) << run.errors;
      ASSERT_EQ(reference.status, 0) << reference.errors;
      const std::string ours = folder + "/threaded.webm", theirs = folder + "/plain.webm";
      EXPECT_EQ(VideoHashes(ours, lossless), VideoHashes(theirs, lossless));
      EXPECT_NEAR(double(VideoBytes(ours)) / double(VideoBytes(theirs)), 1.0, 0.02);
    }
  }
}

TEST(ProgramQuality, EncoderOptionsGoToTheEncoder) {
  const std::string folder = FreshFolder("encoder-options");
  const std::string input = folder + "/in.mkv";
  MakeClip(input, {"-c:v", "ffv1"});
  // x264 writes its settings into the stream: ultrafast turns CABAC off.
  const std::string fast = folder + "/fast.mp4", usual = folder + "/usual.mp4";
  ASSERT_EQ(RunVasquil({input, usual}).status, 0);
  const auto run =
      RunVasquil({input, fast, "--encoder-option", "preset=ultrafast", "--encoder-option=g=5"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(ReadBytes(usual).find("cabac=1"), std::string::npos);
  EXPECT_NE(ReadBytes(fast).find("cabac=0"), std::string::npos);
  EXPECT_NE(ReadBytes(fast).find("keyint=5"), std::string::npos);

  const auto before = FilesIn(folder);
  for (const auto& [option, expected] : std::vector<std::pair<std::string, std::string>>{
           {"presett=slow", "--encoder-option: the libx264 encoder has no option presett"},
           // Options of the decoding side, which ffmpeg's command line refuses.
           {"video_size=640x480",
            "--encoder-option: video_size is not an encoding option of the libx264 encoder"},
           {"lowres=1",
            "--encoder-option: lowres is not an encoding option of the libx264 encoder"},
           // Values out of range, or numbers that name no colour tag.
           {"qmin=200",
            "--encoder-option: the libx264 encoder's qmin takes no value 200 (from -1 to 69)"},
           {"g=x",
            "--encoder-option: the libx264 encoder's g takes no value x (from -2147483648 "
            "to 2147483647)"},
           {"color_primaries=100000",
            "--encoder-option: the libx264 encoder's color_primaries takes no value 100000"},
           {"color_range=7",
            "--encoder-option: the libx264 encoder's color_range takes no value 7"},
           {"=slow", "--encoder-option: expected KEY=VALUE, got '=slow'"},
           {"preset", "--encoder-option: expected KEY=VALUE, got 'preset'"}}) {
    const auto refused = RunVasquil({input, folder + "/refused.mp4", "--encoder-option", option});
    EXPECT_EQ(refused.status, 2) << option;
    EXPECT_EQ(refused.errors, "vasquil: " + expected + "\n");
    EXPECT_EQ(FilesIn(folder), before);
  }
  const auto mpeg4 = RunVasquil(
      {input, folder + "/refused.avi", "--video-codec", "mpeg4", "--encoder-option", "lowres=7"});
  EXPECT_EQ(mpeg4.status, 2);
  EXPECT_EQ(mpeg4.errors,
            "vasquil: --encoder-option: lowres is not an encoding option of the mpeg4 encoder\n");
  EXPECT_EQ(FilesIn(folder), before);
  const auto both = RunVasquil({input, folder + "/refused.mp4", "--quality", "20", "--lossless"});
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.errors, "vasquil: --quality and --lossless exclude each other\n");
  for (const auto& [quality, expected] : std::vector<std::pair<std::string, std::string>>{
           {"52", "--quality: expected a level from 0 (best) to 51, got '52'"},
           {"x", "--quality: expected a level from 0 (best) to 51, got 'x'"}}) {
    const auto refused = RunVasquil({input, folder + "/refused.mp4", "--quality", quality});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.errors, "vasquil: " + expected + "\n");
  }
}

}  // namespace

namespace {

// ffmpeg's `ssim` of `path` against `reference`, in dB, from the mean of
// every frame's.
double Ssim(const std::string& path, const std::string& reference) {
  const std::string lines = Ffmpeg({"ffmpeg", "-i", path, "-i", reference, "-lavfi",
                                    "[0:v][1:v]ssim=stats_file=-", "-f", "null", "-"});
  std::istringstream stream(lines);
  double sum = 0;
  int frames = 0;
  for (std::string line; std::getline(stream, line);) {
    const size_t at = line.find("All:");
    if (at == std::string::npos) continue;
    sum += std::stod(line.substr(at + 4));
    ++frames;
  }
  EXPECT_GT(frames, 0) << path;
  return frames == 0 ? 0 : -10 * std::log10(1 - sum / frames);
}

}  // namespace

// A noisy clip of a photograph cleaned at high thresholds comes out at
// least as close to the clean clip as the conversions before zimg's made
// it (the figures measured with those, on the same clip), in every kind
// of layout: subsampled chroma, packed, deeper samples, RGB.
TEST(ProgramQuality, CleanedNoisyClipIsAsCloseToTheCleanOneAsBefore) {
  struct Case {
    const char* pixels;
    int threshold;
    double psnr, ssim;  // dB, measured with swscale's most accurate conversions
  };
  const Case cases[] = {
      {"yuv420p", 950, 31.365, 6.732},     {"yuv420p", 990, 32.917, 8.931},
      {"yuv422p", 950, 31.615, 6.295},     {"yuv422p", 990, 33.573, 8.826},
      {"yuv444p", 950, 31.640, 5.537},     {"yuv444p", 990, 33.863, 7.962},
      {"yuv420p10le", 950, 31.377, 6.725}, {"yuv420p10le", 990, 32.982, 8.967},
      {"yuyv422", 950, 31.667, 6.355},     {"yuyv422", 990, 33.622, 8.891},
      {"rgb24", 950, 29.817, 7.156},       {"rgb24", 990, 30.482, 9.045},
  };
  const std::string folder = FreshFolder("quality-noisy");
  std::string made;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pixels) + " at " + std::to_string(c.threshold));
    const std::string clean = folder + "/clean-" + c.pixels + ".mkv";
    const std::string noisy = folder + "/noisy-" + c.pixels + ".mkv";
    if (made != c.pixels) {
      Ffmpeg({"ffmpeg", "-loop", "1", "-framerate", "10", "-i",
              "/usr/share/backgrounds/mate/nature/LadyBird.jpg", "-vf",
              std::string("scale=320:180,format=") + c.pixels, "-frames:v", "6", "-c:v", "ffv1",
              clean});
      Ffmpeg({"ffmpeg", "-i", clean, "-vf",
              std::string("noise=alls=14:allf=t:all_seed=3,format=") + c.pixels, "-c:v", "ffv1",
              noisy});
      made = c.pixels;
    }
    const std::string output = folder + "/out.mkv";
    const auto run = RunVasquil({noisy, output, "-y", "--threshold", std::to_string(c.threshold)});
    ASSERT_EQ(run.status, 0) << run.errors;
    const double psnr = Psnr(output, clean), ssim = Ssim(output, clean);
    EXPECT_GE(psnr, c.psnr - 0.05);
    EXPECT_GE(ssim, c.ssim - 0.05);
  }
}
