// The program on real video files made here with ffmpeg, checked frame by
// frame against the module's own frames through the host library.
#include <gtest/gtest.h>

#include <cstdlib>

#include "child_process.h"
#include "program_under_test.h"

namespace {

using vasquil_cli::ChildProcess;
using vasquil_cli::Picture;
using vasquil_test::CleanedByHost;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::RunVasquil;

constexpr int32_t kWidth = 24, kHeight = 16;

// Each frame has its own seed, 1 to 4, so a frame that is lost, repeated or out of order shows up
// in a comparison.
std::vector<Picture> TestFrames(bool withAlpha) {
  std::vector<Picture> frames;
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    frames.push_back(NoisyTestPicture(kWidth, kHeight, withAlpha, seed));
  }
  return frames;
}

// Encodes the frames, with a second of tone beside them, into `file`.
void MakeVideo(const std::string& file, const std::vector<Picture>& frames,
               const std::vector<std::string>& encoding) {
  std::vector<std::string> arguments = {"ffmpeg",
                                        "-v",
                                        "error",
                                        "-nostdin",
                                        "-y",
                                        "-f",
                                        "rawvideo",
                                        "-pix_fmt",
                                        "bgra",
                                        "-s",
                                        std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                        "-framerate",
                                        "5",
                                        "-i",
                                        "pipe:0",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "sine=frequency=440:duration=1"};
  // ffmpeg applies output options to the next output file named, so the encoding must come after
  // both inputs and before the file.
  arguments.insert(arguments.end(), encoding.begin(), encoding.end());
  arguments.push_back(file);
  ChildProcess::StartFailure failure;
  std::string error;
  auto ffmpeg = ChildProcess::Start(arguments, {.feedInput = true}, &failure, &error);
  ASSERT_TRUE(ffmpeg) << error;
  // The raw stream has no frame headers. ffmpeg cuts it by the size given above, so each frame
  // must be exactly 24 * 16 * 4 = 1536 bytes.
  for (const Picture& frame : frames)
    ASSERT_TRUE(ffmpeg->WriteAll(frame.bgra.data(), frame.bgra.size()));
  // A status of 0 means the file was finished; a test must not read it before then.
  ASSERT_EQ(ffmpeg->Wait(), 0) << ffmpeg->errorOutput();
}

// Runs a helper program and returns its output. If it cannot start, the status is left untouched,
// which is why callers set it to -1 first.
std::string RunTool(const std::vector<std::string>& arguments, int* status) {
  ChildProcess::StartFailure failure;
  std::string error;
  auto child = ChildProcess::Start(arguments, {.readOutput = true}, &failure, &error);
  EXPECT_TRUE(child) << error;
  if (!child) return {};
  // Reading to the end comes before waiting, so a large decoded video cannot block the child on a
  // full pipe.
  std::string output = child->ReadAll();
  *status = child->Wait();
  return output;
}

// The frames of a video as ffmpeg decodes them, width x height each.
std::vector<std::string> DecodedFrames(const std::string& file, int32_t width) {
  int status = -1;
  const std::string bytes = RunTool({"ffmpeg", "-v", "error", "-nostdin", "-i", file, "-f",
                                     "rawvideo", "-pix_fmt", "bgra", "pipe:1"},
                                    &status);
  EXPECT_EQ(status, 0) << file;
  // At width 24 a frame is 1536 bytes, and a side-by-side frame at width 48 is 3072. The height is
  // the same for both.
  const size_t frameBytes = size_t{4} * width * kHeight;
  EXPECT_EQ(bytes.size() % frameBytes, 0u) << file;
  std::vector<std::string> frames;
  // A partial frame at the end is left out here; the remainder check above has already reported
  // it.
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    frames.push_back(bytes.substr(at, frameBytes));
  }
  return frames;
}

// Gives one line per stream, in file order. The status is not checked, but a failed ffprobe shows
// as text that differs from what the test expects.
std::string StreamTypes(const std::string& file) {
  int status = -1;
  return RunTool(
      {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", file},
      &status);
}

// Turns pixels into the same type that DecodedFrames returns, so the two can be compared directly.
std::string AsBytes(const Picture& picture) {
  return std::string(picture.bgra.begin(), picture.bgra.end());
}

TEST(ProgramVideo, EveryFrameIsTheFrameTheHostGivesAndTheSoundStays) {
  const std::string folder = FreshFolder("video");
  const auto frames = TestFrames(true);
  // FFV1 in bgra is lossless, so the program gets exactly these frames and the results can be
  // compared byte for byte with the host's.
  MakeVideo(folder + "/in.mkv", frames, {"-c:v", "ffv1", "-pix_fmt", "bgra", "-c:a", "pcm_s16le"});
  // Three jobs clean four frames, so the comparisons below also cover the order in which frames
  // are written. The output needs a lossless codec too, or encoding would change the pixels.
  const auto run =
      RunVasquil({folder + "/in.mkv", folder + "/out.mkv", "--video-codec", "ffv1", "--threshold",
                  "900", "--jobs", "3", "--side-by-side", folder + "/both.mkv"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "") << "no progress line when the error stream is no terminal";

  const auto cleaned = DecodedFrames(folder + "/out.mkv", kWidth);
  const auto both = DecodedFrames(folder + "/both.mkv", kWidth * 2);
  ASSERT_EQ(cleaned.size(), frames.size());
  ASSERT_EQ(both.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    // 900 is the threshold passed above, and 4 is the spacing used when no option sets one.
    const std::string expected = AsBytes(CleanedByHost(frames[i], 900, 4));
    EXPECT_NE(expected, AsBytes(frames[i]));
    EXPECT_EQ(cleaned[i], expected) << "frame " << i;
    for (int32_t row = 0; row < kHeight; ++row) {
      // One row of a single picture is 96 bytes, and a joined row is 192. Row 2 of the joined
      // frame has the input at byte 384 and the output at byte 480.
      const size_t line = size_t{4} * kWidth;
      EXPECT_EQ(both[i].substr(row * 2 * line, line), AsBytes(frames[i]).substr(row * line, line));
      EXPECT_EQ(both[i].substr(row * 2 * line + line, line), expected.substr(row * line, line));
    }
  }
  EXPECT_EQ(StreamTypes(folder + "/out.mkv"), "video\naudio\n");
  // Both videos are in place under their final names, and nothing else remains in the folder.
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"both.mkv", "in.mkv", "out.mkv"}));
}

