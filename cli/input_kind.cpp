/*
 * Sorts a path into picture, video or refused. The path must exist, not be a folder and open for
 * reading before either probe sees it. The picture probe goes first, so a file it accepts never
 * reaches the video probe and `info` is left alone. Both kinds must then pass the same size limit.
 */
#include "input_kind.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "frame_layout.h"
#include "picture_file.h"

namespace vasquil_cli {
namespace fs = std::filesystem;

namespace {

// Writes `error` only when it returns true.
bool TooLarge(const std::string& path, int64_t width, int64_t height, std::string* error) {
  if (FitsInFrame(width, height)) return false;
  *error = path + ": " + std::to_string(width) + "x" + std::to_string(height) +
           " is too large for a frame (fewer than " + std::to_string(kFramePixelLimit) + " pixels)";
  return true;
}

}  // namespace

InputKind ClassifyInput(const std::string& path, VideoInfo* info, std::string* error) {
  std::error_code failure;
  // Follows links, so a link to nothing counts as no such file.
  const fs::file_status status = fs::status(path, failure);
  if (!fs::exists(status)) {
    *error = path + ": no such file";
    return InputKind::kRefused;
  }
  if (fs::is_directory(status)) {
    *error = path + ": is a folder, not a picture or video";
    return InputKind::kRefused;
  }
  // Opened only to learn whether reading is allowed, which the status does not settle; errno
  // supplies the reason.
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    *error = path + ": cannot read (" + std::strerror(errno) + ")";
    return InputKind::kRefused;
  }

  int32_t width = 0, height = 0;
  if (ProbePicture(path, &width, &height)) {
    return TooLarge(path, width, height, error) ? InputKind::kRefused : InputKind::kPicture;
  }
  std::string reason;
  switch (ProbeVideo(path, info, &reason)) {
    case ProbeResult::kVideo:
      return TooLarge(path, info->width, info->height, error) ? InputKind::kRefused
                                                              : InputKind::kVideo;
    case ProbeResult::kNotVideo:
      *error = path + ": not a picture or video" + (reason.empty() ? "" : " (" + reason + ")");
      return InputKind::kRefused;
    // Leaves the switch for the last refusal, which quotes the probe's reason.
    case ProbeResult::kFailed:
      break;
  }
  *error = path + ": not a picture, and " + reason;
  return InputKind::kRefused;
}

}  // namespace vasquil_cli
