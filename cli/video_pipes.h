// Video frames through ffmpeg: one process decodes the input to raw 32-bit
// frames on a pipe, another encodes raw frames from a pipe into the output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "child_process.h"
#include "video_probe.h"

namespace vasquil_cli {

class FrameDecoder {
 public:
  // Frames of info.width x info.height, rows top first, bytes blue, green,
  // red, alpha.
  static std::unique_ptr<FrameDecoder> Start(const std::string& input, const VideoInfo& info,
                                             std::string* error);
  size_t frameBytes() const { return frameBytes_; }
  // False at the end of the stream; a part frame at the end is dropped.
  bool Read(uint8_t* frame);
  // Waits for ffmpeg; false, with its last words, when it failed.
  bool Finish(std::string* error);

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string input_;
  size_t frameBytes_ = 0;
};

struct EncoderSettings {
  int32_t width = 0;
  int32_t height = 0;
  std::string frameRate;
  std::string pixelFormat;  // empty: ffmpeg's choice
  std::string videoCodec;   // empty: ffmpeg's choice for the container
  std::string audioSource;  // empty: no audio; else the file whose audio is copied
};

class FrameEncoder {
 public:
  // Writes `file`, in the container its extension names; errors name
  // `formatName`, the file the user knows.
  static std::unique_ptr<FrameEncoder> Start(const std::string& file, const std::string& formatName,
                                             const EncoderSettings& settings, std::string* error);
  bool Write(const uint8_t* frame);
  bool Finish(std::string* error);

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string formatName_;
  size_t frameBytes_ = 0;
};

}  // namespace vasquil_cli