TEST(ProgramVideo, AnOrdinaryVideoWithAPictureOfTheFirstFrames) {
  const std::string folder = FreshFolder("ordinary-video");
  const auto frames = TestFrames(false);
  // H.264 in yuv420p loses detail, so the output video is checked only for its frame count and
  // streams. Exact pixels are checked through the PNG instead.
  MakeVideo(folder + "/in.mp4", frames, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  const auto run = RunVasquil({folder + "/in.mp4", folder + "/out.mp4", "--side-by-side",
                               folder + "/first.png", "--script", "Config(950, 4)"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(DecodedFrames(folder + "/out.mp4", kWidth).size(), frames.size());
  EXPECT_EQ(StreamTypes(folder + "/out.mp4"), "video\naudio\n");

  // The picture shows the first frame as decoded, and that frame cleaned.
  const auto decoded = DecodedFrames(folder + "/in.mp4", kWidth);
  ASSERT_FALSE(decoded.empty());
  // The starting point is the frame as ffmpeg decodes it from the input file, not the frame that
  // was encoded, since the two differ after lossy encoding.
  Picture first{kWidth, kHeight, false, std::vector<uint8_t>(decoded[0].begin(), decoded[0].end())};
  const Picture expected = CleanedByHost(first, 950, 4);
  Picture both;
  std::string error;
  ASSERT_TRUE(vasquil_cli::ReadPicture(folder + "/first.png", &both, &error)) << error;
  ASSERT_EQ(both.width, kWidth * 2);
  const size_t line = size_t{4} * kWidth;
  for (int32_t row = 0; row < kHeight; ++row) {
    // Only the right half is compared, the cleaned one: it begins 96 bytes into each 192-byte
    // joined row.
    EXPECT_TRUE(std::equal(expected.bgra.begin() + row * line,
                           expected.bgra.begin() + (row + 1) * line,
                           both.bgra.begin() + row * 2 * line + line))
        << row;
  }
}

TEST(ProgramVideo, BadVideoRunsSayWhyAndWriteNothing) {
  const std::string folder = FreshFolder("bad-video");
  MakeVideo(folder + "/in.mkv", TestFrames(false), {"-c:v", "ffv1"});
  // Taken once and compared after the last case, so a file left behind by any of the runs fails
  // the test.
  const auto before = FilesIn(folder);

  // No ffmpeg on the search path at all.
  std::vector<std::string> environment = {"PATH=" + FreshFolder("empty-path")};
  // The given list is the child's whole environment, so its PATH names just one empty folder. That
  // folder lies beside this test's folder, not in it, and does not disturb the file list.
  const auto withoutFfmpeg = RunVasquil({folder + "/in.mkv", folder + "/out.mkv"}, &environment);
  EXPECT_NE(withoutFfmpeg.status, 0);
  EXPECT_NE(withoutFfmpeg.errors.find("in.mkv: not a picture, and ffprobe is not installed; it "
                                      "comes with Debian's package ffmpeg"),
            std::string::npos)
      << withoutFfmpeg.errors;

  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  };
  // The first and last cases are refused over their arguments, while the unknown codec is reported
  // as a failure of ffmpeg itself. Even that run must leave no out.mkv.
  const Case cases[] = {
      {{folder + "/in.mkv", folder + "/out.png"}, "out.png: a video is written as a video file"},
      {{folder + "/in.mkv", folder + "/out.mkv", "--video-codec", "no-such-codec"},
       "out.mkv: ffmpeg failed"},
      {{folder + "/in.mkv", folder + "/out.mkv", "--jobs", "many"}, "--jobs: expected"},
  };
  for (const Case& c : cases) {
    const auto run = RunVasquil(c.arguments);
    EXPECT_NE(run.status, 0) << c.says;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    // A failure in ffmpeg must still reach the user as one line, however much ffmpeg itself has to
    // say.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  }
  EXPECT_EQ(FilesIn(folder), before);
}

}  // namespace
