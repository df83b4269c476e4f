// Picture metadata through the program: tags written at test time with
// exiftool into pictures ffmpeg made, read back from the output with Exiv2's
// own program.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_under_test.h"

namespace {

using vasquil_test::Ffmpeg;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;
using vasquil_test::WritePictureFile;

constexpr char kProfile[] = "/usr/share/color/icc/sRGB.icc";

// The value Exiv2 reads for one key; empty when the file has none.
std::string Exiv2Value(const std::string& path, const std::string& key) {
  std::string value = Ffmpeg({"exiv2", "-q", "-K", key, "-Pv", path});
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  return value;
}

std::string Size(const std::string& path) {
  return Ffmpeg(
      {"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0", path});
}

// A portrait photo as a phone writes it (stored on its side, Orientation 6),
// in each format that holds metadata, and across formats: every tag comes
// through, the profile byte for byte, the picture the same size.
TEST(ProgramMetadata, TagsAndProfileAreKept) {
  const std::string folder = FreshFolder("metadata");
  struct Case {
    const char* input;
    const char* output;
    bool iptc;  // a format that holds IPTC both ways
  };
  const Case cases[] = {
      {"in.jpg", "out.jpg", true},    {"in.png", "out.png", true},   {"in.tif", "out.tif", true},
      {"in.webp", "out.webp", false}, {"in.jpg", "out.webp", false}, {"in.webp", "out.png", false},
      {"in.tif", "out.jpg", true},
  };
  int seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    const std::string in = folder + "/" + c.input, out = folder + "/" + c.output;
    std::filesystem::remove(in);
    WritePictureFile(in, NoisyTestPicture(36, 20, false, ++seed), "rgb24");
    std::vector<std::string> tags = {"exiftool",
                                     "-q",
                                     "-overwrite_original",
                                     "-Orientation#=6",
                                     "-Model=Pocket X",
                                     "-XMP-dc:Title=Harbour at dawn",
                                     std::string("-ICC_Profile<=") + kProfile};
    if (c.iptc) tags.push_back("-IPTC:City=Porto");
    tags.push_back(in);
    Ffmpeg(tags);
    ASSERT_EQ(Exiv2Value(in, "Exif.Image.Orientation"), "6");

    const auto run = RunVasquil({in, out, "-y"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Exiv2Value(out, "Exif.Image.Orientation"), "6");
    EXPECT_EQ(Exiv2Value(out, "Exif.Image.Model"), "Pocket X");
    EXPECT_EQ(Exiv2Value(out, "Xmp.dc.title"), "lang=\"x-default\" Harbour at dawn");
    if (c.iptc) {
      EXPECT_EQ(Exiv2Value(out, "Iptc.Application2.City"), "Porto");
    }
    EXPECT_EQ(Ffmpeg({"exiv2", "-pC", out}), ReadBytes(kProfile));
    EXPECT_EQ(Size(out), "36,20\n");
    // Still a picture every decoder reads.
    EXPECT_EQ(Ffmpeg({"ffmpeg", "-i", out, "-f", "rawvideo", "-pix_fmt", "bgra", "pipe:1"}).size(),
              36u * 20u * 4u);
  }
}

// What the output's format cannot hold is said once, and the picture is
// still written.
TEST(ProgramMetadata, WhatTheFormatCannotHoldIsSaid) {
  const std::string folder = FreshFolder("metadata-lost");
  const std::string in = folder + "/in.jpg";
  WritePictureFile(in, NoisyTestPicture(16, 16, false, 3), "yuvj444p");
  Ffmpeg({"exiftool", "-q", "-overwrite_original", "-Model=Pocket X", "-IPTC:City=Porto", in});
  struct Case {
    const char* output;
    const char* says;
  };
  const Case cases[] = {
      {"out.bmp", "out.bmp: its format holds no EXIF and IPTC; left out\n"},
      {"out.webp", "out.webp: its format holds no IPTC; left out\n"},
  };
  for (const Case& c : cases) {
    const auto run = RunVasquil({in, folder + "/" + c.output});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "vasquil: " + folder + "/" + c.says);
  }
  EXPECT_EQ(Exiv2Value(folder + "/out.webp", "Exif.Image.Model"), "Pocket X");
}

}  // namespace
