// The output's names: the picture formats they ask for, and the temporary
// file's name beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "output/output_names.h"
#include "output/pending_output.h"
#include "output/picture_formats.h"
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

}  // namespace
