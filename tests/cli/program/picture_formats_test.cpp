// The table of picture formats held to what the written files are: each
// format's encoder, alpha, bits and metadata as ffprobe and Exiv2 read them
// back from what the program wrote, and the manual page's list of formats.
#include "output/picture_formats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "output/picture_header.h"
#include "program_under_test.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {

using vasquil_cli::PictureFormat;
using vasquil_cli::PictureFormats;
namespace test = vasquil_test;

constexpr char kProfile[] = "/usr/share/color/icc/sRGB.icc";

std::string Probe(const std::string& path, const std::string& entry) {
  std::string value = test::Ffmpeg(
      {"ffprobe", "-v", "error", "-show_entries", "stream=" + entry, "-of", "csv=p=0", path});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The extensions named in `text`: a dot after a blank, a quote or a line's
// start, then lower-case letters.
std::set<std::string> ExtensionsIn(const std::string& text) {
  std::set<std::string> found;
  for (size_t at = text.find('.'); at != std::string::npos; at = text.find('.', at + 1)) {
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '"' && text[at - 1] != '\n') continue;
    size_t end = at + 1;
    while (end < text.size() && std::islower(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at + 1) found.insert(text.substr(at, end - at));
  }
  return found;
}

// The line that says what the output left out, or "".
std::string LeftOutLine(const std::string& errors) {
  const size_t at = errors.find(": its format holds no ");
  if (at == std::string::npos) return "";
  return errors.substr(at, errors.find('\n', at) - at);
}

int MostBits(const AVPixFmtDescriptor* descriptor) {
  int bits = 0;
  for (int i = 0; i < descriptor->nb_components; ++i) {
    bits = std::max(bits, descriptor->comp[i].depth);
  }
  return bits;
}

// A 16-bit picture with transparency, written in every format: the file is
// of the table's codec, and keeps alpha and bits as the table says (or the
// program says that it lost the transparency).
TEST(PictureFormats, EachFormatKeepsTheAlphaAndBitsItsRowSays) {
  const std::string folder = test::FreshFolder("picture-formats");
  const std::string in = folder + "/deep.png";
  test::WritePictureFile(in, test::NoisyTestPicture(24, 16, true, 7), "rgba64be");
  for (const PictureFormat& format : PictureFormats()) {
    for (const char* extension : format.extensions) {
      SCOPED_TRACE(extension);
      const std::string out = folder + "/out" + extension;
      const auto run = test::RunVasquil({in, out, "-y"});
      ASSERT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(Probe(out, "codec_name"), avcodec_get_name(format.codec));
      const AVPixFmtDescriptor* written =
          av_pix_fmt_desc_get(av_get_pix_fmt(Probe(out, "pix_fmt").c_str()));
      ASSERT_NE(written, nullptr);
      EXPECT_EQ((written->flags & AV_PIX_FMT_FLAG_ALPHA) != 0, format.keepsAlpha);
      EXPECT_EQ(MostBits(written), format.mostBits);
      const bool saysAlphaLost =
          run.errors.find("written without the input's transparency") != std::string::npos;
      EXPECT_EQ(saysAlphaLost, !format.keepsAlpha) << run.errors;
    }
  }
}

// A photo with EXIF, XMP, IPTC and an ICC profile, written in every format:
// what its row says the format holds comes through, and the rest is named
// in the one line about what was left out.
TEST(PictureFormats, EachFormatHoldsTheMetadataItsRowSays) {
  const std::string folder = test::FreshFolder("picture-formats-metadata");
  const std::string in = folder + "/photo.jpg";
  test::WritePictureFile(in, test::NoisyTestPicture(16, 16, false, 8), "yuvj444p");
  test::Ffmpeg({"exiftool", "-q", "-overwrite_original", "-Model=Pocket X", "-XMP-dc:Title=Harbour",
                "-IPTC:City=Porto", std::string("-ICC_Profile<=") + kProfile, in});
  for (const PictureFormat& format : PictureFormats()) {
    SCOPED_TRACE(format.label);
    const std::string out = folder + "/out" + format.extensions.front();
    const auto run = test::RunVasquil({in, out, "-y"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::pair<bool, const char*> kinds[] = {{format.holdsExif, "EXIF"},
                                                  {format.holdsXmp, "XMP"},
                                                  {format.holdsIptc, "IPTC"},
                                                  {format.holdsIcc, "ICC profile"}};
    const std::string leftOut = LeftOutLine(run.errors);
    for (const auto& [holds, kind] : kinds) {
      EXPECT_EQ(leftOut.find(kind) != std::string::npos, !holds) << kind << ": " << run.errors;
    }
    if (format.holdsExif) {
      EXPECT_EQ(test::Ffmpeg({"exiv2", "-q", "-K", "Exif.Image.Model", "-Pv", out}), "Pocket X\n");
    }
    if (format.holdsIcc) {
      EXPECT_EQ(test::Ffmpeg({"exiv2", "-pC", out}), test::ReadBytes(kProfile));
    }
  }
}

// The manual page names exactly the table's extensions as what pictures are
// written as, with each format's note; the help names each usual one.
TEST(PictureFormats, TheManualPageAndTheHelpListTheTable) {
  std::ifstream file(VASQUIL_MANUAL_PAGE_SOURCE);
  std::stringstream page;
  page << file.rdbuf();
  const std::string text = page.str();
  const size_t from = text.find("written, by the output's extension, as");
  const size_t to = text.find("A picture's EXIF", from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string listed = text.substr(from, to - from);
  const std::set<std::string> inPage = ExtensionsIn(listed);
  std::set<std::string> inTable;
  const std::string help = test::RunVasquil({"--help"}).output;
  for (const PictureFormat& format : PictureFormats()) {
    inTable.insert(format.extensions.begin(), format.extensions.end());
    if (*format.note != '\0') {
      EXPECT_NE(listed.find(format.note), std::string::npos) << format.label;
    }
    EXPECT_EQ(ExtensionsIn(help).count(format.extensions.front()), 1u) << format.label;
  }
  EXPECT_EQ(inPage, inTable);
}

// The size a batch plans by, from the header alone, is the one ffprobe
// decodes, in every layout of the formats it reads that way; other formats
// are left to Exiv2, and a cut header says nothing.
TEST(PictureFormats, TheHeaderSizeIsTheDecodedSize) {
  const std::string folder = test::FreshFolder("header-size");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool read;
  };
  const Case cases[] = {
      {"plain.png", {}, true},
      {"plain.jpg", {}, true},
      {"subsampled.jpg", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}, true},
      {"lossy.webp", {"-c:v", "libwebp"}, true},
      {"lossless.webp", {"-c:v", "libwebp", "-lossless", "1"}, true},
      {"alpha.webp", {"-c:v", "libwebp", "-pix_fmt", "yuva420p"}, true},
      {"plain.tif", {}, false},
  };
  for (const auto& [width, height] : {std::pair{2, 2}, {334, 78}, {4000, 6}}) {
    for (const Case& c : cases) {
      const std::string path = folder + "/" + c.name;
      SCOPED_TRACE(path + " " + std::to_string(width) + "x" + std::to_string(height));
      std::vector<std::string> arguments = {
          "ffmpeg",    "-y",
          "-f",        "lavfi",
          "-i",        "color=c=teal:size=" + std::to_string(width) + "x" + std::to_string(height),
          "-frames:v", "1"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      arguments.push_back(path);
      test::Ffmpeg(arguments);
      ASSERT_EQ(Probe(path, "width,height"), std::to_string(width) + "," + std::to_string(height));
      int readWidth = 0, readHeight = 0;
      EXPECT_EQ(vasquil_cli::HeaderPictureSize(path, &readWidth, &readHeight), c.read);
      if (!c.read) continue;
      EXPECT_EQ(readWidth, width);
      EXPECT_EQ(readHeight, height);
      const std::string bytes = test::ReadBytes(path);
      test::WriteBytes(path, bytes.substr(0, 20));
      EXPECT_FALSE(vasquil_cli::HeaderPictureSize(path, &readWidth, &readHeight));
    }
  }
}

}  // namespace
