// What ffprobe says about a video file.
#pragma once

#include <cstdint>
#include <string>

namespace vasquil_cli {

struct VideoInfo {
  int32_t width = 0;
  int32_t height = 0;
  std::string frameRate;    // as ffmpeg writes it, "30000/1001"
  std::string pixelFormat;  // of the first video stream, kept for the output
  int64_t frameCount = 0;   // 0 when unknown
  bool hasAudio = false;
};

enum class ProbeResult { kVideo, kNotVideo, kFailed };

// kNotVideo when ffprobe reads no video stream from the file; kFailed, with
// `error` set, when ffprobe cannot be run at all.
ProbeResult ProbeVideo(const std::string& path, VideoInfo* info, std::string* error);

// The one-line advice when ffmpeg's programs are not there.
std::string FfmpegMissingMessage(const std::string& program);

// ffmpeg's programs take any argument as a URL; this one names a file only.
std::string FfmpegFileUrl(const std::string& path);

}  // namespace vasquil_cli
