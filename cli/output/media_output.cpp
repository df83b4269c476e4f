/*
 * Encodes cleaned frames into a media file beside the input's copied streams, and separately
 * writes a single picture through a one-frame encoder. VideoOutput::Open prepares the container,
 * encoder, streams and header in a fixed order. Then frames go through WriteFrame and Encode,
 * copied packets through WritePacket, and both meet in libavformat's interleaving queue until
 * Finish drains the encoder and writes the trailer. These methods share the format context, the
 * encoder and the last timestamp; WritePicture uses none of that state and writes the encoded
 * bytes straight to its file.
 */
#include "output/media_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/library_log.h"
#include "common/printable_text.h"
#include "frames/kept_pixels.h"
#include "frames/pixel_conversion.h"
#include "output/output_names.h"
#include "output/picture_formats.h"
#include "output/stream_copy.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace vasquil_cli {
namespace {

// The container as users call it: the name's extension, "MP4" for out.mp4.
std::string ContainerLabel(const std::string& target) {
  std::string extension = std::filesystem::path(target).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return Printable(extension.empty() ? "this container" : extension);
}

}  // namespace

// Frees whatever Open got as far as making, since a stage may have failed. The file handle goes
// first because avformat_free_context does not close it; after a successful Finish it is already
// null. No trailer is written here, so an output dropped before Finish stays incomplete.
VideoOutput::~VideoOutput() {
  if (format_ != nullptr) {
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
  avcodec_free_context(&encoder_);
  av_packet_free(&packet_);
}

// The last logged writing error replaces the code's own text when there is one, except for ENOSPC
// and EIO, where the system's reason stays in the message.
Failure VideoOutput::Fail(const std::string& what, int code) const {
  std::string reason = AvErrorText(code);
  const std::string logged = LastWritingError();
  if (!logged.empty() && code != AVERROR(ENOSPC) && code != AVERROR(EIO)) reason = logged;
  return Failed(name_ + ": " + what + " (" + reason + ")");
}

Result<std::unique_ptr<VideoOutput>> VideoOutput::Open(const std::string& target,
                                                       const std::string& temporary,
                                                       const MediaInput& input, int width,
                                                       const EncoderRequest& request, int height,
                                                       bool keepRotation) {
  std::unique_ptr<VideoOutput> output(new VideoOutput);
  output->name_ = Printable(target);
  output->height_ = height;
  output->keepRotation_ = keepRotation;
  output->container_ = ContainerLabel(target);
  // Each stage runs only if those before it succeeded, and leans on them: the encoder needs the
  // container's flags, the video stream the opened encoder, the copied streams the video stream's
  // index, and the header all the streams.
  std::optional<Failure> failure = output->OpenContainer(target, temporary);
  if (!failure) failure = output->OpenEncoder(input, width, request);
  if (!failure) failure = output->AddVideoStream(input);
  if (!failure) failure = output->AddOtherStreams(input);
  if (!failure) failure = output->StartFile(temporary, input);
  if (failure) return *std::move(failure);
  return output;
}

// The container is chosen from the target's name while the context is made for the temporary path,
// so the temporary file's own extension plays no part.
std::optional<Failure> VideoOutput::OpenContainer(const std::string& target,
                                                  const std::string& temporary) {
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
Result<int> VideoOutput::TryEncoder(const AVCodec* codec, const MediaInput& input, int width,
                                    const EncoderRequest& request, AVRational timeBase) {
  avcodec_free_context(&encoder_);
  AVCodecContext* encoder = encoder_ = avcodec_alloc_context3(codec);
  if (encoder == nullptr) return AVERROR(ENOMEM);
  const AVCodecContext* decoder = input.decoder();
  AVStream* source = const_cast<AVStream*>(input.videoStream());
  encoder->width = width;
  encoder->height = height_ > 0 ? height_ : decoder->height;
  encoder->pix_fmt = vasquil_frames::ChoosePixelFormat(codec, decoder->pix_fmt,
                                                       vasquil_frames::HasAlpha(decoder->pix_fmt));
  encoder->sample_aspect_ratio = av_guess_sample_aspect_ratio(input.format(), source, nullptr);
  vasquil_frames::OutputColourTags(vasquil_frames::ColourTags::Of(decoder), decoder->pix_fmt,
                                   encoder->pix_fmt)
      .ApplyTo(encoder);
  const AVRational frameRate = av_guess_frame_rate(input.format(), source, nullptr);
  if (frameRate.num > 0 && frameRate.den > 0) encoder->framerate = frameRate;
  encoder->time_base = timeBase;
  // Such containers keep the codec's headers once in the file header, not in the packets. The flag
  // must be set before avcodec_open2, which is when the encoder prepares them.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // 0 lets libavcodec pick the thread count. It is set ahead of SetEncoderOptions, so a value put
  // there by the request stands.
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
Result<const AVCodec*> VideoOutput::ChooseEncoder(const MediaInput& input,
                                                  const EncoderRequest& request) const {
  const AVOutputFormat* format = format_->oformat;
  Result<const AVCodec*> codec =
      ChooseVideoEncoder(format, input.videoStream()->codecpar->codec_id, request, name_);
  if (!codec) return codec;
  if ((*codec)->type != AVMEDIA_TYPE_VIDEO) {
    return Failed(name_ + ": " + Printable(request.codecName) + " is not a video encoder");
  }
  // Only a clear no (0) is refused here; a negative answer, meaning the muxer cannot tell, goes on
  // to be judged when the header is written.
  if (avformat_query_codec(format, (*codec)->id, FF_COMPLIANCE_NORMAL) == 0) {
    return Failed(name_ + ": " + container_ + " cannot hold " + avcodec_get_name((*codec)->id) +
                  " video; use .mkv or another --video-codec");
  }
  return codec;
}

std::optional<Failure> VideoOutput::OpenEncoder(const MediaInput& input, int width,
                                                const EncoderRequest& request) {
  const Result<const AVCodec*> chosen = ChooseEncoder(input, request);
  if (!chosen) return chosen.failure();
  const AVCodec* codec = *chosen;
  AVStream* source = const_cast<AVStream*>(input.videoStream());
  const AVRational frameRate = av_guess_frame_rate(input.format(), source, nullptr);
  const bool knownRate = frameRate.num > 0 && frameRate.den > 0;
  inputTimeBase_ = source->time_base;
  // AVI numbers its frames rather than timing them: in the input's finer
  // time base it would fill every tick between two frames with an empty
  // frame, and say so many frames a second.
  const bool numbersFrames = std::strcmp(format_->oformat->name, "avi") == 0;
  const AVRational wholeFrames = av_inv_q(frameRate);
  const AVRational timeBase = numbersFrames && knownRate ? wholeFrames : source->time_base;
  Result<int> result = TryEncoder(codec, input, width, request, timeBase);
  // Some encoders take only a time base of whole frames.
  if (result && *result < 0 && *result != AVERROR(ENOMEM) && knownRate &&
      av_cmp_q(timeBase, wholeFrames) != 0) {
    // Tried again only for an encoder error: a refused option would be refused again, lack of
    // memory has nothing to do with the time base, and an equal time base would change nothing.
    result = TryEncoder(codec, input, width, request, wholeFrames);
  }
  if (!result) return result.failure();
  if (encoder_ == nullptr) return OutOfMemory(name_);
  if (*result < 0) {
    return Fail(std::string("the ") + codec->name + " encoder refuses these frames" +
                    (request.options.empty() ? "" : " or its options"),
                *result);
  }
  dropsAlpha_ = vasquil_frames::HasAlpha(input.decoder()->pix_fmt) &&
                !vasquil_frames::HasAlpha(encoder_->pix_fmt);
  // The length of one frame in encoder ticks, for frames that come without a time: 25 frames a
  // second in 1/12800 gives 512, in 1/25 gives 1. The floor of 1 keeps times rising when a frame
  // is shorter than a tick.
  frameStep_ = knownRate
                   ? std::max<int64_t>(1, av_rescale_q(1, av_inv_q(frameRate), encoder_->time_base))
                   : 1;
  return std::nullopt;
}

std::optional<Failure> VideoOutput::AddVideoStream(const MediaInput& input) {
  const AVStream* source = input.videoStream();
  AVStream* video = avformat_new_stream(format_, nullptr);
  if (video == nullptr || avcodec_parameters_from_context(video->codecpar, encoder_) < 0) {
    return OutOfMemory(name_);
  }
  videoStream_ = video;
  video->codecpar->codec_tag = PreferredCodecTag(format_->oformat, *encoder_);
  // A wish only: avformat_write_header may settle on another time base, so packets are rescaled to
  // the stream's own value when they are written.
  video->time_base = encoder_->time_base;
  video->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  video->avg_frame_rate = source->avg_frame_rate;
  video->disposition = source->disposition;
  av_dict_copy(&video->metadata, source->metadata, 0);
  // The copied tag names what encoded the input's video, which is not true of this stream.
  av_dict_set(&video->metadata, "encoder", nullptr, 0);
  if (!CopySideData(source, video, true, keepRotation_)) return OutOfMemory(name_);
  return std::nullopt;
}

std::optional<Failure> VideoOutput::AddOtherStreams(const MediaInput& input) {
  const AVFormatContext* from = input.format();
  // Streams start out as not copied (-1), and AddCopiedStreams gets the map to fill in. The
  // video's entry points at the encoded stream, and WritePacket checks for it so that the input's
  // original video packets stay out.
  streamMap_.assign(from->nb_streams, -1);
  inputTimeBases_.resize(from->nb_streams);
  streamMap_[input.videoIndex()] = videoStream_->index;
  for (unsigned i = 0; i < from->nb_streams; ++i) inputTimeBases_[i] = from->streams[i]->time_base;
  if (auto failure = AddCopiedStreams(from, input.videoIndex(), format_, name_, container_,
                                      &streamMap_, &notices_)) {
    return failure;
  }
  if (!CopyFileTags(from, format_)) return OutOfMemory(name_);
  return std::nullopt;
}

std::optional<Failure> VideoOutput::StartFile(const std::string& temporary,
                                              const MediaInput& input) {
  AVDictionary* ioOptions = nullptr;
  // The whitelist keeps the opening to the file protocol, and the "file:" prefix stops a path that
  // holds a colon from being taken for another protocol's name.
  av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
  int result =
      avio_open2(&format_->pb, ("file:" + temporary).c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
  av_dict_free(&ioOptions);
  if (result < 0) return Fail("cannot write", result);
  result = avformat_write_header(format_, nullptr);
  if (result >= 0) return std::nullopt;
  // The muxer's words name the codec it refuses; say which stream that is.
  std::string refused = RefusedStreamText(input.format(), input.videoIndex(), streamMap_,
                                          LastWritingError(), name_, container_);
  if (!refused.empty()) return Failed(std::move(refused));
  return Fail("cannot start the " + container_ + " file", result);
}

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

// Packets of streams left out, and of the input's video, are passed over as a success. Others are
// sent as a clone, which shares the data by reference, so the caller's packet keeps its own stream
// index and times.
std::optional<Failure> VideoOutput::WritePacket(const AVPacket* packet) {
  const int index = packet->stream_index;
  if (index < 0 || index >= static_cast<int>(streamMap_.size()) || streamMap_[index] < 0 ||
      streamMap_[index] == videoStream_->index) {
    return std::nullopt;
  }
  AVPacket* copy = av_packet_clone(packet);
  if (copy == nullptr) return OutOfMemory(name_);
  copy->stream_index = streamMap_[index];
  av_packet_rescale_ts(copy, inputTimeBases_[index],
                       format_->streams[copy->stream_index]->time_base);
  copy->pos = -1;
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

// Settles the frame's time in encoder ticks, encodes it and lets it go. With a last time of 1024
// and a step of 512, a frame without a time gets 1536, and one that arrives at 1024 or earlier
// gets 1025. A first frame without a time gets 0.
std::optional<Failure> VideoOutput::WriteFrame(vasquil_frames::Frame& frame) {
  int64_t pts = frame->pts;
  if (pts != AV_NOPTS_VALUE) pts = av_rescale_q(pts, inputTimeBase_, encoder_->time_base);
  if (pts == AV_NOPTS_VALUE) pts = lastPts_ == AV_NOPTS_VALUE ? 0 : lastPts_ + frameStep_;
  // Encoders need rising times; a file that repeats one gets the next tick.
  if (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_) pts = lastPts_ + 1;
  lastPts_ = pts;
  frame->pts = pts;
  // A type left over from decoding could force the encoder to make the same kind of frame; NONE
  // leaves the choice to it.
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  // A fixed quantiser is read from each frame.
  frame->quality = encoder_->global_quality;
  std::optional<Failure> failure = Encode(frame.get());
  frame.reset();
  return failure;
}

// Sends one frame, or null to drain, then writes out the packets that are ready. Emptying the
// encoder until EAGAIN is what lets it accept the next send; EOF ends the drain. One frame may
// yield no packet, or several.
std::optional<Failure> VideoOutput::Encode(AVFrame* frame) {
  int result = avcodec_send_frame(encoder_, frame);
  if (result < 0) return Fail("the encoder failed", result);
  for (;;) {
    result = avcodec_receive_packet(encoder_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return std::nullopt;
    if (result < 0) return Fail("the encoder failed", result);
    ++packetsOut_;
    packet_->stream_index = videoStream_->index;
    av_packet_rescale_ts(packet_, encoder_->time_base, videoStream_->time_base);
    result = av_interleaved_write_frame(format_, packet_);
    if (result < 0) return Fail("cannot write", result);
  }
}

std::optional<Failure> VideoOutput::Finish(const std::vector<Packet>& tail) {
  // The tail may be queued ahead of the encoder's last packets because the muxer orders them by
  // decoding time; av_write_trailer then flushes what the queue still holds.
  if (auto failure = WritePackets(tail)) return failure;
  if (auto failure = Encode(nullptr)) return failure;
  int result = av_write_trailer(format_);
  if (result < 0) return Fail("cannot write", result);
  // Closing writes out the last buffered bytes, so its result counts too. It also nulls pb, which
  // keeps the destructor from closing it again.
  result = avio_closep(&format_->pb);
  if (result < 0) return Fail("cannot write", result);
  return std::nullopt;
}

namespace {

const AVCodec* PictureEncoder(const PictureFormat* format) {
  if (format == nullptr) return nullptr;
  return format->encoderName != nullptr ? avcodec_find_encoder_by_name(format->encoderName)
                                        : avcodec_find_encoder(format->codec);
}

// JPEG keeps the input's chroma layout when it is already one of these full-range ones, YUVJ420P
// for instance. Other formats, RGB included, become YUVJ444P, so that no chroma is lost to
// subsampling.
AVPixelFormat PicturePixelFormat(const AVCodec* codec, const PictureSource& picture) {
  if (codec->id != AV_CODEC_ID_MJPEG) {
    return vasquil_frames::ChoosePixelFormat(codec, picture.format, picture.alphaUsed);
  }
  const bool jpegFormat = picture.format == AV_PIX_FMT_YUVJ420P ||
                          picture.format == AV_PIX_FMT_YUVJ422P ||
                          picture.format == AV_PIX_FMT_YUVJ444P;
  return jpegFormat ? picture.format : AV_PIX_FMT_YUVJ444P;
}

// Writes all `size` bytes to `file`; 0, or the system's reason it could not.
int WriteAll(int file, const uint8_t* data, size_t size) {
  // A write may take less than asked: of 10000 bytes with 4096 taken, the next call starts at
  // 4096. A write of 0 counts as a full disk, or the loop might never end.
  for (size_t done = 0; done < size;) {
    const ssize_t wrote = write(file, data + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(wrote);
  }
  return 0;
}

// Encodes the one frame into `path`, each packet written as the encoder
// gives it; the first write that fails ends the picture with the system's
// reason.
std::optional<Failure> EncodeToFile(AVCodecContext* context, AVFrame* frame,
                                    const std::string& path, const std::string& name) {
  Packet packet(av_packet_alloc());
  if (!packet) return OutOfMemory(name);
  const int file = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (file < 0) return Failed(name + ": cannot write (" + std::strerror(errno) + ")");
  int result = 0;
  int writeFailure = 0;
  size_t written = 0;
  // The null second round drains the encoder, which may hold the picture back until told that no
  // more frames are coming.
  for (AVFrame* send : {frame, static_cast<AVFrame*>(nullptr)}) {
    result = avcodec_send_frame(context, send);
    if (result < 0) break;
    while (writeFailure == 0 && (result = avcodec_receive_packet(context, packet.get())) == 0) {
      writeFailure = WriteAll(file, packet->data, size_t(packet->size));
      written += size_t(packet->size);
      av_packet_unref(packet.get());
    }
    if (writeFailure != 0) break;
    // EAGAIN after the picture and EOF after the drain are the normal ends of a round, so the
    // result is cleared below; otherwise the check after the loop would take them for a failure.
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) break;
    result = 0;
  }
  if (writeFailure == 0 && (result < 0 || written == 0)) {
    close(file);
    return Failed(name + ": the " + context->codec->name + " encoder failed (" +
                  AvErrorText(result) + ")");
  }
  // Some file systems report a full disk only when the data reaches it.
  if (writeFailure == 0 && fsync(file) != 0 && errno != EINVAL) writeFailure = errno;
  if (close(file) != 0 && writeFailure == 0) writeFailure = errno;
  if (writeFailure != 0)
    return Failed(name + ": cannot write (" + std::strerror(writeFailure) + ")");
  return std::nullopt;
}

// The encoder for the picture, opened at its size, pixel format and tags.
Result<std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)>> OpenPictureEncoder(
    const std::string& target, const PictureSource& picture) {
  const std::string name = Printable(target);
  const PictureFormat* format = PictureFormatOf(target);
  const AVCodec* codec = PictureEncoder(format);
  if (codec == nullptr) {
    return Failed(name + ": no encoder for " + ContainerLabel(target) + " pictures here");
  }
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> encoder(
      avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
  if (!encoder) return OutOfMemory(name);
  AVCodecContext* context = encoder.get();
  context->width = picture.width;
  context->height = picture.height;
  context->time_base = AVRational{1, 25};
  context->pix_fmt = PicturePixelFormat(codec, picture);
  vasquil_frames::OutputColourTags(picture.tags, picture.format, context->pix_fmt).ApplyTo(context);
  if (codec->id == AV_CODEC_ID_MJPEG) {
    // Quality scale 2 of 31: close to the best the format gives.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    // The quality is in lambda units, so 2 becomes 2 * 118 = 236. WritePicture copies it onto the
    // frame too, as a fixed quantiser is read from there.
    context->global_quality = FF_QP2LAMBDA * 2;
  }
  if (format->codec == AV_CODEC_ID_WEBP) av_opt_set_int(context->priv_data, "lossless", 1, 0);
  const int result = avcodec_open2(context, codec, nullptr);
  if (result < 0) {
    return Failed(name + ": the " + codec->name + " encoder refuses the picture (" +
                  AvErrorText(result) + ")");
  }
  return encoder;
}

}  // namespace

// The target picks the format and names the picture in messages; the bytes go to path, which must
// already exist since it is opened without O_CREAT. alphaDropped is set just before encoding and
// stays untouched when an earlier step fails.
std::optional<Failure> WritePicture(const std::string& path, const std::string& target,
                                    const PictureSource& picture, bool* alphaDropped) {
  const std::string name = Printable(target);
  auto encoder = OpenPictureEncoder(target, picture);
  if (!encoder) return encoder.failure();
  AVCodecContext* context = encoder->get();
  vasquil_frames::Frame frame(av_frame_alloc());
  if (!frame) return OutOfMemory(name);
  frame->format = context->pix_fmt;
  frame->width = picture.width;
  frame->height = picture.height;
  vasquil_frames::ColourTags::Of(context).ApplyTo(frame.get());
  frame->pts = 0;
  frame->quality = context->global_quality;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return OutOfMemory(name);
  // With a decoded frame at hand, Fill gets it along with the rows and the blended value; without
  // one, the picture is converted whole from its BGRA rows.
  const bool filled =
      picture.decoded != nullptr
          ? vasquil_frames::KeptPixelWriter().Fill(picture.decoded, picture.rows, picture.stride,
                                                   picture.blended, !picture.alphaUsed, frame.get())
          : vasquil_frames::PixelConverter().FromBgra(picture.rows, picture.stride, frame.get());
  if (!filled) {
    return Failed(name + ": cannot convert the picture to " +
                  av_get_pix_fmt_name(context->pix_fmt));
  }
  *alphaDropped = picture.alphaUsed && !vasquil_frames::HasAlpha(context->pix_fmt);
  return EncodeToFile(context, frame.get(), path, name);
}

}  // namespace vasquil_cli
