// The output's names: the picture formats they ask for, and the temporary
// file's name beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>

#include "output/output_names.h"
#include "output/pending_output.h"
#include "output/picture_formats.h"
#include "output/picture_header.h"
#include "output/picture_segments.h"

namespace {

// A picture's format is found by its name's last extension, in any case;
// a name without one, or a hidden file's bare name, is no picture.
TEST(PictureFormats, FoundByTheExtensionInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.png", "PNG"},
      {"A.PNG", "PNG"},
      {"scan.Tiff", "TIFF"},
      {"scan.tif", "TIFF"},
      {"photo.JPEG", "JPEG"},
      {"photo.jpg", "JPEG"},
      {"dir.png/clip.mkv", ""},
      {"clip.png.mkv", ""},
      {"png", ""},
      {".webp", ""},
      {"folder/x.webp", "WebP"},
      {"x.bmp", "BMP"},
  };
  for (const auto& [name, label] : cases) {
    const vasquil_cli::PictureFormat* format = vasquil_cli::PictureFormatOf(name);
    EXPECT_EQ(format != nullptr ? format->label : "", std::string(label)) << name;
  }
}

// The temporary file's name fits wherever the output's does: hidden, with
// the output's extension last, no longer than the file system takes, the
// stem cut short (never inside a character) where it must be.
// The expected name, joined piece by piece.
std::string Joined(std::initializer_list<std::string> pieces) {
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  return joined;
}

TEST(PendingOutput, TemporaryNamesFitBesideAnyName) {
  const std::string pid = std::to_string(getpid());
  const std::string mark = Joined({".partial-", pid});
  struct Case {
    std::string target;
    int attempt;
    std::string expected;
  };
  const std::string long251(251, 'a');
  // What is left of the stem beside the mark and ".png" in 255 bytes.
  const size_t room = 255 - 1 - mark.size() - 4;
  const Case cases[] = {
      {"out.mkv", 0, Joined({".out", mark, ".mkv"})},
      {"out.mkv", 3, Joined({".out", mark, "-3.mkv"})},
      {"noext", 0, Joined({".noext", mark})},
      {Joined({long251, ".png"}), 0, Joined({".", std::string(room, 'a'), mark, ".png"})},
      {Joined({long251, ".png"}), 12, Joined({".", std::string(room - 3, 'a'), mark, "-12.png"})},
      // A character of two bytes (U+00E9) across the cut goes whole.
      {Joined({std::string(room - 1, 'e'), "\xc3\xa9tail.png"}), 0,
       Joined({".", std::string(room - 1, 'e'), mark, ".png"})},
  };
  for (const Case& c : cases) {
    const std::string name = vasquil_cli::TemporaryName(c.target, c.attempt, 255);
    EXPECT_EQ(name, c.expected) << c.target;
    EXPECT_LE(name.size(), 255u);
  }
}

