/*
 * Writes what a run produces: a video through VideoOutput, a single picture through WritePicture.
 * VideoOutput::Open sets up container, encoder, streams and header in that order, since each step
 * reads what earlier ones left in the object. After that WriteFrame and WritePacket may be called
 * in turn, and Finish comes last to drain the encoder and write the trailer. Both ways write to
 * one path while the target's name decides the format and appears in messages. WritePicture shares
 * no state with VideoOutput: it opens its own encoder for one frame and writes the packets to the
 * file itself.
 */
#include "media_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "kept_pixels.h"
#include "library_log.h"
#include "output_names.h"
#include "pixel_conversion.h"
#include "printable_text.h"
#include "stream_copy.h"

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

bool OutOfMemory(const std::string& name, std::string* error) {
  *error = name + ": out of memory";
  return false;
}

}  // namespace

// Also cleans up an object that Open gave up halfway, so each member may still be null. The file
// is closed first because avformat_free_context does not close it; after Finish, pb is null
// already.
VideoOutput::~VideoOutput() {
  if (format_ != nullptr) {
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
  avcodec_free_context(&encoder_);
  av_packet_free(&packet_);
}

bool VideoOutput::Fail(const std::string& what, int code, std::string* error) {
  std::string reason = AvErrorText(code);
  const std::string logged = LastWritingError();
  // The library's last logged line usually says more than an error code. For a full disk or an I/O
  // error the code itself is the cause, and an earlier logged line could hide it.
  if (!logged.empty() && code != AVERROR(ENOSPC) && code != AVERROR(EIO)) reason = logged;
  *error = name_ + ": " + what + " (" + reason + ")";
  return false;
}

std::unique_ptr<VideoOutput> VideoOutput::Open(const std::string& target,
                                               const std::string& temporary,
                                               const MediaInput& input, int width,
                                               const EncoderRequest& request, bool copyOthers,
                                               std::string* error, bool* badCommandLine, int height,
                                               bool keepRotation) {
  std::unique_ptr<VideoOutput> output(new VideoOutput);
  output->name_ = Printable(target);
  output->height_ = height;
  output->keepRotation_ = keepRotation;
  output->container_ = ContainerLabel(target);
  // The chain stops at the first step that fails, with that step's error set, and the destructor
  // frees what the earlier steps made.
  if (!output->OpenContainer(target, temporary, error) ||
      !output->OpenEncoder(input, width, request, error, badCommandLine) ||
      !output->AddVideoStream(input, error) || !output->AddOtherStreams(input, copyOthers, error) ||
      !output->StartFile(temporary, input, error)) {
    return nullptr;
  }
  return output;
}

bool VideoOutput::OpenContainer(const std::string& target, const std::string& temporary,
                                std::string* error) {
  // The container is chosen by the target's name, since the temporary name need not end the same
  // way.
  const AVOutputFormat* format = av_guess_format(nullptr, target.c_str(), nullptr);
  if (format == nullptr ||
      avformat_alloc_output_context2(&format_, format, nullptr, temporary.c_str()) < 0) {
    *error = name_ + ": no container is known for this name";
    return false;
  }
  packet_ = av_packet_alloc();
  return packet_ != nullptr || OutOfMemory(name_, error);
}

// A fresh encoder for the input's frames in the given time base: 0 or the
// encoder's error, or ENOMEM with no encoder at all.
int VideoOutput::TryEncoder(const AVCodec* codec, const MediaInput& input, int width,
                            const EncoderRequest& request, AVRational timeBase,
                            EncoderRefusal* refusal) {
  // OpenEncoder may call this twice. A context whose opening failed is not reused, so the second
  // try starts from a fresh one without leaking the first.
  avcodec_free_context(&encoder_);
  AVCodecContext* encoder = encoder_ = avcodec_alloc_context3(codec);
  if (encoder == nullptr) return AVERROR(ENOMEM);
  const AVCodecContext* decoder = input.decoder();
  // The av_guess functions take a stream that is not const, hence the cast.
  AVStream* source = const_cast<AVStream*>(input.videoStream());
  encoder->width = width;
  encoder->height = height_ > 0 ? height_ : decoder->height;
  encoder->pix_fmt = ChoosePixelFormat(codec, decoder->pix_fmt, HasAlpha(decoder->pix_fmt));
  encoder->sample_aspect_ratio = av_guess_sample_aspect_ratio(input.format(), source, nullptr);
  OutputColourTags(ColourTags::Of(decoder), decoder->pix_fmt, encoder->pix_fmt).ApplyTo(encoder);
  const AVRational frameRate = av_guess_frame_rate(input.format(), source, nullptr);
  if (frameRate.num > 0 && frameRate.den > 0) encoder->framerate = frameRate;
  encoder->time_base = timeBase;
  // Containers such as MP4 store the codec's headers once for the stream instead of in the
  // packets. The encoder has to know this before it is opened.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Zero lets the codec choose the number of threads.
  encoder->thread_count = 0;
  AVDictionary* options = nullptr;
  if (!SetEncoderOptions(request, encoder, &options, refusal)) {
    av_dict_free(&options);
    return AVERROR(EINVAL);
  }
  const int result = avcodec_open2(encoder, codec, &options);
  // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed after
  // success too.
  av_dict_free(&options);
  return result;
}

bool VideoOutput::OpenEncoder(const MediaInput& input, int width, const EncoderRequest& request,
                              std::string* error, bool* badCommandLine) {
  const AVOutputFormat* format = format_->oformat;
  EncoderRefusal refusal;
  const AVCodec* codec =
      ChooseVideoEncoder(format, input.videoStream()->codecpar->codec_id, request, name_, &refusal);
  if (codec != nullptr && codec->type != AVMEDIA_TYPE_VIDEO) {
    refusal.text = name_ + ": " + Printable(request.codecName) + " is not a video encoder";
    codec = nullptr;
  }
  // Only 0 is a refusal. A negative answer means that the container cannot tell, and then the
  // encoder is tried.
  if (codec != nullptr && avformat_query_codec(format, codec->id, FF_COMPLIANCE_NORMAL) == 0) {
    refusal.text = name_ + ": " + container_ + " cannot hold " + avcodec_get_name(codec->id) +
                   " video; use .mkv or another --video-codec";
    codec = nullptr;
  }
  AVStream* source = const_cast<AVStream*>(input.videoStream());
  const AVRational frameRate = av_guess_frame_rate(input.format(), source, nullptr);
  const bool knownRate = frameRate.num > 0 && frameRate.den > 0;
  int result = AVERROR(EINVAL);
  if (codec != nullptr) {
    // WriteFrame converts from this time base to the encoder's. The two differ when the second try
    // below opens the encoder with the inverse of the frame rate.
    inputTimeBase_ = source->time_base;
    result = TryEncoder(codec, input, width, request, source->time_base, &refusal);
    // Some encoders take only a time base of whole frames.
    if (result < 0 && result != AVERROR(ENOMEM) && refusal.text.empty() && knownRate)
      result = TryEncoder(codec, input, width, request, av_inv_q(frameRate), &refusal);
  }
  // The refusal comes before the null check: when the codec was turned down no encoder was made
  // either, and that would be reported as out of memory.
  if (!refusal.text.empty()) {
    *error = refusal.text;
    *badCommandLine = refusal.badCommandLine;
    return false;
  }
  if (encoder_ == nullptr) return OutOfMemory(name_, error);
  if (result < 0) {
    return Fail(std::string("the ") + codec->name + " encoder refuses these frames" +
                    (request.options.empty() ? "" : " or its options"),
                result, error);
  }
  dropsAlpha_ = HasAlpha(input.decoder()->pix_fmt) && !HasAlpha(encoder_->pix_fmt);
  // The length of a frame in encoder ticks, used for frames without a time: 25 frames a second in
  // a time base of 1/12800 give 512. It is at least 1, so that times still rise when a tick is
  // longer than a frame.
  frameStep_ = knownRate
                   ? std::max<int64_t>(1, av_rescale_q(1, av_inv_q(frameRate), encoder_->time_base))
                   : 1;
  return true;
}

bool VideoOutput::AddVideoStream(const MediaInput& input, std::string* error) {
  const AVStream* source = input.videoStream();
  AVStream* video = avformat_new_stream(format_, nullptr);
  if (video == nullptr || avcodec_parameters_from_context(video->codecpar, encoder_) < 0) {
    return OutOfMemory(name_, error);
  }
  videoStream_ = video;
  // Set after the parameters are copied from the encoder, which overwrite the tag.
  video->codecpar->codec_tag = PreferredCodecTag(format_->oformat, encoder_->codec_id);
  // This is only a wish: avformat_write_header may choose another time base, so packets are
  // rescaled to the stream's value at the time of writing.
  video->time_base = encoder_->time_base;
  video->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  video->avg_frame_rate = source->avg_frame_rate;
  video->disposition = source->disposition;
  av_dict_copy(&video->metadata, source->metadata, 0);
  // A null value removes the entry, which was copied from the source and names the encoder of the
  // old stream.
  av_dict_set(&video->metadata, "encoder", nullptr, 0);
  return CopySideData(source, video, true, keepRotation_) || OutOfMemory(name_, error);
}

bool VideoOutput::AddOtherStreams(const MediaInput& input, bool copyOthers, std::string* error) {
  const AVFormatContext* from = input.format();
  // Maps input stream numbers to output ones, with -1 for streams that are not written. With the
  // video as the second of three streams and nothing copied, it holds -1, 0, -1.
  streamMap_.assign(from->nb_streams, -1);
  inputTimeBases_.resize(from->nb_streams);
  streamMap_[input.videoIndex()] = videoStream_->index;
  for (unsigned i = 0; i < from->nb_streams; ++i) inputTimeBases_[i] = from->streams[i]->time_base;
  if (copyOthers && !AddCopiedStreams(from, input.videoIndex(), format_, name_, container_,
                                      &streamMap_, &notices_, error)) {
    return false;
  }
  av_dict_copy(&format_->metadata, from->metadata, 0);
  av_dict_set(&format_->metadata, "encoder", nullptr, 0);
  return CopyChapters(from, format_) || OutOfMemory(name_, error);
}

bool VideoOutput::StartFile(const std::string& temporary, const MediaInput& input,
                            std::string* error) {
  // The "file:" prefix and the whitelist keep a name with a colon in it from being taken for
  // another protocol.
  AVDictionary* ioOptions = nullptr;
  av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
  int result =
      avio_open2(&format_->pb, ("file:" + temporary).c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
  av_dict_free(&ioOptions);
  if (result < 0) return Fail("cannot write", result, error);
  result = avformat_write_header(format_, nullptr);
  if (result >= 0) return true;
  // The muxer's words name the codec it refuses; say which stream that is.
  *error = RefusedStreamText(input.format(), input.videoIndex(), streamMap_, LastWritingError(),
                             name_, container_);
  // An empty text means that no stream could be named, so the general message follows.
  if (!error->empty()) return false;
  return Fail("cannot start the " + container_ + " file", result, error);
}

// Gives a frame in the format and size the encoder was opened with, its pixels taken from
// framePool_. It is null when the frame or its buffer cannot be had, so callers have to test it.
Frame VideoOutput::NewFrame() const {
  Frame frame(av_frame_alloc());
  if (!frame) return frame;
  frame->format = encoder_->pix_fmt;
  frame->width = encoder_->width;
  frame->height = encoder_->height;
  ColourTags::Of(encoder_).ApplyTo(frame.get());
  frame->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  if (!framePool_->GetBuffer(frame.get())) frame.reset();
  return frame;
}

// Accepts any packet of the input. Those of streams that are not written, and the video's own,
// count as success without being written, as the video's packets come from Encode instead.
bool VideoOutput::WritePacket(const AVPacket* packet, std::string* error) {
  const int index = packet->stream_index;
  if (index < 0 || index >= static_cast<int>(streamMap_.size()) || streamMap_[index] < 0 ||
      streamMap_[index] == videoStream_->index) {
    return true;
  }
  // The clone shares the data but has its own fields, so the caller's packet keeps its stream
  // number and times.
  AVPacket* copy = av_packet_clone(packet);
  if (copy == nullptr) return OutOfMemory(name_, error);
  copy->stream_index = streamMap_[index];
  // Needs the new stream number set above, through which the output time base is found.
  av_packet_rescale_ts(copy, inputTimeBases_[index],
                       format_->streams[copy->stream_index]->time_base);
  // The byte position belonged to the input file and means nothing in the output.
  copy->pos = -1;
  // The muxer takes over the data even on failure and holds packets back to order them by time
  // across streams; what is left to free is the empty packet.
  const int result = av_interleaved_write_frame(format_, copy);
  av_packet_free(&copy);
  return result >= 0 || Fail("cannot write", result, error);
}

bool VideoOutput::WriteFrame(AVFrame* frame, std::string* error) {
  int64_t pts = frame->pts;
  if (pts != AV_NOPTS_VALUE) pts = av_rescale_q(pts, inputTimeBase_, encoder_->time_base);
  // A frame without a time follows the last one by a frame's length, or starts at 0.
  if (pts == AV_NOPTS_VALUE) pts = lastPts_ == AV_NOPTS_VALUE ? 0 : lastPts_ + frameStep_;
  // Encoders need rising times; a file that repeats one gets the next tick.
  if (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_) pts = lastPts_ + 1;
  // Remembers the time as sent, after the correction: with 512 ticks a frame, 0, 512, 512, 1024 go
  // out as 0, 512, 513, 1024.
  lastPts_ = pts;
  frame->pts = pts;
  // A type left over from decoding would ask the encoder to make the same kind of frame again.
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  // A fixed quantiser is read from each frame.
  frame->quality = encoder_->global_quality;
  return Encode(frame, error);
}

// Sends one frame and writes whatever packets are ready, which may be none or several. EAGAIN
// means that the encoder wants more frames, EOF that it is drained; a null frame, as Finish sends,
// starts the draining, and no frame may follow it.
bool VideoOutput::Encode(AVFrame* frame, std::string* error) {
  int result = avcodec_send_frame(encoder_, frame);
  if (result < 0) return Fail("the encoder failed", result, error);
  for (;;) {
    result = avcodec_receive_packet(encoder_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return Fail("the encoder failed", result, error);
    ++packetsOut_;
    packet_->stream_index = videoStream_->index;
    av_packet_rescale_ts(packet_, encoder_->time_base, videoStream_->time_base);
    result = av_interleaved_write_frame(format_, packet_);
    if (result < 0) return Fail("cannot write", result, error);
  }
}

bool VideoOutput::Finish(std::string* error) {
  if (!Encode(nullptr, error)) return false;
  int result = av_write_trailer(format_);
  if (result < 0) return Fail("cannot write", result, error);
  // Closing writes out the last buffered bytes, so a full disk may show only here. It also sets pb
  // to null, which keeps the destructor from closing it again.
  result = avio_closep(&format_->pb);
  if (result < 0) return Fail("cannot write", result, error);
  finished_ = true;
  return true;
}

namespace {

const AVCodec* PictureEncoder(const std::string& extension) {
  if (extension == ".png") return avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (extension == ".bmp") return avcodec_find_encoder(AV_CODEC_ID_BMP);
  if (extension == ".tif" || extension == ".tiff") return avcodec_find_encoder(AV_CODEC_ID_TIFF);
  // Asked for by name because FFmpeg has a second WebP encoder, for animations, under the same
  // codec ID.
  if (extension == ".webp") return avcodec_find_encoder_by_name("libwebp");
  if (extension == ".jpg" || extension == ".jpeg") return avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  return nullptr;
}

// A JPEG source keeps its chroma layout, so it is not resampled; other sources become YUVJ444P,
// which holds colour at full resolution. Formats other than JPEG go by the encoder's list and
// whether alpha is used.
AVPixelFormat PicturePixelFormat(const AVCodec* codec, const PictureSource& picture) {
  if (codec->id != AV_CODEC_ID_MJPEG) {
    return ChoosePixelFormat(codec, picture.format, picture.alphaUsed);
  }
  const bool jpegFormat = picture.format == AV_PIX_FMT_YUVJ420P ||
                          picture.format == AV_PIX_FMT_YUVJ422P ||
                          picture.format == AV_PIX_FMT_YUVJ444P;
  return jpegFormat ? picture.format : AV_PIX_FMT_YUVJ444P;
}

// Encodes the one frame into `path`, each packet written as the encoder
// gives it; the first write that fails ends the picture with the system's
// reason.
bool EncodeToFile(AVCodecContext* context, AVFrame* frame, const std::string& path,
                  const std::string& name, std::string* error) {
  Packet packet(av_packet_alloc());
  if (!packet) return OutOfMemory(name, error);
  const AVCodec* codec = context->codec;
  int result = 0;
  // Without O_CREAT the file has to exist already; its old content is cut off.
  const int file = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (file < 0) {
    *error = name + ": cannot write (" + std::strerror(errno) + ")";
    return false;
  }
  // Each packet goes to the file as the encoder gives it; the first write
  // that fails ends the picture with the system's reason.
  int writeFailure = 0;
  auto writeAll = [&](const uint8_t* data, size_t size) {
    // write may take only part of the data, so the loop goes on from where it stopped.
    for (size_t done = 0; done < size;) {
      const ssize_t wrote = write(file, data + done, size - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        // A write that takes 0 bytes sets no errno, so it is reported as a full disk.
        writeFailure = wrote < 0 ? errno : ENOSPC;
        return false;
      }
      done += static_cast<size_t>(wrote);
    }
    return true;
  };
  size_t written = 0;
  // The null after the frame drains the encoder, which may hold its packet back until then.
  for (AVFrame* send : {frame, static_cast<AVFrame*>(nullptr)}) {
    result = avcodec_send_frame(context, send);
    if (result < 0) break;
    while ((result = avcodec_receive_packet(context, packet.get())) == 0) {
      const bool wrote = writeAll(packet->data, size_t(packet->size));
      written += size_t(packet->size);
      av_packet_unref(packet.get());
      // This leaves `result` at 0, so writeFailure has to be tested first after the loop.
      if (!wrote) break;
    }
    if (writeFailure != 0) break;
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) break;
    // EAGAIN after the frame and EOF after the null are how a good round ends; without the reset,
    // EOF would be taken for a failure below.
    result = 0;
  }
  // An encoder that ends without giving a single byte has failed too, even with no error code.
  if (writeFailure == 0 && (result < 0 || written == 0)) {
    close(file);
    *error = name + ": the " + codec->name + " encoder failed (" + AvErrorText(result) + ")";
    return false;
  }
  // Some file systems report a full disk only when the data reaches it.
  if (writeFailure == 0 && fsync(file) != 0 && errno != EINVAL) writeFailure = errno;
  // The file is closed even after a failed write, and the first failure is the one reported.
  if (close(file) != 0 && writeFailure == 0) writeFailure = errno;
  if (writeFailure != 0) {
    *error = name + ": cannot write (" + std::strerror(writeFailure) + ")";
    return false;
  }
  return true;
}

}  // namespace

bool WritePicture(const std::string& path, const std::string& target, const PictureSource& picture,
                  bool* alphaDropped, std::string* error) {
  const std::string name = Printable(target);
  std::string extension = std::filesystem::path(target).extension().string();
  // In lower case, so that "Photo.PNG" finds the same encoder as "photo.png".
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const AVCodec* codec = PictureEncoder(extension);
  if (codec == nullptr) {
    *error = name + ": no encoder for " + ContainerLabel(target) + " pictures here";
    return false;
  }
  // avcodec_free_context wants the address of a pointer, so the deleter passes that of its own
  // copy.
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> encoder(
      avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
  Frame frame(av_frame_alloc());
  if (!encoder || !frame) return OutOfMemory(name, error);
  AVCodecContext* context = encoder.get();
  context->width = picture.width;
  context->height = picture.height;
  // A video encoder does not open without a time base; for a single frame at time 0 its value does
  // not matter.
  context->time_base = AVRational{1, 25};
  context->pix_fmt = PicturePixelFormat(codec, picture);
  OutputColourTags(picture.tags, picture.format, context->pix_fmt).ApplyTo(context);
  if (codec->id == AV_CODEC_ID_MJPEG) {
    // Quality scale 2 of 31: close to the best the format gives.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 2;
  }
  // A private option of the encoder, which has to be set before it is opened.
  if (extension == ".webp") av_opt_set_int(context->priv_data, "lossless", 1, 0);
  const int result = avcodec_open2(context, codec, nullptr);
  if (result < 0) {
    *error = name + ": the " + codec->name + " encoder refuses the picture (" +
             AvErrorText(result) + ")";
    return false;
  }
  frame->format = context->pix_fmt;
  frame->width = picture.width;
  frame->height = picture.height;
  ColourTags::Of(context).ApplyTo(frame.get());
  frame->pts = 0;
  // With a fixed quantiser the encoder reads the quality from the frame, so setting it on the
  // context alone is not enough.
  frame->quality = context->global_quality;
  // Format and size have to be set by now, as the buffer is laid out from them; 0 lets the library
  // choose the alignment.
  if (av_frame_get_buffer(frame.get(), 0) < 0) return OutOfMemory(name, error);
  // With the decoded frame at hand the pixels are filled from it together with the rows; otherwise
  // they are converted from the BGRA rows alone.
  const bool filled = picture.decoded != nullptr
                          ? KeptPixelWriter().Fill(picture.decoded, picture.rows, picture.stride,
                                                   picture.blended, frame.get())
                          : PixelConverter().FromBgra(picture.rows, picture.stride, frame.get());
  if (!filled) {
    *error = name + ": cannot convert the picture to " + av_get_pix_fmt_name(context->pix_fmt);
    return false;
  }
  *alphaDropped = picture.alphaUsed && !HasAlpha(context->pix_fmt);
  return EncodeToFile(context, frame.get(), path, name, error);
}

}  // namespace vasquil_cli
