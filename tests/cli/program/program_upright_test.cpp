// Side by side is for looking at: both halves turned upright as a viewer
// turns the picture (its EXIF Orientation) or the video (its rotation), and
// no rotation left on the result to turn it again.
#include <gtest/gtest.h>

#include "program_under_test.h"

namespace {

using vasquil_test::Ffmpeg;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::Probe;
using vasquil_test::RunVasquil;
using vasquil_test::WritePictureFile;

// The file's first frame through ffmpeg's filter `turn`, as rows of bgra.
std::string Turned(const std::string& path, const std::string& turn) {
  return Ffmpeg({"ffmpeg", "-noautorotate", "-i", path, "-frames:v", "1", "-vf", turn, "-f",
                 "rawvideo", "-pix_fmt", "bgra", "pipe:1"});
}

// Rows `width` pixels wide: the left or right `half` of each row of `both`.
std::string Half(const std::string& both, int width, bool right) {
  const size_t half = size_t(width) * 4, row = half * 2;
  std::string rows;
  for (size_t at = 0; at + row <= both.size(); at += row)
    rows += both.substr(at + (right ? half : 0), half);
  return rows;
}

TEST(ProgramUpright, PicturesAreTurnedByTheirOrientation) {
  const std::string folder = FreshFolder("upright-pictures");
  // Each EXIF Orientation and the ffmpeg filter that shows it upright.
  const std::pair<int, const char*> cases[] = {
      {1, "null"},
      {2, "hflip"},
      {3, "hflip,vflip"},
      {4, "vflip"},
      {5, "transpose=cclock_flip"},
      {6, "transpose=clock"},
      {7, "transpose=clock_flip"},
      {8, "transpose=cclock"},
  };
  const std::string in = folder + "/in.png", out = folder + "/out.png", both = folder + "/both.png";
  WritePictureFile(in, NoisyTestPicture(13, 7, false, 9), "rgb24");
  for (const auto& [orientation, turn] : cases) {
    SCOPED_TRACE("Orientation " + std::to_string(orientation));
    Ffmpeg({"exiftool", "-q", "-overwrite_original", "-Orientation#=" + std::to_string(orientation),
            in});
    const auto run = RunVasquil({in, out, "-y", "--side-by-side", both, "--threshold", "900"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const bool sideways = orientation >= 5;
    const int width = sideways ? 7 : 13;
    EXPECT_EQ(Probe(both, "stream=width,height"),
              std::to_string(2 * width) + "," + std::to_string(sideways ? 13 : 7) + "\n");
    const std::string pixels = Turned(both, "null");
    EXPECT_EQ(Half(pixels, width, false), Turned(in, turn));
    EXPECT_EQ(Half(pixels, width, true), Turned(out, turn));
  }
}

TEST(ProgramUpright, RotatedVideosAreTurnedAndLoseTheirRotation) {
  const std::string folder = FreshFolder("upright-videos");
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=40x24:rate=10:duration=0.5", "-c:v",
          "libx264rgb", "-qp", "0", folder + "/plain.mp4"});
  for (const char* rotate : {"90", "180", "270"}) {
    SCOPED_TRACE(std::string("rotate ") + rotate);
    const std::string in = folder + "/rotated.mp4", both = folder + "/both.mov";
    Ffmpeg({"ffmpeg", "-i", folder + "/plain.mp4", "-c", "copy", "-metadata:s:v:0",
            std::string("rotate=") + rotate, in});
    const auto run =
        RunVasquil({in, folder + "/out.mov", "-y", "--side-by-side", both, "--video-codec", "png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const bool sideways = std::string(rotate) != "180";
    const int width = sideways ? 24 : 40, height = sideways ? 40 : 24;
    EXPECT_EQ(Probe(both, "stream=width,height"),
              std::to_string(2 * width) + "," + std::to_string(height) + "\n");
    EXPECT_EQ(Probe(both, "stream_side_data=rotation"), "\n") << "no rotation left on it";
    EXPECT_NE(Probe(folder + "/out.mov", "stream_side_data=rotation"), "\n")
        << "the cleaned video keeps its rotation";
    // ffmpeg itself turns the input upright as it decodes it.
    const std::string upright = Ffmpeg(
        {"ffmpeg", "-i", in, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "pipe:1"});
    EXPECT_EQ(Half(Turned(both, "null"), width, false), upright);
  }
}

}  // namespace
