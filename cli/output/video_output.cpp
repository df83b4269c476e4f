/*
 * Encodes frames into a video file and interleaves the input's other packets with them. Open
 * builds the container, encoder, streams and header in that order; WriteFrame and WritePackets
 * then feed the file, and Finish drains the encoder and closes it off. Times pass through three
 * time bases: the input stream's, the encoder's and the output stream's. When a part is written,
 * only video goes in, and its packets queue until the time of the following frame gives their
 * duration.
 */
#include "output/video_output.h"

#include <algorithm>
#include <cstring>

#include "common/library_log.h"
#include "common/printable_text.h"
#include "frames/pixel_conversion.h"
#include "frames/pixel_formats.h"
#include "output/muxed_file.h"
#include "output/output_names.h"
#include "output/stream_copy.h"
#include "output/written_part.h"

namespace vasquil_cli {
// Also cleans up after an Open that failed halfway, when some of these are still null. The file is
// closed before the context that points to it is freed. The encoder goes before the members do, so
// it has let go of its frames by the time framePool_ is destroyed.
VideoOutput::~VideoOutput() {
  if (format_ != nullptr) {
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
  avcodec_free_context(&encoder_);
  av_packet_free(&packet_);
}

Failure VideoOutput::Fail(const std::string& what, int code) const {
  return WritingFailure(name_, what, code);
}

Result<std::unique_ptr<VideoOutput>> VideoOutput::Open(const std::string& target,
                                                       const std::string& temporary,
                                                       const InputView& input, int width,
                                                       const EncoderRequest& request, int height,
                                                       bool keepRotation, const PartWriting* part) {
  std::unique_ptr<VideoOutput> output(new VideoOutput);
  if (part != nullptr) output->part_ = *part;
  output->name_ = Printable(target);
  output->height_ = height;
  output->keepRotation_ = keepRotation;
  output->container_ = ContainerLabel(target);
  // The order matters: the encoder's choice and flags depend on the container, the video stream
  // copies the opened encoder's parameters, the stream map needs the video stream's index, and the
  // header needs every stream in place. After a failure the later steps are skipped.
  std::optional<Failure> failure = output->OpenContainer(target, temporary);
  if (!failure) failure = output->OpenEncoder(input, width, request);
  if (!failure) failure = output->AddVideoStream(input);
  if (!failure) failure = output->AddOtherStreams(input);
  if (!failure) failure = output->StartFile(temporary, input);
  if (failure) return *std::move(failure);
  return output;
}

std::optional<Failure> VideoOutput::OpenContainer(const std::string& target,
                                                  const std::string& temporary) {
  // Guessed from the target's name, so the temporary file's name does not decide the container.
  const AVOutputFormat* format = av_guess_format(nullptr, target.c_str(), nullptr);
  if (format == nullptr ||
      avformat_alloc_output_context2(&format_, format, nullptr, temporary.c_str()) < 0) {
    return Failed(name_ + ": no container is known for this name");
  }
  packet_ = av_packet_alloc();
  if (packet_ == nullptr) return OutOfMemory(name_);
  return std::nullopt;
}

// A fresh encoder for the input's frames in the given time base: 0 or the
// encoder's error, or ENOMEM with no encoder at all; a failure for options
// it does not have.
Result<int> VideoOutput::TryEncoder(const AVCodec* codec, const InputView& input, int width,
                                    const EncoderRequest& request, AVRational timeBase) {
  // OpenEncoder may call this twice; a context that failed to open is not reused but replaced by a
  // new one.
  avcodec_free_context(&encoder_);
  AVCodecContext* encoder = encoder_ = avcodec_alloc_context3(codec);
  if (encoder == nullptr) return AVERROR(ENOMEM);
  const AVCodecContext* decoder = input.decoder;
  AVStream* source = const_cast<AVStream*>(input.videoStream());
  encoder->width = width;
  encoder->height = height_ > 0 ? height_ : decoder->height;
  encoder->pix_fmt = vasquil_frames::ChoosePixelFormat(codec, decoder->pix_fmt,
                                                       vasquil_frames::HasAlpha(decoder->pix_fmt));
  encoder->sample_aspect_ratio =
      av_guess_sample_aspect_ratio(const_cast<AVFormatContext*>(input.format), source, nullptr);
  vasquil_frames::OutputColourTags(vasquil_frames::ColourTags::Of(decoder), decoder->pix_fmt,
                                   encoder->pix_fmt)
      .ApplyTo(encoder);
  const AVRational frameRate =
      av_guess_frame_rate(const_cast<AVFormatContext*>(input.format), source, nullptr);
  if (frameRate.num > 0 && frameRate.den > 0) encoder->framerate = frameRate;
  encoder->time_base = timeBase;
  // Containers with this flag keep the codec's setup data in their header instead of in the
  // packets, so the encoder has to know before it opens.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  encoder->thread_count = 0;
  AVDictionary* options = nullptr;
  if (auto refusal = SetEncoderOptions(request, encoder, &options)) {
    av_dict_free(&options);
    return *std::move(refusal);
  }
  const int result = avcodec_open2(encoder, codec, &options);
  av_dict_free(&options);
  return result;
}

// The encoder chosen for the container, and whether it can go in it.
Result<const AVCodec*> VideoOutput::ChooseEncoder(const InputView& input,
                                                  const EncoderRequest& request) const {
  const AVOutputFormat* format = format_->oformat;
  Result<const AVCodec*> codec =
      ChooseVideoEncoder(format, input.videoStream()->codecpar->codec_id, request, name_);
  if (!codec) return codec;
  if ((*codec)->type != AVMEDIA_TYPE_VIDEO) {
    return Failed(name_ + ": " + Printable(request.codecName) + " is not a video encoder");
  }
  // Only a definite no is refused here. A negative answer means the muxer cannot tell, and the
  // codec is let through.
  if (avformat_query_codec(format, (*codec)->id, FF_COMPLIANCE_NORMAL) == 0) {
    return Failed(name_ + ": " + container_ + " cannot hold " + avcodec_get_name((*codec)->id) +
                  " video; use .mkv or another --video-codec");
  }
  return codec;
}

std::optional<Failure> VideoOutput::OpenEncoder(const InputView& input, int width,
                                                const EncoderRequest& request) {
  const Result<const AVCodec*> chosen = ChooseEncoder(input, request);
  if (!chosen) return chosen.failure();
  const AVCodec* codec = *chosen;
  AVStream* source = const_cast<AVStream*>(input.videoStream());
  const AVRational frameRate =
      av_guess_frame_rate(const_cast<AVFormatContext*>(input.format), source, nullptr);
  const bool knownRate = frameRate.num > 0 && frameRate.den > 0;
  inputTimeBase_ = source->time_base;
  // AVI numbers its frames rather than timing them: in the input's finer
  // time base it would fill every tick between two frames with an empty
  // frame, and say so many frames a second.
  const bool numbersFrames = std::strcmp(format_->oformat->name, "avi") == 0;
  // Used only where the rate is known: 25 frames a second gives a time base of 1/25.
  const AVRational wholeFrames = av_inv_q(frameRate);
  const AVRational timeBase = numbersFrames && knownRate ? wholeFrames : source->time_base;
  Result<int> result = TryEncoder(codec, input, width, request, timeBase);
  // Some encoders take only a time base of whole frames.
  if (result && *result < 0 && *result != AVERROR(ENOMEM) && knownRate &&
      av_cmp_q(timeBase, wholeFrames) != 0) {
    // Tried only where it can differ from the first attempt: not after running out of memory,
    // without a known rate, or when the base already was whole frames. WriteFrame rescales to
    // encoder_->time_base, so it follows whichever attempt succeeded.
    result = TryEncoder(codec, input, width, request, wholeFrames);
  }
  if (!result) return result.failure();
  if (encoder_ == nullptr) return OutOfMemory(name_);
  if (*result < 0) {
    return Fail(std::string("the ") + codec->name + " encoder refuses these frames" +
                    (request.options.empty() ? "" : " or its options"),
                *result);
  }
  dropsAlpha_ = vasquil_frames::HasAlpha(input.decoder->pix_fmt) &&
                !vasquil_frames::HasAlpha(encoder_->pix_fmt);
  // One frame's length in encoder ticks, for frames that come without a time. At 25 frames a
  // second it is 512 in a 1/12800 base and 1 in a 1/25 base. The floor of 1 matters where a frame
  // is shorter than half a tick and would round to 0.
  frameStep_ = knownRate
                   ? std::max<int64_t>(1, av_rescale_q(1, av_inv_q(frameRate), encoder_->time_base))
                   : 1;
  return std::nullopt;
}

std::optional<Failure> VideoOutput::AddVideoStream(const InputView& input) {
  const AVStream* source = input.videoStream();
  AVStream* video = avformat_new_stream(format_, nullptr);
  if (video == nullptr || avcodec_parameters_from_context(video->codecpar, encoder_) < 0) {
    return OutOfMemory(name_);
  }
  videoStream_ = video;
  video->codecpar->codec_tag = PreferredCodecTag(format_->oformat, *encoder_);
  // Only a wish: the muxer may choose another time base when it writes the header, so packets are
  // rescaled to the stream's value at the time of writing.
  video->time_base = encoder_->time_base;
  video->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  video->avg_frame_rate = source->avg_frame_rate;
  video->disposition = source->disposition;
  if (av_dict_copy(&video->metadata, source->metadata, 0) < 0) return OutOfMemory(name_);
  // A null value deletes the tag just copied from the input, as these frames come from a new
  // encoder.
  av_dict_set(&video->metadata, "encoder", nullptr, 0);
  if (!CopySideData(source, video, true, keepRotation_)) return OutOfMemory(name_);
  if (keepRotation_) {
    std::string unheld = UnheldRotationNotice(source, format_->oformat, name_, container_);
    if (!unheld.empty()) notices_.push_back(std::move(unheld));
  }
  return std::nullopt;
}

std::optional<Failure> VideoOutput::AddOtherStreams(const InputView& input) {
  const AVFormatContext* from = input.format;
  // A stream is dropped by WritePacket for as long as its entry is -1. For a part, only the
  // video's entry is ever set, so no other stream's packets reach the file.
  streamMap_.assign(from->nb_streams, -1);
  inputTimeBases_.resize(from->nb_streams);
  streamMap_[input.videoIndex] = videoStream_->index;
  for (unsigned i = 0; i < from->nb_streams; ++i) inputTimeBases_[i] = from->streams[i]->time_base;
  if (part_) {
    if (av_dict_set(&format_->metadata, kPartTag, part_->label.c_str(), 0) < 0) {
      return OutOfMemory(name_);
    }
    return std::nullopt;
  }
  if (auto failure = AddCopiedStreams(from, input.videoIndex, input.leftOut, format_, name_,
                                      container_, &streamMap_, &subtitleConversions_, &notices_)) {
    return failure;
  }
  if (!CopyFileTags(from, format_)) return OutOfMemory(name_);
  // Has to follow CopyFileTags, which puts the chapters into the output.
  CutChaptersToPart(format_, input.part);
  return std::nullopt;
}

std::optional<Failure> VideoOutput::StartFile(const std::string& temporary,
                                              const InputView& input) {
  return StartMuxedFile(format_, temporary, input.format, input.videoIndex, streamMap_, name_,
                        container_);
}

// Null when out of memory, so the caller has to check. The format and size are the encoder's own,
// which lets WriteFrame send the frame without converting it.
vasquil_frames::Frame VideoOutput::NewFrame() const {
  vasquil_frames::Frame frame(av_frame_alloc());
  if (!frame) return frame;
  frame->format = encoder_->pix_fmt;
  frame->width = encoder_->width;
  frame->height = encoder_->height;
  vasquil_frames::ColourTags::Of(encoder_).ApplyTo(frame.get());
  frame->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  if (!framePool_->GetBuffer(frame.get())) frame.reset();
  return frame;
}

std::optional<Failure> VideoOutput::WritePacket(const AVPacket* packet) {
  const int index = packet->stream_index;
  // An index past the map belongs to a stream that was not there when the output was opened. The
  // video's own packets are dropped too, since its frames are encoded anew.
  if (index < 0 || index >= static_cast<int>(streamMap_.size()) || streamMap_[index] < 0 ||
      streamMap_[index] == videoStream_->index) {
    return std::nullopt;
  }
  // Subtitles in another form than the input's are written as converted.
  Packet converted;
  if (const auto conversion = subtitleConversions_.find(index);
      conversion != subtitleConversions_.end()) {
    Result<Packet> made = conversion->second->Convert(packet);
    if (!made) return made.failure();
    converted = made.take();
    if (!converted) return std::nullopt;
    packet = converted.get();
  }
  // The caller's packet is const and stays as it was; the clone shares its data but has its own
  // times and index.
  AVPacket* copy = av_packet_clone(packet);
  if (copy == nullptr) return OutOfMemory(name_);
  copy->stream_index = streamMap_[index];
  av_packet_rescale_ts(copy, inputTimeBases_[index],
                       format_->streams[copy->stream_index]->time_base);
  copy->pos = -1;
  // Entries are added on the first call only, each starting as unknown, so a stream's first packet
  // has no earlier time to rise past.
  lastDts_.resize(format_->nb_streams, AV_NOPTS_VALUE);
  MendDecodingTime(format_, copy, &lastDts_[copy->stream_index]);
  // The muxer takes over the packet's reference even on failure, so what is freed afterwards is
  // just the emptied shell.
  const int result = av_interleaved_write_frame(format_, copy);
  av_packet_free(&copy);
  if (result < 0) return Fail("cannot write", result);
  return std::nullopt;
}

std::optional<Failure> VideoOutput::WritePackets(const std::vector<Packet>& packets) {
  for (const Packet& packet : packets) {
    if (auto failure = WritePacket(packet.get())) return failure;
  }
  return std::nullopt;
}

std::optional<Failure> VideoOutput::WriteFrame(vasquil_frames::Frame& frame) {
  int64_t pts = frame->pts;
  if (pts != AV_NOPTS_VALUE) pts = av_rescale_q(pts, inputTimeBase_, encoder_->time_base);
  // A frame without a time is placed one step after the last: after 1024 with a step of 512 it
  // gets 1536. The first frame starts at 0.
  if (pts == AV_NOPTS_VALUE) pts = lastPts_ == AV_NOPTS_VALUE ? 0 : lastPts_ + frameStep_;
  // Encoders need rising times; a file that repeats one gets the next tick.
  if (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_) pts = lastPts_ + 1;
  // Records when the previous frame ends, for WriteWaiting. It uses the final, corrected time,
  // because that is the one the encoder's packets carry.
  if (part_ && lastPts_ != AV_NOPTS_VALUE) following_[lastPts_] = pts;
  lastPts_ = pts;
  frame->pts = pts;
  // A type left on the frame would be taken as a demand for that kind of picture; cleared, the
  // choice is the encoder's.
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  // A fixed quantiser is read from each frame.
  frame->quality = encoder_->global_quality;
  std::optional<Failure> failure = Encode(frame.get());
  frame.reset();
  return failure;
}

// A null frame starts the draining, after which the encoder takes no more frames. Packets are
// fetched until the encoder asks for input (EAGAIN) or has ended (EOF), so there is room for the
// next frame when it is sent.
std::optional<Failure> VideoOutput::Encode(AVFrame* frame) {
  int result = avcodec_send_frame(encoder_, frame);
  if (result < 0) return Fail("the encoder failed", result);
  for (;;) {
    result = avcodec_receive_packet(encoder_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return std::nullopt;
    if (result < 0) return Fail("the encoder failed", result);
    ++packetsOut_;
    if (!part_) {
      if (auto failure = WriteVideoPacket(packet_)) return failure;
      continue;
    }
    waiting_.emplace_back(av_packet_alloc());
    if (!waiting_.back()) return OutOfMemory(name_);
    // Moving empties packet_, so the next round can receive into it while the queue owns the data.
    av_packet_move_ref(waiting_.back().get(), packet_);
    if (auto failure = WriteWaiting()) return failure;
  }
}

std::optional<Failure> VideoOutput::WriteVideoPacket(AVPacket* packet) {
  packet->stream_index = videoStream_->index;
  // Rescales the duration along with the times, so WriteWaiting has to set it in encoder ticks
  // beforehand.
  av_packet_rescale_ts(packet, encoder_->time_base, videoStream_->time_base);
  const int result = av_interleaved_write_frame(format_, packet);
  if (result < 0) return Fail("cannot write", result);
  return std::nullopt;
}

// Only the front of the queue is looked at, which keeps the decoding order. With frames 0 to 3
// sent and packets coming out as 0, 3, 1, 2, packet 3 is the latest frame and stops the queue,
// holding back 1 and 2. Once frame 4 arrives, following_ maps 3 to 4, packet 3 gets a duration of
// 1 and all three can go.
std::optional<Failure> VideoOutput::WriteWaiting() {
  while (!waiting_.empty()) {
    AVPacket* packet = waiting_.front().get();
    const auto next = following_.find(packet->pts);
    if (next != following_.end()) {
      packet->duration = next->second - packet->pts;
      following_.erase(next);
    } else if (packet->pts == lastPts_) {
      return std::nullopt;  // the frame after it is not known yet
    }
    if (auto failure = WriteVideoPacket(packet)) return failure;
    waiting_.pop_front();
  }
  return std::nullopt;
}

std::optional<Failure> VideoOutput::Finish(const std::vector<Packet>& tail) {
  if (auto failure = WritePackets(tail)) return failure;
  // While this drains, lastPts_ is still set, so a part's last frame stays queued until its end is
  // filled in below.
  if (auto failure = Encode(nullptr)) return failure;
  if (part_) {
    // The last frame lasts up to where the next part begins.
    if (lastPts_ != AV_NOPTS_VALUE) {
      // The part's end is in the input's time base. With a last frame at 2 in a 1/25 base and an
      // end of 160 in a 1/1000 base, the end becomes 4 and the duration 2. The lower bound keeps
      // the duration at 1 tick or more.
      following_[lastPts_] =
          std::max(lastPts_ + 1, av_rescale_q(part_->end, inputTimeBase_, encoder_->time_base));
    }
    // No frame is to come, so WriteWaiting must no longer hold a packet back for being the latest.
    lastPts_ = AV_NOPTS_VALUE;
    if (auto failure = WriteWaiting()) return failure;
  }
  return FinishMuxedFile(format_, name_);
}

}  // namespace vasquil_cli
