/*
 * Keeps one table of the picture formats that can be written, and answers from it which format a
 * name asks for and which extensions a message lists. Lookup and listing read the same table, so a
 * new entry reaches both. The entries' order is the order of the list, and an entry's first
 * extension is the one shown there.
 */
#include "picture_formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vasquil_cli {

const std::vector<PictureFormat>& PictureFormats() {
  // WebP is written lossless: the cleaned picture is not to be spoilt again.
  static const std::vector<PictureFormat> kFormats = {
      {{".png"}, "PNG", AV_CODEC_ID_PNG, nullptr, "", true, 16, true, true, true, true},
      {{".bmp"}, "BMP", AV_CODEC_ID_BMP, nullptr, "", true, 8, false, false, false, false},
      {{".tif", ".tiff"}, "TIFF", AV_CODEC_ID_TIFF, nullptr, "", true, 16, true, true, true, true},
      {{".webp"},
       "WebP",
       AV_CODEC_ID_WEBP,
       "libwebp",
       "lossless",
       true,
       8,
       true,
       true,
       false,
       true},
      {{".jpg", ".jpeg"}, "JPEG", AV_CODEC_ID_MJPEG, nullptr, "", false, 8, true, true, true, true},
  };
  return kFormats;
}

// The result points into the static table, so the caller must not free it; null means the
// extension is not known. Shot.JPG is lowered to .jpg and finds the JPEG entry.
const PictureFormat* PictureFormatOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const PictureFormat& format : PictureFormats()) {
    for (const char* known : format.extensions) {
      if (extension == known) return &format;
    }
  }
  return nullptr;
}

std::string PictureExtensionList(bool withNotes) {
  const std::vector<PictureFormat>& formats = PictureFormats();
  std::string list;
  for (size_t i = 0; i < formats.size(); ++i) {
    // Without notes the five entries read ".png, .bmp, .tif, .webp or .jpg".
    if (i > 0) list += i + 1 == formats.size() ? " or " : ", ";
    list += formats[i].extensions.front();
    if (withNotes && *formats[i].note != '\0') list += std::string(" (") + formats[i].note + ")";
  }
  return list;
}

}  // namespace vasquil_cli
