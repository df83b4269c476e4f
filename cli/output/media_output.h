// Cleaned frames encoded with libavcodec into the output: a video container
// that also takes every other stream of the input as it is, or a picture.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/failure.h"
#include "frames/frame_pool.h"
#include "frames/pixel_formats.h"
#include "input/media_input.h"
#include "output/encoder_choice.h"

namespace vasquil_cli {

class VideoOutput {
 public:
  // Writes `temporary` in the container that `target`'s name calls for. The
  // video stream is `width` wide (twice the input's for side by side) and
  // carries the input's timing, rotation, aspect and colour tags; the other
  // streams are copied. A failure names `target`, or the
  // option at fault (then with the bad command line's status). `height`,
  // when given, replaces the input's (frames turned upright), and then the
  // rotation is not carried over unless `keepRotation`.
  static Result<std::unique_ptr<VideoOutput>> Open(const std::string& target,
                                                   const std::string& temporary,
                                                   const MediaInput& input, int width,
                                                   const EncoderRequest& request, int height = 0,
                                                   bool keepRotation = true);
  ~VideoOutput();
  VideoOutput(const VideoOutput&) = delete;
  VideoOutput& operator=(const VideoOutput&) = delete;

  // A frame to fill: this output's size, pixel format and colour tags.
  vasquil_frames::Frame NewFrame() const;
  // Packets of other input streams; those of a stream not copied are dropped.
  std::optional<Failure> WritePackets(const std::vector<Packet>& packets);
  // A frame from NewFrame, let go once encoded; its pts is in the input
  // stream's time base.
  std::optional<Failure> WriteFrame(vasquil_frames::Frame& frame);
  // Writes the packets read after the last frame, drains the encoder and
  // completes the file.
  std::optional<Failure> Finish(const std::vector<Packet>& tail);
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
  std::optional<Failure> OpenContainer(const std::string& target, const std::string& temporary);
  std::optional<Failure> OpenEncoder(const MediaInput& input, int width,
                                     const EncoderRequest& request);
  Result<const AVCodec*> ChooseEncoder(const MediaInput& input,
                                       const EncoderRequest& request) const;
  Result<int> TryEncoder(const AVCodec* codec, const MediaInput& input, int width,
                         const EncoderRequest& request, AVRational timeBase);
  std::optional<Failure> AddVideoStream(const MediaInput& input);
  std::optional<Failure> AddOtherStreams(const MediaInput& input);
  std::optional<Failure> StartFile(const std::string& temporary, const MediaInput& input);
  std::optional<Failure> WritePacket(const AVPacket* packet);
  std::optional<Failure> Encode(AVFrame* frame);
  Failure Fail(const std::string& what, int code) const;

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
  bool dropsAlpha_ = false;
  // The frames NewFrame hands out, reused once the encoder lets them go.
  std::unique_ptr<vasquil_frames::FramePool> framePool_ =
      std::make_unique<vasquil_frames::FramePool>();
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
  vasquil_frames::ColourTags tags;         // the input's
  const uint8_t* rows = nullptr;           // cleaned, top first, marked as the module left them
  ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  int64_t blended = 0;
  bool alphaUsed = false;  // some pixel is not opaque
};

// One cleaned picture in the format `target`'s extension names (one of
// PictureFormats(); JPEG at high quality), written to `path`, in the input's
// pixel format where the encoder takes it. Every write is checked.
// `alphaDropped` tells whether the format lost the picture's transparency.
std::optional<Failure> WritePicture(const std::string& path, const std::string& target,
                                    const PictureSource& picture, bool* alphaDropped);

}  // namespace vasquil_cli
