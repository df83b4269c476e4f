/*
 * Reads pictures through stb into blue-first rows of four bytes a pixel, and writes such rows back
 * as PNG or BMP. stb works with red first, so the colour bytes are swapped on both ways. The file
 * name's extension alone chooses the output format, and failures come back as false with a message
 * in `error`.
 */
#include "picture_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vasquil_cli {
namespace {

std::string LowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "a.b/pic" has no extension, while
  // "a.b/Pic.PNG" gives ".png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot);
  // The characters go through unsigned char because tolower is undefined for negative values other
  // than EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

bool ProbePicture(const std::string& path, int32_t* width, int32_t* height) {
  int w = 0, h = 0, channels = 0;
  if (!stbi_info(path.c_str(), &w, &h, &channels)) return false;
  *width = w;
  *height = h;
  return true;
}

bool ReadPicture(const std::string& path, Picture* picture, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb deliver four channels whatever the file holds, while `channels` still
  // reports the file's own count.
  stbi_uc* rgba = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (rgba == nullptr) {
    *error = path + ": cannot read the picture (" + stbi_failure_reason() + ")";
    return false;
  }
  picture->width = w;
  picture->height = h;
  // Two channels are grey with alpha and four are colour with alpha; for one or three, stb has
  // filled alpha with 255.
  picture->hasAlpha = channels == 2 || channels == 4;
  // Widening each factor first keeps the product from overflowing int on large pictures.
  const size_t bytes = size_t{4} * static_cast<size_t>(w) * static_cast<size_t>(h);
  picture->bgra.assign(rgba, rgba + bytes);
  stbi_image_free(rgba);
  for (size_t i = 0; i < bytes; i += 4) std::swap(picture->bgra[i], picture->bgra[i + 2]);
  return true;
}

bool IsPictureOutputName(const std::string& path) {
  const std::string extension = LowerExtension(path);
  return extension == ".png" || extension == ".bmp";
}

bool WritePicture(const std::string& path, const std::string& formatName, const Picture& picture,
                  std::string* error) {
  const std::string extension = LowerExtension(formatName);
  // An opaque picture is written without an alpha channel, as it came.
  const int channels = picture.hasAlpha ? 4 : 3;
  const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  // The rows are packed with no padding: an opaque picture 3 wide and 2 high takes 18 bytes, with
  // a stride of 9. The stride passed to the PNG writer below relies on this.
  std::vector<uint8_t> packed(pixels * static_cast<size_t>(channels));
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* from = &picture.bgra[i * 4];
    uint8_t* to = &packed[i * static_cast<size_t>(channels)];
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
    if (channels == 4) to[3] = from[3];
  }
  int written = 0;
  if (extension == ".png") {
    written = stbi_write_png(path.c_str(), picture.width, picture.height, channels, packed.data(),
                             picture.width * channels);
  } else if (extension == ".bmp") {
    written = stbi_write_bmp(path.c_str(), picture.width, picture.height, channels, packed.data());
  } else {
    *error = formatName + ": can write pictures only as .png or .bmp";
    return false;
  }
  if (!written) {
    *error = formatName + ": cannot write the picture";
    return false;
  }
  return true;
}

}  // namespace vasquil_cli