// The widest element of XMP packets, counted in one pass over any bytes:
// child elements and attributes alike, each packet on its own, and damaged
// or cut packets counted as far as they go.
TEST(PictureSegments, TheWidestXmpElementIsCountedInOnePass) {
  const auto widest = [](const std::string& text) {
    return vasquil_cli::WidestXmpElement(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
  };
  const std::string open = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Description>";
  const std::string close = "</rdf:Description></rdf:RDF></x:xmpmeta>";
  const std::pair<std::string, size_t> cases[] = {
      {"", 0},
      {"no packet <a><b/><b/><b/></a>", 0},
      {open + "<p>1</p><q>2</q><r/>" + close, 3},
      {"<x:xmpmeta><rdf:Description a='1' b='2' c='3' d='4'/></x:xmpmeta>", 4},
      {open + "<s><a/><b/></s><t/>" + close, 2},
      // Two packets: the wider one counts.
      {open + "<a/>" + close + open + "<a/><b/><c/>" + close, 3},
      // Cut inside a tag, and a packet that is only its start.
      {open + "<a/><b/><c", 2},
      {"<x:xmpmeta", 0},
      {"<x:xmpmeta<x:xmpmeta<x:xmpmeta", 0},
      // Closings with nothing open.
      {"<x:xmpmeta></x></y></z><a/>", 0},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(widest(text), expected) << text;
  }
  std::string wide = open;
  for (int i = 0; i < 60000; ++i) wide += "<p/>";
  EXPECT_EQ(widest(wide + close), 60000u);
}

std::string Chunk(const std::string& type, const std::string& data) {
  std::string chunk;
  for (int shift = 24; shift >= 0; shift -= 8) chunk += char((data.size() >> shift) & 0xff);
  return chunk + type + data + "\x12\x34\x56\x78";  // the walkers do not check CRCs
}

std::string Segment(char marker, const std::string& data) {
  const size_t length = data.size() + 2;
  return std::string("\xff") + marker + char(length >> 8) + char(length & 0xff) + data;
}

// The walkers over a picture's bytes, on every cut and on random damage of
// a PNG and a JPEG laid out as writers lay them out: they stay inside the
// bytes (the sanitized build checks), and what they write is still walked.
TEST(PictureSegments, DamagedBytesAreWalkedSafely) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) +
                          Chunk("IHDR", std::string("\0\0\0\x10\0\0\0\x0c\x08\x02\0\0\0", 13)) +
                          Chunk("pHYs", std::string("\0\0\0\1\0\0\0\1\0", 9)) +
                          Chunk("iCCP", std::string("\0\0compressed profile", 20)) +
                          Chunk("IEND", "");
  const std::string jpeg =
      std::string("\xff\xd8", 2) + Segment('\xe0', std::string("JFIF\0\1\2\0\0\1\0\1\0\0", 14)) +
      Segment('\xe1', std::string("Exif\0\0II*\0\x08\0\0\0\0\0", 16)) +
      Segment('\xc0', std::string("\x08\0\x0c\0\x10\x03\x01\x11\0\x02\x11\x01\x03\x11\x01", 15)) +
      Segment('\xda', std::string("\x03\x01\0\x02\x11\x03\x11\0\x3f\0", 10)) + "data\xff\xd9";
  const std::string path = "/tmp/vasquil-walkers-" + std::to_string(getpid());
  std::mt19937 random(7);
  for (const std::string& whole : {png, jpeg}) {
    for (size_t round = 0; round < 3000; ++round) {
      std::string bytes = whole;
      if (round < bytes.size()) {
        bytes.resize(round);  // every cut
      } else {
        for (int flips = 1 + int(random() % 4); flips > 0; --flips) {
          bytes[random() % bytes.size()] = char(random());
        }
      }
      const vasquil_cli::Bytes view(bytes.begin(), bytes.end());
      vasquil_cli::Bytes target(whole.begin(), whole.end());
      vasquil_cli::CarryJpegHeadSegments(view, &target);
      vasquil_cli::CarryPngChunk(view, "pHYs", &target);
      vasquil_cli::Bytes named = view;
      if (vasquil_cli::NamePngIccProfile("ICC Profile", &named)) {
        EXPECT_TRUE(vasquil_cli::ValidPngKeyword(vasquil_cli::PngIccName(named)));
      }
      vasquil_cli::HasJpegHeadSegments(view);
      vasquil_cli::WidestXmpElement(view.data(), view.size());
      std::FILE* file = std::fopen(path.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::fwrite(bytes.data(), 1, bytes.size(), file);
      std::fclose(file);
      int width = 0, height = 0;
      if (vasquil_cli::HeaderPictureSize(path, &width, &height)) {
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
      }
    }
    int width = 0, height = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(whole.data(), 1, whole.size(), file);
    std::fclose(file);
    EXPECT_TRUE(vasquil_cli::HeaderPictureSize(path, &width, &height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 12);
  }
  std::remove(path.c_str());
}

}  // namespace
