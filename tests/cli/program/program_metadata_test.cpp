// Picture metadata through the program: tags written at test time with
// exiftool into pictures ffmpeg made, read back from the output with Exiv2's
// own program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "program_under_test.h"

namespace {

using vasquil_test::Exiv2Value;
using vasquil_test::Ffmpeg;
using vasquil_test::FilesIn;
using vasquil_test::FreshFolder;
using vasquil_test::NoisyTestPicture;
using vasquil_test::ReadBytes;
using vasquil_test::RunVasquil;
using vasquil_test::SmallMount;
using vasquil_test::WriteBytes;
using vasquil_test::WritePictureFile;

constexpr char kProfile[] = "/usr/share/color/icc/sRGB.icc";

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

// Damage that only the metadata has is named as such: an XMP or IPTC block
// Exiv2 reads as none refuses the picture by name, in every format; EXIF
// that ffmpeg's reader rejects but Exiv2 reads is copied with a cleaned
// picture, and EXIF neither reads leaves the picture cleaned, its EXIF
// segment carried whole into a JPEG and left out of another format with a
// line.
TEST(ProgramMetadata, DamagedMetadataIsNamed) {
  const std::string folder = FreshFolder("metadata-named");
  struct Case {
    const char* name;
    std::vector<std::string> tags;  // exiftool's arguments
    std::string find;
    size_t offset;  // from where `find` starts
    std::string put;
    std::string says;  // the refusal; empty: cleaned, with the Model kept
    // Where the EXIF cannot be read: the output, and the line it gets
    // (empty: its EXIF segment is carried whole).
    const char* output;
    std::string unread;
  };
  // Exif's IFD0 entry count, XResolution's count; IPTC's record length.
  const std::string ifd0Count = std::string("Exif\0\0II*\0\x08\0\0\0", 14);
  const std::string xResolution = std::string("\x1a\x01\x05\0\x01\0\0\0", 8);
  const Case cases[] = {
      {"bad-iptc.jpg",
       {"-IPTC:City=Porto"},
       "\x1c\x02\x5a",
       3,
       "\x7f\xff",
       "cannot copy the IPTC of ",
       "out.jpg",
       ""},
      {"bad-iptc.tif",
       {"-IPTC:City=Porto"},
       "\x1c\x02\x5a",
       3,
       "\x7f\xff",
       "cannot copy the IPTC of ",
       "out.jpg",
       ""},
      {"bad-xmp.tif",
       {"-XMP-dc:Title=Harbour"},
       "<x:xmpmeta",
       1,
       "!!",
       "cannot copy the XMP of ",
       "out.jpg",
       ""},
      {"bad-xmp.webp",
       {"-XMP-dc:Title=Harbour"},
       "<x:xmpmeta",
       1,
       "!!",
       "cannot copy the XMP of ",
       "out.jpg",
       ""},
      {"exif-entries.jpg", {}, ifd0Count, 14, "\xff\x7f", "", "out.jpg", "-"},
      {"exif-entries.jpg", {}, ifd0Count, 14, "\xff\x7f", "", "out.png", "the EXIF of "},
      // A rational with no value: ffmpeg gives up on the EXIF, Exiv2 reads it.
      {"exif-rational.jpg", {}, xResolution, 4, std::string("\0\0\0\0", 4), "", "out.jpg", ""},
  };
  int seed = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " -> " + c.output);
    const std::string out = folder + "/" + c.output;
    const std::string in = folder + "/" + c.name;
    WritePictureFile(in, NoisyTestPicture(24, 16, false, ++seed),
                     in.back() == 'g' && in[in.size() - 2] == 'p' ? "yuvj444p" : "rgb24");
    std::vector<std::string> tags = {
        "exiftool",         "-q", "-overwrite_original", "-Model=Pocket X", "-XResolution=72",
        "-ExifByteOrder=II"};
    tags.insert(tags.end(), c.tags.begin(), c.tags.end());
    tags.push_back(in);
    Ffmpeg(tags);
    std::string bytes = ReadBytes(in);
    const size_t at = bytes.find(c.find);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + c.offset, c.put.size(), c.put);
    WriteBytes(in, bytes);
    WriteBytes(out, "an earlier output");
    const auto run = RunVasquil({in, out, "-y"});
    if (c.unread == "-") {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors, "");
      EXPECT_NE(ReadBytes(out).find(ifd0Count + c.put), std::string::npos)
          << "the EXIF segment is carried as it was";
      continue;
    }
    if (!c.unread.empty()) {
      EXPECT_EQ(run.status, 0) << run.errors;
      const std::string line = "vasquil: " + out + ": " + c.unread + in + " cannot be read (";
      EXPECT_EQ(run.errors.rfind(line, 0), 0u) << run.errors;
      EXPECT_EQ(run.errors.substr(run.errors.size() - 11), "; left out\n") << run.errors;
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
      EXPECT_EQ(ReadBytes(out).find("Pocket X"), std::string::npos) << "no EXIF is made up";
      continue;
    }
    if (c.says.empty()) {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors, "");
      EXPECT_EQ(Exiv2Value(out, "Exif.Image.Model"), "Pocket X");
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors.rfind("vasquil: " + out + ": " + c.says + in + " (", 0), 0u) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(ReadBytes(out), "an earlier output");
  }
}

