/*
 * Asks ffprobe for a video's size, rate, pixel format and packet count, and parses its key=value
 * report section by section. Fields gather in a map until a section closes, and only then is the
 * stream's type looked at, so their order within a section does not matter. The two small text
 * helpers also serve the code that runs ffmpeg.
 */
#include "video_probe.h"

#include <charconv>
#include <map>
#include <sstream>
#include <vector>

#include "child_process.h"

namespace vasquil_cli {
namespace {

// Text that is no number, such as N/A, leaves the value at 0, which VideoInfo takes as an unknown
// frame count.
template <typename Integer>
Integer ToInteger(const std::string& text) {
  Integer value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool IsUsableRate(const std::string& rate) {
  return !rate.empty() && rate != "0/0" && rate.rfind("0/", 0) != 0;
}

}  // namespace

std::string FfmpegMissingMessage(const std::string& program) {
  return program +
         " is not installed; it comes with Debian's package ffmpeg (apt-get install ffmpeg)";
}

std::string FfmpegFileUrl(const std::string& path) {
  // The prefix keeps a name that starts with a dash from being read as an option, and one with a
  // colon from being read as a protocol.
  return "file:" + path;
}

ProbeResult ProbeVideo(const std::string& path, VideoInfo* info, std::string* error) {
  const std::vector<std::string> arguments = {
      "ffprobe",
      "-v",
      "error",
      "-count_packets",
      "-show_entries",
      "stream=codec_type,width,height,pix_fmt,avg_frame_rate,r_frame_rate,nb_read_packets",
      "-of",
      "default",
      FfmpegFileUrl(path)};
  ChildProcess::StartFailure failure;
  auto probe = ChildProcess::Start(arguments, {.readOutput = true}, &failure, error);
  if (!probe) {
    if (failure == ChildProcess::StartFailure::kProgramNotFound) {
      *error = FfmpegMissingMessage("ffprobe");
    }
    return ProbeResult::kFailed;
  }
  const std::string report = probe->ReadAll();
  if (probe->Wait() != 0) {
    *error = probe->LastErrorLine();
    return ProbeResult::kNotVideo;
  }

  // One [STREAM] section a stream; the first video stream is the one used.
  bool found = false;
  std::map<std::string, std::string> stream;
  std::string avgRate, baseRate;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "[STREAM]") {
      stream.clear();
    } else if (line == "[/STREAM]") {
      // Noted before the skip below, so that audio listed after the first video stream still
      // counts.
      if (stream["codec_type"] == "audio") info->hasAudio = true;
      if (stream["codec_type"] != "video" || found) continue;
      found = true;
      info->width = ToInteger<int32_t>(stream["width"]);
      info->height = ToInteger<int32_t>(stream["height"]);
      info->pixelFormat = stream["pix_fmt"];
      info->frameCount = ToInteger<int64_t>(stream["nb_read_packets"]);
      avgRate = stream["avg_frame_rate"];
      baseRate = stream["r_frame_rate"];
    } else if (const size_t equals = line.find('='); equals != std::string::npos) {
      stream[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  if (!found || info->width <= 0 || info->height <= 0) {
    *error = "no video stream";
    return ProbeResult::kNotVideo;
  }
  // The average rate comes first; if it is 0/0 or missing, the base rate is used, and 25 when
  // neither is usable.
  info->frameRate = IsUsableRate(avgRate) ? avgRate : IsUsableRate(baseRate) ? baseRate : "25";
  // Left empty, the format is not passed to the encoder, and ffmpeg chooses one.
  if (info->pixelFormat == "unknown") info->pixelFormat.clear();
  return ProbeResult::kVideo;
}

}  // namespace vasquil_cli
