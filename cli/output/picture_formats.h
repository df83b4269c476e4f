// The picture formats the tool writes, in one table: the output-name check,
// the picture writer, the metadata copy, the help text and the manual page's
// test all read it.
#pragma once

#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vasquil_cli {

struct PictureFormat {
  std::vector<const char*> extensions;  // lower case, the usual one first
  const char* label = "";               // as users call it: "PNG"
  AVCodecID codec = AV_CODEC_ID_NONE;
  // The encoder by name where it is not libavcodec's own for `codec`.
  const char* encoderName = nullptr;
  const char* note = "";  // said after the extension in the help text
  bool keepsAlpha = false;
  int mostBits = 8;  // bits per channel the format keeps
  // The metadata the format holds, as the tool copies it.
  bool holdsExif = false;
  bool holdsXmp = false;
  bool holdsIptc = false;
  bool holdsIcc = false;
};

const std::vector<PictureFormat>& PictureFormats();

// The format `path`'s extension names (any case), or null.
const PictureFormat* PictureFormatOf(const std::string& path);

// ".png, .bmp, .tif, .webp or .jpg": each format's usual extension, with
// its note when `withNotes`.
std::string PictureExtensionList(bool withNotes);

}  // namespace vasquil_cli
