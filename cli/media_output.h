// Cleaned frames encoded with libavcodec into the output: a video container
// that also takes every other stream of the input as it is, or a picture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "encoder_choice.h"
#include "frame_pool.h"
#include "media_input.h"
#include "output_format.h"

namespace vasquil_cli {

class VideoOutput {
 public:
  // Writes `temporary` in the container that `target`'s name calls for. The
  // video stream is `width` wide (twice the input's for side by side) and
  // carries the input's timing, rotation, aspect and colour tags; the other
  // streams are copied when `copyOthers`. On failure `error` names `target`,
  // or the option at fault, and then sets `badCommandLine`. `height`, when
  // given, replaces the input's (frames turned upright), and then the
  // rotation is not carried over unless `keepRotation`.
  static std::unique_ptr<VideoOutput> Open(const std::string& target, const std::string& temporary,
                                           const MediaInput& input, int width,
                                           const EncoderRequest& request, bool copyOthers,
                                           std::string* error, bool* badCommandLine, int height = 0,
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
  // The input has alpha and the encoder's frames have none.
  bool dropsAlpha() const { return dropsAlpha_; }
  const char* encoderName() const { return encoder_->codec->name; }
  // No packet has come out yet: the encoder is still filling its look-ahead,
  // taking frames faster than it will once it is full.
  bool filling() const { return packetsOut_ == 0; }
  // What the output leaves out of the input, a line each.
  const std::vector<std::string>& notices() const { return notices_; }

 private:
  VideoOutput() = default;
  bool OpenContainer(const std::string& target, const std::string& temporary, std::string* error);
  bool OpenEncoder(const MediaInput& input, int width, const EncoderRequest& request,
                   std::string* error, bool* badCommandLine);
  int TryEncoder(const AVCodec* codec, const MediaInput& input, int width,
                 const EncoderRequest& request, AVRational timeBase, EncoderRefusal* refusal);
  bool AddVideoStream(const MediaInput& input, std::string* error);
  bool AddOtherStreams(const MediaInput& input, bool copyOthers, std::string* error);
  bool StartFile(const std::string& temporary, const MediaInput& input, std::string* error);
  bool Encode(AVFrame* frame, std::string* error);
  bool Fail(const std::string& what, int code, std::string* error);

  std::string name_;
  std::string container_;  // as users call it: "MP4"
  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVRational inputTimeBase_{};
  std::vector<int> streamMap_;  // input stream -> output stream, or -1
  std::vector<AVRational> inputTimeBases_;
  int64_t lastPts_ = AV_NOPTS_VALUE;
  int64_t frameStep_ = 1;
  int64_t packetsOut_ = 0;
  bool finished_ = false;
  bool dropsAlpha_ = false;
  // The frames NewFrame hands out, reused once the encoder lets them go.
  std::unique_ptr<FramePool> framePool_ = std::make_unique<FramePool>();
  int height_ = 0;
  bool keepRotation_ = true;
  std::vector<std::string> notices_;
};

// What a picture is written from.
struct PictureSource {
  // The input's frame, whose samples are written where the module kept a
  // pixel; null to write `rows` alone (side by side).
  const AVFrame* decoded = nullptr;
  AVPixelFormat format = AV_PIX_FMT_NONE;  // the input's
  ColourTags tags;                         // the input's
  const uint8_t* rows = nullptr;           // cleaned, top first, marked as the module left them
  ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  int64_t blended = 0;
  bool alphaUsed = false;  // some pixel is not opaque
};

// One cleaned picture in the format `target`'s extension names, written to
// `path`: PNG, BMP, TIFF, WebP (lossless) or JPEG (high quality), in the
// input's pixel format where the encoder takes it. Every write is checked.
// `alphaDropped` tells whether the format lost the picture's transparency.
bool WritePicture(const std::string& path, const std::string& target, const PictureSource& picture,
                  bool* alphaDropped, std::string* error);

}  // namespace vasquil_cli
