/*
 * Judges an output by its path's text without opening it: the extension selects a picture format
 * or becomes the label, and libavformat's guess decides whether a video container fits.
 */
#include "output/output_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/printable_text.h"
#include "output/picture_formats.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace vasquil_cli {

std::string ContainerLabel(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // Drops the dot, so out.mp4 gives MP4. A file named just .mp4 has no extension by
  // std::filesystem's rules and gets the fallback words.
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return Printable(extension.empty() ? "this container" : extension);
}

bool IsPictureName(const std::string& path) {
  return PictureFormatOf(path) != nullptr;
}

std::optional<Failure> CheckVideoName(const std::string& path) {
  const std::string name = Printable(path);
  // With no format name or MIME type passed, the file name alone decides the guess.
  const AVOutputFormat* format = av_guess_format(nullptr, path.c_str(), nullptr);
  if (format == nullptr) {
    return Failed(name +
                  ": no container is known for this name; use .mkv, .mp4, .mov, .webm, .nut, ...");
  }
  // Formats that open their own files (playlists, segments, numbered
  // pictures, several outputs at once) cannot go through one temporary file.
  if (format->flags & AVFMT_NOFILE) {
    return Failed(
        name + ": " + format->long_name +
        " output writes several files; give a single-file container such as .mkv or .mp4");
  }
  return std::nullopt;
}

}  // namespace vasquil_cli
