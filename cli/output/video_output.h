// Cleaned frames encoded with libavcodec into a video container that also
// takes every other stream of the input as it is.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/av_packet.h"
#include "common/failure.h"
#include "frames/av_frame.h"
#include "frames/frame_pool.h"
#include "output/encoder_choice.h"
#include "output/input_view.h"
#include "output/subtitle_conversion.h"
#include "output/part_writing.h"

namespace vasquil_cli {

class VideoOutput {
 public:
  // Writes `temporary` in the container that `target`'s name calls for. The
  // video stream is `width` wide (twice the input's for side by side) and
  // carries the input's timing, rotation, aspect and colour tags; the other
  // streams are copied. A failure names `target`, or the
  // option at fault (then with the bad command line's status). `height`,
  // when given, replaces the input's (frames turned upright), and then the
  // rotation is not carried over unless `keepRotation`. With `part`, the
  // video alone is written, as a part to be joined.
  static Result<std::unique_ptr<VideoOutput>> Open(const std::string& target,
                                                   const std::string& temporary,
                                                   const InputView& input, int width,
                                                   const EncoderRequest& request, int height = 0,
                                                   bool keepRotation = true,
                                                   const PartWriting* part = nullptr);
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
  std::optional<Failure> OpenEncoder(const InputView& input, int width,
                                     const EncoderRequest& request);
  Result<const AVCodec*> ChooseEncoder(const InputView& input, const EncoderRequest& request) const;
  Result<int> TryEncoder(const AVCodec* codec, const InputView& input, int width,
                         const EncoderRequest& request, AVRational timeBase);
  std::optional<Failure> AddVideoStream(const InputView& input);
  std::optional<Failure> AddOtherStreams(const InputView& input);
  std::optional<Failure> StartFile(const std::string& temporary, const InputView& input);
  std::optional<Failure> WritePacket(const AVPacket* packet);
  std::optional<Failure> Encode(AVFrame* frame);
  // A part's packets wait until the frame after theirs is known, which
  // gives their duration; then they are written in the encoder's order.
  std::optional<Failure> WriteWaiting();
  std::optional<Failure> WriteVideoPacket(AVPacket* packet);
  Failure Fail(const std::string& what, int code) const;

  std::string name_;
  std::string container_;  // as users call it: "MP4"
  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVRational inputTimeBase_{};
  std::vector<int> streamMap_;               // input stream -> output stream, or -1
  SubtitleConversions subtitleConversions_;  // by input stream
  std::vector<AVRational> inputTimeBases_;
  std::vector<int64_t> lastDts_;  // of each copied stream, as written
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
  std::optional<PartWriting> part_;
  std::map<int64_t, int64_t> following_;  // a part's frame times: each to the next's
  std::deque<Packet> waiting_;
};

}  // namespace vasquil_cli
