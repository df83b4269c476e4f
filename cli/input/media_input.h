// One input file read with libavformat and its first video stream decoded
// with libavcodec: pictures and videos alike (a picture is a file with one
// frame). The file is opened once, as exactly the file named: no other
// protocol, no image-sequence pattern, no file that the input names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "common/av_packet.h"
#include "common/failure.h"
#include "frames/av_frame.h"
#include "input/decoder_watch.h"
#include "input/pipe_input.h"
#include "input/reading_options.h"

namespace vasquil_cli {

class MediaInput {
 public:
  // Read as `options` say. The first frame is decoded here, so that the
  // decoder's size is the one its frames have. A failure names the file and
  // says why.
  static Result<std::unique_ptr<MediaInput>> Open(const std::string& path,
                                                  const ReadingOptions& options);
  // The file opened, as Open does, for its packets alone, to count or copy
  // them: no decoder is opened and no frame decoded.
  static Result<std::unique_ptr<MediaInput>> OpenPackets(const std::string& path);
  ~MediaInput();
  MediaInput(const MediaInput&) = delete;
  MediaInput& operator=(const MediaInput&) = delete;

  enum class Step { kFrame, kEnd };
  // The next decoded frame of the video stream, or the end, or why the
  // input cannot go on. Packets of the other streams met on the way are
  // added to `others`.
  Result<Step> Next(AVFrame* frame, std::vector<Packet>* others);

  // The next packet of any stream, as the file holds it (OpenPackets); false
  // at the file's end. A file damaged or shorter than it states fails.
  Result<bool> ReadPacket(AVPacket* packet);

  // Moves to the last key frame at or before `microseconds` after the
  // file's start, for a run over part of a video; Next goes on from there.
  // A file that cannot seek is read from its start.
  void SeekTo(int64_t microseconds);

  // The file's name as given, and as the run's lines give it.
  const std::string& path() const { return file_; }
  const std::string& name() const { return path_; }
  AVFormatContext* format() const { return format_; }
  const AVStream* videoStream() const { return format_->streams[videoIndex_]; }
  int videoIndex() const { return videoIndex_; }
  const AVCodecContext* decoder() const { return decoder_; }
  // A file of an image format rather than a video container.
  bool isPicture() const { return isPicture_; }
  // All of a picture's file where it cannot be read again (a pipe); null
  // where it can, by its path.
  const std::vector<uint8_t>* pictureBytes() const;
  // The line for a file that yields no frame at all.
  std::string NoFrameText() const;
  // With --keep-going: what was lost, in words; empty when nothing was.
  std::string LossReport() const;

 private:
  MediaInput() = default;
  // The file checked to be one, with the line for an abort while reading it.
  static Result<std::unique_ptr<MediaInput>> Prepare(const std::string& path);
  // The steps of Open.
  std::optional<Failure> OpenContainer(const std::string& path);
  std::optional<Failure> ProbeStreams();
  Failure Unreadable(int result) const;
  std::optional<Failure> FindVideoStream();
  std::optional<Failure> OpenDecoder();
  std::optional<Failure> DecodeFirstFrame();

  Result<Step> Decode(AVFrame* frame, std::vector<Packet>* others);
  // What the decoder gave: a frame, its end, nothing yet but another try,
  // or nothing until it gets the next packet.
  enum class Received { kFrame, kEnded, kAgain, kNeedsPacket };
  Result<Received> Receive(AVFrame* frame);
  // For the first video packet after a seek: false for one to pass over,
  // before the first key frame. A packet past the seek's target has the
  // file read again from its start.
  bool TakeAfterSeek(const AVPacket* packet);
  // Reads the next packet: a video packet goes to the decoder, the others
  // to `others`; at the file's end the decoder is drained.
  std::optional<Failure> SendPacket(std::vector<Packet>* others);
  // Keeps the latest end of a packet met, for CheckWhole.
  void NotePacketEnd(const AVPacket* packet);
  // Damage met: with --keep-going counted, else the failure.
  // `wholeBefore` (when positive): the frames the decoder still holds from
  // packets before this one are counted as whole first.
  std::optional<Failure> Damaged(const std::string& why = "", int64_t wholeBefore = 0);
  void CountWholeFrames(int64_t firstDamaged);
  std::string DamagedText() const;
  std::string TooLargeText(int64_t width, int64_t height) const;
  std::string OutOfMemoryText() const;
  void EndReading();
  std::optional<Failure> CheckWhole();

  std::string file_;
  std::string path_;  // printable
  bool keepGoing_ = false;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  std::unique_ptr<PipeInput> pipe_;  // null for a file that can be read again
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  ReadingWatch watch_;
  int64_t packetsSent_ = 0;     // video packets sent to the decoder
  bool wrapsLibrary_ = false;   // the decoder is another library's
  bool headerDamaged_ = false;  // the demuxer complained before the first packet
  int64_t maxPixels_ = 0;
  vasquil_frames::Frame first_;      // decoded by Open, handed out by the first Next
  std::vector<Packet> firstOthers_;  // the packets of other streams read before it
  int videoIndex_ = -1;
  bool isPicture_ = false;
  bool regularFile_ = true;  // else a pipe or device, read once
  bool triedFurtherFiles_ = false;
  bool draining_ = false;
  bool ended_ = false;
  int64_t framesDecoded_ = 0;
  int64_t damageEvents_ = 0;
  int64_t packetsDiscarded_ = 0;   // video packets the container marks as not shown
  int64_t framesMissing_ = 0;      // fewer than the container states
  bool seeked_ = false;            // read from a point after the start (SeekTo)
  bool awaitingKeyFrame_ = false;  // after a seek, until the first key frame
  // Where the seek was to go, in the video's time base: a key frame after it
  // means the seek went too far (AV_NOPTS_VALUE once read from the start).
  int64_t seekTarget_ = AV_NOPTS_VALUE;
  double endSeconds_ = 0;      // the latest packet end met, from the start
  double missingSeconds_ = 0;  // the file ends this much before its stated length
};

}  // namespace vasquil_cli
