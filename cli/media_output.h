// Cleaned frames encoded with libavcodec into the output: a video container
// that also takes every other stream of the input as it is, or a picture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "media_input.h"

namespace vasquil_cli {

class VideoOutput {
 public:
  // Writes `temporary` in the container that `target`'s name calls for. The
  // video stream is `width` wide (twice the input's for side by side) and
  // carries the input's timing, rotation, aspect and colour tags; the other
  // streams are copied when `copyOthers`. On failure `error` names `target`.
  // `height`, when given, replaces the input's (frames turned upright), and
  // then the rotation is not carried over unless `keepRotation`.
  static std::unique_ptr<VideoOutput> Open(const std::string& target, const std::string& temporary,
                                           const MediaInput& input, int width,
                                           const std::string& codecName, bool copyOthers,
                                           std::string* error, int height = 0,
                                           bool keepRotation = true);
  ~VideoOutput();
  VideoOutput(const VideoOutput&) = delete;
  VideoOutput& operator=(const VideoOutput&) = delete;

  // A frame to fill: this output's size, pixel format and colour tags.
  Frame NewFrame() const;
  // A packet of another input stream; dropped when that stream is not copied.
  bool WritePacket(const AVPacket* packet, std::string* error);
  // `frame`'s pts is in the input stream's time base.
  bool WriteFrame(AVFrame* frame, std::string* error);
  // Drains the encoder and completes the file.
  bool Finish(std::string* error);
  // What the output leaves out of the input, a line each.
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  VideoOutput() = default;
  bool Encode(AVFrame* frame, std::string* error);
  bool Fail(const std::string& what, int code, std::string* error);

  std::string name_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVRational inputTimeBase_{};
  std::vector<int> streamMap_;  // input stream -> output stream, or -1
  std::vector<AVRational> inputTimeBases_;
  std::vector<std::string> notices_;
  int64_t lastPts_ = AV_NOPTS_VALUE;
  int64_t frameStep_ = 1;
  bool finished_ = false;
};

// One cleaned picture in the format `target`'s extension names, written to
// `path` from top-first rows `stride` bytes apart: PNG, BMP, TIFF, WebP
// (lossless) or JPEG (high quality), in the input's pixel format where the
// encoder takes it. Every write is checked.
bool WritePicture(const std::string& path, const std::string& target, const uint8_t* rows,
                  ptrdiff_t stride, int width, int height, AVPixelFormat inputFormat,
                  const AVFrame* colourTags, std::string* error);

}  // namespace vasquil_cli