// XMP whose properties sit side by side in one element takes the XMP
// toolkit a time that grows with their square: past a bound it is refused
// before it is parsed; as many properties in a tree are copied.
TEST(ProgramMetadata, WideXmpIsRefusedBeforeItIsParsed) {
  const std::string folder = FreshFolder("metadata-wide");
  struct Case {
    const char* name;
    int groups;  // of the properties, each an element of its own
    int each;
    bool copied;
  };
  const Case cases[] = {{"wide.png", 1, 60000, false}, {"tree.png", 600, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string properties;
    for (int group = 0; group < c.groups; ++group) {
      if (c.groups > 1) properties += "<t:g" + std::to_string(group) + " rdf:parseType='Resource'>";
      for (int i = 0; i < c.each; ++i) {
        properties += "<t:p" + std::to_string(i) + ">v</t:p" + std::to_string(i) + ">";
      }
      if (c.groups > 1) properties += "</t:g" + std::to_string(group) + ">";
    }
    WriteBytes(folder + "/packet.xmp",
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
               "rdf:about='' xmlns:t='http://example.com/t/'>" +
                   properties + "</rdf:Description></rdf:RDF></x:xmpmeta>");
    const std::string in = folder + "/" + c.name, out = folder + "/out.png";
    WritePictureFile(in, NoisyTestPicture(16, 16, false, 5), "rgb24");
    Ffmpeg({"exiftool", "-q", "-overwrite_original", "-XMP<=" + folder + "/packet.xmp", in});
    std::filesystem::remove(out);
    const auto run = RunVasquil({in, out});
    if (c.copied) {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(Exiv2Value(out, "Xmp.t.g599/t:p99"), "v");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.errors, "vasquil: " + out + ": cannot copy the XMP of " + in +
                                " (one element holds more than 10000 properties)\n");
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

// The metadata pass is a write like the picture's: on a disk that fills up
// at any point of it the run fails with the usual line and leaves the
// earlier output; where it ends well the output is whole.
TEST(ProgramMetadata, AFullDiskDuringTheMetadataLeavesTheEarlierOutput) {
  const std::string folder = FreshFolder("metadata-full");
  const std::string in = folder + "/in.jpg";
  WritePictureFile(in, NoisyTestPicture(32, 24, false, 7), "yuvj444p");
  // Metadata many times the picture's size.
  WriteBytes(folder + "/note.txt", std::string(60000, 'x'));
  Ffmpeg({"exiftool", "-q", "-overwrite_original", "-Model=Pocket X",
          "-XMP-dc:Description<=" + folder + "/note.txt", std::string("-ICC_Profile<=") + kProfile,
          in});
  const std::string disk = folder + "/disk";
  std::filesystem::create_directories(disk);
  SmallMount mount(disk, "256k");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string out = disk + "/out.jpg";
  // The cleaned picture alone, without its metadata, takes this much.
  const auto bare = RunVasquil({in, folder + "/bare.bmp"});
  ASSERT_EQ(bare.status, 0) << bare.errors;
  int failedInMetadata = 0;
  for (size_t freeBytes = 4096; freeBytes <= 98304; freeBytes += 4096) {
    SCOPED_TRACE(freeBytes);
    std::filesystem::remove_all(disk + "/filler");
    WriteBytes(out, "earlier picture");
    // Fill the disk, then give back `freeBytes`.
    const int filler = open((disk + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    off_t size = 0;
    while (write(filler, block.data(), block.size()) == ssize_t(block.size())) size += 4096;
    ASSERT_EQ(ftruncate(filler, std::max<off_t>(0, size - off_t(freeBytes))), 0);
    close(filler);
    const auto before = FilesIn(disk);
    const auto run = RunVasquil({in, out, "-y"});
    if (run.status == 0) {
      EXPECT_EQ(run.errors, "");
      EXPECT_EQ(Exiv2Value(out, "Exif.Image.Model"), "Pocket X");
      EXPECT_EQ(Ffmpeg({"exiv2", "-pC", out}), ReadBytes(kProfile));
      EXPECT_EQ(vasquil_test::Probe(out, "stream=width,height"), "32,24\n");
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "vasquil: " + out + ": cannot write (No space left on device)\n");
    EXPECT_EQ(ReadBytes(out), "earlier picture");
    EXPECT_EQ(FilesIn(disk), before);
    // Room for the picture, not for its metadata.
    if (freeBytes >= 8192 + std::filesystem::file_size(folder + "/bare.bmp")) ++failedInMetadata;
  }
  EXPECT_GT(failedInMetadata, 0);
}

void PutLittle(std::string* bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes->push_back(static_cast<char>(value >> (8 * i)));
}

// A camera's EXIF segment as an older camera writes it: a MakerNote of a
// make Exiv2 does not know, whose preview it points at by an offset from
// the start of the EXIF, and tags for the JPEG's storage beside the make.
std::string CameraExifSegment(const std::string& preview) {
  const std::string make("MINOLTA CO.,LTD", 16);  // with its terminator
  const uint32_t first = 8, entries = 5, makeAt = first + 2 + 12 * entries + 4;
  const uint32_t exifAt = makeAt + uint32_t(make.size()), noteAt = exifAt + 2 + 12 + 4;
  const uint32_t previewAt = noteAt + 2 + 2 * 12 + 4;
  std::string tiff = "II*";
  tiff.push_back('\0');
  PutLittle(&tiff, first, 4);
  const auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value) {
    PutLittle(&tiff, tag, 2);
    PutLittle(&tiff, type, 2);
    PutLittle(&tiff, count, 4);
    PutLittle(&tiff, value, 4);
  };
  PutLittle(&tiff, entries, 2);
  entry(0x0100, 3, 1, 32);  // ImageWidth
  entry(0x0101, 3, 1, 24);  // ImageLength
  entry(0x010f, 2, uint32_t(make.size()), makeAt);
  entry(0x0213, 3, 1, 2);  // YCbCrPositioning: co-sited
  entry(0x8769, 4, 1, exifAt);
  PutLittle(&tiff, 0, 4);
  tiff += make;
  PutLittle(&tiff, 1, 2);
  entry(0x927c, 7, 2 + 2 * 12 + 4 + uint32_t(preview.size()), noteAt);
  PutLittle(&tiff, 0, 4);
  PutLittle(&tiff, 2, 2);
  entry(0x0088, 4, 1, previewAt);
  entry(0x0089, 4, 1, uint32_t(preview.size()));
  PutLittle(&tiff, 0, 4);
  tiff += preview;
  const size_t length = 2 + 6 + tiff.size();
  return std::string("\xff\xe1") + char(length >> 8) + char(length & 0xff) +
         std::string("Exif\0\0", 6) + tiff;
}

// The segment of a JPEG that starts with this marker and signature.
std::string JpegSegment(const std::string& jpeg, const std::string& marker) {
  const size_t at = jpeg.find(marker);
  if (at == std::string::npos || at + 4 > jpeg.size()) return "";
  const size_t length = size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]);
  return jpeg.substr(at, 2 + length);
}

// A camera's JPEG keeps its JFIF and EXIF segments byte for byte into a
// JPEG, so its MakerNote's preview stays a JPEG that exiftool reads; into
// another format, whose EXIF Exiv2 lays out anew, the MakerNote is left out
// with a line. Every PNG's ICC profile has a name that libpng accepts.
TEST(ProgramMetadata, CameraSegmentsAndProfilesOtherProgramsRead) {
  const std::string folder = FreshFolder("metadata-camera");
  const std::string in = folder + "/camera.jpg", preview = folder + "/preview.jpg";
  WritePictureFile(preview, NoisyTestPicture(8, 8, false, 1), "yuvj444p");
  WritePictureFile(in, NoisyTestPicture(32, 24, false, 2), "yuvj444p");
  Ffmpeg({"exiftool", "-q", "-overwrite_original", "-JFIF:XResolution=300", "-JFIF:YResolution=300",
          "-JFIF:ResolutionUnit=inches", in});
  std::string bytes = ReadBytes(in);
  const std::string jfif = JpegSegment(bytes, "\xff\xe0");
  ASSERT_EQ(jfif.substr(4, 4), "JFIF");
  bytes.insert(2 + jfif.size(), CameraExifSegment(ReadBytes(preview)));
  WriteBytes(in, bytes);
  const std::string exif = JpegSegment(bytes, "\xff\xe1");
  ASSERT_EQ(Ffmpeg({"exiftool", "-b", "-PreviewImage", in}), ReadBytes(preview));

  const std::string out = folder + "/out.jpg";
  auto run = RunVasquil({in, out});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::string written = ReadBytes(out);
  EXPECT_EQ(JpegSegment(written, "\xff\xe0"), jfif);
  EXPECT_EQ(JpegSegment(written, "\xff\xe1"), exif);
  EXPECT_EQ(Ffmpeg({"exiftool", "-b", "-PreviewImage", out}), ReadBytes(preview));
  EXPECT_EQ(Ffmpeg({"exiftool", "-s3", "-warning", "-JFIF:XResolution", out}), "300\n");
  EXPECT_EQ(Exiv2Value(out, "Exif.Image.YCbCrPositioning"), "2");

  for (const char* other : {"out.png", "out.tif", "out.webp"}) {
    SCOPED_TRACE(other);
    const std::string path = folder + "/" + other;
    run = RunVasquil({in, path});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors,
              "vasquil: " + path + ": the MakerNote cannot be moved whole into it; left out\n");
    EXPECT_EQ(Ffmpeg({"exiftool", "-s3", "-warning", path}), "");
    EXPECT_EQ(Exiv2Value(path, "Exif.Image.Make"), "MINOLTA CO.,LTD");
  }

  // Profiles into PNG, from a PNG whose chunk has a name and from a JPEG.
  const std::string named = folder + "/named.png", plain = folder + "/plain.jpg";
  WritePictureFile(named, NoisyTestPicture(16, 16, false, 3), "rgb24");
  Ffmpeg({"convert", named, "-profile", kProfile, named});
  WritePictureFile(plain, NoisyTestPicture(16, 16, false, 4), "yuvj444p");
  Ffmpeg(
      {"exiftool", "-q", "-overwrite_original", std::string("-ICC_Profile<=") + kProfile, plain});
  for (const auto& [from, name] : {std::pair{named, "icc"}, {plain, "ICC Profile"}}) {
    SCOPED_TRACE(from);
    const std::string path = folder + "/profile.png";
    std::filesystem::remove(path);
    run = RunVasquil({from, path});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string png = ReadBytes(path);
    const size_t chunk = png.find("iCCP");
    ASSERT_NE(chunk, std::string::npos);
    EXPECT_EQ(png.substr(chunk + 4, std::strlen(name) + 1), std::string(name) + '\0');
    // libpng, under ImageMagick, reads the profile back whole.
    const auto identify = vasquil_test::RunProgram("/usr/bin/identify", {"-verbose", path});
    EXPECT_EQ(identify.status, 0);
    EXPECT_EQ(identify.errors, "");
    EXPECT_NE(identify.output.find("Profile-icc: " + std::to_string(ReadBytes(kProfile).size()) +
                                   " bytes"),
              std::string::npos)
        << identify.output;
  }
}

// The pixel aspect comes through as ffmpeg keeps it (a PNG's pHYs, a
// JPEG's JFIF density), and a PNG from a PNG keeps its resolution too.
TEST(ProgramMetadata, AspectAndResolutionAreKept) {
  const std::string folder = FreshFolder("metadata-aspect");
  const std::string square = folder + "/square.png", dpi = folder + "/dpi.png";
  Ffmpeg({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=size=16x12", "-frames:v", "1", square});
  Ffmpeg({"convert", square, "-density", "300", "-units", "PixelsPerInch", dpi});
  // The chunk's data: pixels a unit across, down, and the unit (1: metre).
  const auto pHYs = [](const std::string& path) {
    const std::string png = ReadBytes(path);
    const size_t at = png.find("pHYs");
    return at == std::string::npos ? std::string() : png.substr(at + 4, 9);
  };
  const std::string squarePixels("\0\0\0\1\0\0\0\1\0", 9);
  const std::string perMetre("\0\0\x2e\x23\0\0\x2e\x23\1", 9);
  ASSERT_EQ(pHYs(square), squarePixels);
  ASSERT_EQ(pHYs(dpi), perMetre);
  struct Case {
    std::string input;
    const char* output;
    std::string resolution;  // a PNG's pHYs
  };
  const Case cases[] = {
      {square, "out.png", squarePixels},
      {dpi, "out.png", perMetre},
      {dpi, "out.jpg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " -> " + c.output);
    const std::string out = folder + "/" + c.output;
    std::filesystem::remove(out);
    const auto run = RunVasquil({c.input, out});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(vasquil_test::Probe(out, "stream=sample_aspect_ratio"), "1:1\n");
    if (!c.resolution.empty()) {
      EXPECT_EQ(pHYs(out), c.resolution);
    }
  }
  // The JPEG has a JFIF segment with that aspect, as ffmpeg writes it.
  EXPECT_EQ(ReadBytes(folder + "/out.jpg").substr(6, 5), std::string("JFIF\0", 5));
}

}  // namespace
