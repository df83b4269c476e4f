// Picture metadata through the program: tags written at test time with
// exiftool into pictures ffmpeg made, read back from the output with Exiv2's
// own program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "program_under_test.h"

namespace {

using vasquil_test::Ffmpeg;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;
using vasquil_test::WriteBytes;
using vasquil_test::WritePictureFile;

constexpr char kProfile[] = "/usr/share/color/icc/sRGB.icc";

// The value Exiv2 reads for one key; empty when the file has none.
std::string Exiv2Value(const std::string& path, const std::string& key) {
  std::string value = Ffmpeg({"exiv2", "-q", "-K", key, "-Pv", path});
  while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
  return value;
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
    EXPECT_EQ(vasquil_test::Probe(out, "stream=width,height"), "36,20\n");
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

// Metadata that Exiv2 cannot read or write whole ends the run with a line
// that says so, before the output takes the place of an earlier one: a
// photo does not lose its tags without a word.
TEST(ProgramMetadata, MetadataThatCannotBeCopiedEndsTheRun) {
  const std::string folder = FreshFolder("metadata-damaged");
  const std::string tagged = folder + "/tagged.jpg";
  WritePictureFile(tagged, NoisyTestPicture(16, 16, false, 4), "yuvj444p");
  Ffmpeg({"exiftool", "-q", "-overwrite_original", "-Model=Pocket X", "-XMP-dc:Title=Harbour",
          tagged});
  const std::string bytes = ReadBytes(tagged);
  struct Case {
    std::string name;
    std::string find;
    size_t offset;  // from where `find` starts
    std::string put;
    std::string says;
  };
  const Case cases[] = {
      // The first directory's offset, in the TIFF header of the EXIF block, past its end.
      {"bad-exif.jpg", std::string("Exif\0\0", 6), 10, std::string("\0\xff\xff\xff", 4),
       "out.jpg: cannot read the metadata of "},
      {"bad-xmp.jpg", "<x:xmpmeta", 1, "!!", "out.jpg: cannot copy the XMP of "},
  };
  const std::string out = folder + "/out.jpg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = bytes;
    const size_t at = damaged.find(c.find);
    ASSERT_NE(at, std::string::npos);
    damaged.replace(at + c.offset, c.put.size(), c.put);
    WriteBytes(folder + "/" + c.name, damaged);
    WriteBytes(out, "an earlier output");
    const auto before = FilesIn(folder);
    const auto run = RunVasquil({folder + "/" + c.name, out, "-y"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.rfind("vasquil: " + folder + "/" + c.says, 0), 0u) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(ReadBytes(out), "an earlier output");
    EXPECT_EQ(FilesIn(folder), before);
  }
}

}  // namespace
