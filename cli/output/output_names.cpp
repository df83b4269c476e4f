#include "output/output_names.h"

#include <sys/stat.h>

#include <filesystem>

#include "common/printable_text.h"
#include "output/picture_formats.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace vasquil_cli {
namespace fs = std::filesystem;

bool IsPictureName(const std::string& path) {
  return PictureFormatOf(path) != nullptr;
}

std::optional<Failure> CheckVideoName(const std::string& path) {
  const std::string name = Printable(path);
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

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  std::error_code ignored;
  return fs::weakly_canonical(a, ignored) == fs::weakly_canonical(b, ignored);
}

}  // namespace vasquil_cli
