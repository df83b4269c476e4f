/*
 * Holds one table of picture formats and answers from it: which entry a path's extension selects,
 * and how the extensions read as a sentence. Table order matters, since the list is printed in it.
 */
#include "output/picture_formats.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vasquil_cli {

// Built on the first call and kept until the program ends, so pointers to entries stay valid. A
// field an entry leaves out takes the struct's default: BMP holds no metadata, and JPEG keeps no
// alpha.
const std::vector<PictureFormat>& PictureFormats() {
  // WebP is written lossless: the cleaned picture is not to be spoilt again.
  // clang-format off
  static const std::vector<PictureFormat> kFormats = {
      {.extensions = {".png"}, .label = "PNG", .codec = AV_CODEC_ID_PNG,
       .keepsAlpha = true, .mostBits = 16,
       .holdsExif = true, .holdsXmp = true, .holdsIptc = true, .holdsIcc = true},
      {.extensions = {".bmp"}, .label = "BMP", .codec = AV_CODEC_ID_BMP,
       .keepsAlpha = true, .mostBits = 8},
      {.extensions = {".tif", ".tiff"}, .label = "TIFF", .codec = AV_CODEC_ID_TIFF,
       .keepsAlpha = true, .mostBits = 16,
       .holdsExif = true, .holdsXmp = true, .holdsIptc = true, .holdsIcc = true},
      {.extensions = {".webp"}, .label = "WebP", .codec = AV_CODEC_ID_WEBP,
       .encoderName = "libwebp", .note = "lossless",
       .keepsAlpha = true, .mostBits = 8,
       .holdsExif = true, .holdsXmp = true, .holdsIcc = true},
      {.extensions = {".jpg", ".jpeg"}, .label = "JPEG", .codec = AV_CODEC_ID_MJPEG,
       .mostBits = 8,
       .holdsExif = true, .holdsXmp = true, .holdsIptc = true, .holdsIcc = true},
  };
  // clang-format on
  return kFormats;
}

const PictureFormat* PictureFormatOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const PictureFormat& format : PictureFormats()) {
    for (const char* known : format.extensions) {
      // Compares the text, dot included; a path without an extension matches no entry and ends in
      // null.
      if (extension == known) return &format;
    }
  }
  return nullptr;
}

std::string PictureExtensionList(bool withNotes) {
  const std::vector<PictureFormat>& formats = PictureFormats();
  std::string list;
  for (size_t i = 0; i < formats.size(); ++i) {
    // The last entry is joined by "or", the earlier ones by commas: with five formats, i = 4 gets
    // "or".
    if (i > 0) list += i + 1 == formats.size() ? " or " : ", ";
    list += formats[i].extensions.front();
    // An entry without a note has an empty string, not null, so its first character can be read.
    if (withNotes && *formats[i].note != '\0') list += std::string(" (") + formats[i].note + ")";
  }
  return list;
}

}  // namespace vasquil_cli
