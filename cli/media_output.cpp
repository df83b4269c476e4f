#include "media_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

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

// The encoder's pixel format: the input's where the encoder takes it, else
// the nearest it does take.
AVPixelFormat ChoosePixelFormat(const AVCodec* codec, AVPixelFormat input) {
  if (codec->pix_fmts == nullptr) return input;
  for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
    if (*format == input) return input;
  }
  return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, input, HasAlpha(input) ? 1 : 0,
                                           nullptr);
}

void SetColourTags(AVCodecContext* encoder, const AVCodecContext* decoder) {
  encoder->color_range = decoder->color_range;
  encoder->color_primaries = decoder->color_primaries;
  encoder->color_trc = decoder->color_trc;
  encoder->colorspace = decoder->colorspace;
  encoder->chroma_sample_location = decoder->chroma_sample_location;
}

}  // namespace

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
  if (!logged.empty() && code != AVERROR(ENOSPC) && code != AVERROR(EIO)) reason = logged;
  *error = name_ + ": " + what + " (" + reason + ")";
  return false;
}

std::unique_ptr<VideoOutput> VideoOutput::Open(const std::string& target,
                                               const std::string& temporary,
                                               const MediaInput& input, int width,
                                               const std::string& codecName, bool copyOthers,
                                               std::string* error, int height, bool keepRotation) {
  std::unique_ptr<VideoOutput> output(new VideoOutput);
  output->name_ = Printable(target);
  const std::string& name = output->name_;
  const std::string container = ContainerLabel(target);
  const AVOutputFormat* format = av_guess_format(nullptr, target.c_str(), nullptr);
  if (format == nullptr ||
      avformat_alloc_output_context2(&output->format_, format, nullptr, temporary.c_str()) < 0) {
    *error = name + ": no container is known for this name";
    return nullptr;
  }
  output->packet_ = av_packet_alloc();

  const AVCodec* codec = codecName.empty() ? avcodec_find_encoder(format->video_codec)
                                           : avcodec_find_encoder_by_name(codecName.c_str());
  if (codec == nullptr) {
    *error = codecName.empty()
                 ? name + ": no video encoder for " + container + " here; give --video-codec"
                 : name + ": no encoder named " + Printable(codecName) +
                       " (ffmpeg -encoders lists them)";
    return nullptr;
  }
  if (codec->type != AVMEDIA_TYPE_VIDEO) {
    *error = name + ": " + Printable(codecName) + " is not a video encoder";
    return nullptr;
  }
  if (avformat_query_codec(format, codec->id, FF_COMPLIANCE_NORMAL) == 0) {
    *error = name + ": " + container + " cannot hold " + avcodec_get_name(codec->id) +
             " video; use .mkv or another --video-codec";
    return nullptr;
  }

  const AVStream* source = input.videoStream();
  const AVCodecContext* decoder = input.decoder();
  const AVRational frameRate =
      av_guess_frame_rate(input.format(), const_cast<AVStream*>(source), nullptr);
  const bool knownRate = frameRate.num > 0 && frameRate.den > 0;
  if (output->packet_ == nullptr) {
    *error = name + ": out of memory";
    return nullptr;
  }
  // A fresh encoder for the input's frames, in the given time base; 0 or the
  // encoder's error, or ENOMEM with no encoder at all.
  const auto openEncoder = [&](AVRational timeBase) {
    avcodec_free_context(&output->encoder_);
    AVCodecContext* encoder = output->encoder_ = avcodec_alloc_context3(codec);
    if (encoder == nullptr) return AVERROR(ENOMEM);
    encoder->width = width;
    encoder->height = height > 0 ? height : decoder->height;
    encoder->pix_fmt = ChoosePixelFormat(codec, decoder->pix_fmt);
    encoder->sample_aspect_ratio =
        av_guess_sample_aspect_ratio(input.format(), const_cast<AVStream*>(source), nullptr);
    SetColourTags(encoder, decoder);
    if (knownRate) encoder->framerate = frameRate;
    encoder->time_base = timeBase;
    if (format->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    encoder->thread_count = 0;
    return avcodec_open2(encoder, codec, nullptr);
  };
  output->inputTimeBase_ = source->time_base;
  int result = openEncoder(source->time_base);
  // Some encoders take only a time base of whole frames.
  if (result < 0 && result != AVERROR(ENOMEM) && knownRate)
    result = openEncoder(av_inv_q(frameRate));
  if (output->encoder_ == nullptr) {
    *error = name + ": out of memory";
    return nullptr;
  }
  AVCodecContext* const encoder = output->encoder_;
  if (result < 0) {
    output->Fail(std::string("the ") + codec->name + " encoder refuses these frames", result,
                 error);
    return nullptr;
  }
  output->frameStep_ =
      frameRate.num > 0
          ? std::max<int64_t>(1, av_rescale_q(1, av_inv_q(frameRate), encoder->time_base))
          : 1;

  AVFormatContext* context = output->format_;
  AVStream* video = avformat_new_stream(context, nullptr);
  if (video == nullptr || avcodec_parameters_from_context(video->codecpar, encoder) < 0) {
    *error = name + ": out of memory";
    return nullptr;
  }
  output->videoStream_ = video;
  video->time_base = encoder->time_base;
  video->sample_aspect_ratio = encoder->sample_aspect_ratio;
  video->avg_frame_rate = source->avg_frame_rate;
  video->disposition = source->disposition;
  av_dict_copy(&video->metadata, source->metadata, 0);
  av_dict_set(&video->metadata, "encoder", nullptr, 0);
  if (!CopySideData(source, video, true, keepRotation)) {
    *error = name + ": out of memory";
    return nullptr;
  }

  const AVFormatContext* from = input.format();
  output->streamMap_.assign(from->nb_streams, -1);
  output->inputTimeBases_.resize(from->nb_streams);
  output->streamMap_[input.videoIndex()] = video->index;
  for (unsigned i = 0; i < from->nb_streams; ++i) {
    output->inputTimeBases_[i] = from->streams[i]->time_base;
  }
  if (copyOthers && !AddCopiedStreams(from, input.videoIndex(), context, name, container,
                                      &output->streamMap_, &output->notices_, error)) {
    return nullptr;
  }
  av_dict_copy(&context->metadata, from->metadata, 0);
  av_dict_set(&context->metadata, "encoder", nullptr, 0);
  if (!CopyChapters(from, context)) {
    *error = name + ": out of memory";
    return nullptr;
  }

  AVDictionary* ioOptions = nullptr;
  av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
  result =
      avio_open2(&context->pb, ("file:" + temporary).c_str(), AVIO_FLAG_WRITE, nullptr, &ioOptions);
  av_dict_free(&ioOptions);
  if (result < 0) {
    output->Fail("cannot write", result, error);
    return nullptr;
  }
  result = avformat_write_header(context, nullptr);
  if (result < 0) {
    // The muxer's words name the codec it refuses; say which stream that is.
    *error = RefusedStreamText(from, input.videoIndex(), output->streamMap_, LastWritingError(),
                               name, container);
    if (!error->empty()) return nullptr;
    output->Fail("cannot start the " + container + " file", result, error);
    return nullptr;
  }
  return output;
}

Frame VideoOutput::NewFrame() const {
  Frame frame(av_frame_alloc());
  if (!frame) return frame;
  frame->format = encoder_->pix_fmt;
  frame->width = encoder_->width;
  frame->height = encoder_->height;
  frame->color_range = encoder_->color_range;
  frame->color_primaries = encoder_->color_primaries;
  frame->color_trc = encoder_->color_trc;
  frame->colorspace = encoder_->colorspace;
  frame->chroma_location = encoder_->chroma_sample_location;
  frame->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  if (av_frame_get_buffer(frame.get(), 0) < 0) frame.reset();
  return frame;
}

bool VideoOutput::WritePacket(const AVPacket* packet, std::string* error) {
  const int index = packet->stream_index;
  if (index < 0 || index >= static_cast<int>(streamMap_.size()) || streamMap_[index] < 0 ||
      streamMap_[index] == videoStream_->index) {
    return true;
  }
  AVPacket* copy = av_packet_clone(packet);
  if (copy == nullptr) {
    *error = name_ + ": out of memory";
    return false;
  }
  copy->stream_index = streamMap_[index];
  av_packet_rescale_ts(copy, inputTimeBases_[index],
                       format_->streams[copy->stream_index]->time_base);
  copy->pos = -1;
  const int result = av_interleaved_write_frame(format_, copy);
  av_packet_free(&copy);
  return result >= 0 || Fail("cannot write", result, error);
}

bool VideoOutput::WriteFrame(AVFrame* frame, std::string* error) {
  int64_t pts = frame->pts;
  if (pts != AV_NOPTS_VALUE) pts = av_rescale_q(pts, inputTimeBase_, encoder_->time_base);
  if (pts == AV_NOPTS_VALUE) pts = lastPts_ == AV_NOPTS_VALUE ? 0 : lastPts_ + frameStep_;
  // Encoders need rising times; a file that repeats one gets the next tick.
  if (lastPts_ != AV_NOPTS_VALUE && pts <= lastPts_) pts = lastPts_ + 1;
  lastPts_ = pts;
  frame->pts = pts;
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  return Encode(frame, error);
}

bool VideoOutput::Encode(AVFrame* frame, std::string* error) {
  int result = avcodec_send_frame(encoder_, frame);
  if (result < 0) return Fail("the encoder failed", result, error);
  for (;;) {
    result = avcodec_receive_packet(encoder_, packet_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return Fail("the encoder failed", result, error);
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
  result = avio_closep(&format_->pb);
  if (result < 0) return Fail("cannot write", result, error);
  finished_ = true;
  return true;
}

bool WritePicture(const std::string& path, const std::string& target, const uint8_t* rows,
                  ptrdiff_t stride, int width, int height, AVPixelFormat inputFormat,
                  const AVFrame* colourTags, std::string* error) {
  const std::string name = Printable(target);
  std::string extension = std::filesystem::path(target).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const AVCodec* codec = nullptr;
  if (extension == ".png") codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (extension == ".bmp") codec = avcodec_find_encoder(AV_CODEC_ID_BMP);
  if (extension == ".tif" || extension == ".tiff") codec = avcodec_find_encoder(AV_CODEC_ID_TIFF);
  if (extension == ".webp") codec = avcodec_find_encoder_by_name("libwebp");
  const bool jpeg = extension == ".jpg" || extension == ".jpeg";
  if (jpeg) codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (codec == nullptr) {
    *error = name + ": no encoder for " + ContainerLabel(target) + " pictures here";
    return false;
  }
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> encoder(
      avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
  Frame frame(av_frame_alloc());
  Packet packet(av_packet_alloc());
  if (!encoder || !frame || !packet) {
    *error = name + ": out of memory";
    return false;
  }
  AVCodecContext* context = encoder.get();
  context->width = width;
  context->height = height;
  context->time_base = AVRational{1, 25};
  context->pix_fmt = ChoosePixelFormat(codec, inputFormat);
  context->color_primaries = colourTags->color_primaries;
  context->color_trc = colourTags->color_trc;
  context->colorspace = colourTags->colorspace;
  context->color_range = colourTags->color_range;
  if (jpeg) {
    const bool jpegFormat = inputFormat == AV_PIX_FMT_YUVJ420P ||
                            inputFormat == AV_PIX_FMT_YUVJ422P ||
                            inputFormat == AV_PIX_FMT_YUVJ444P;
    context->pix_fmt = jpegFormat ? inputFormat : AV_PIX_FMT_YUVJ444P;
    context->color_range = AVCOL_RANGE_JPEG;
    // Quality scale 2 of 31: close to the best the format gives.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 2;
  }
  if (extension == ".webp") av_opt_set_int(context->priv_data, "lossless", 1, 0);
  int result = avcodec_open2(context, codec, nullptr);
  if (result < 0) {
    *error = name + ": the " + codec->name + " encoder refuses the picture (" +
             AvErrorText(result) + ")";
    return false;
  }
  frame->format = context->pix_fmt;
  frame->width = width;
  frame->height = height;
  frame->color_range = context->color_range;
  frame->color_primaries = context->color_primaries;
  frame->color_trc = context->color_trc;
  frame->colorspace = context->colorspace;
  frame->pts = 0;
  PixelConverter converter;
  if (av_frame_get_buffer(frame.get(), 0) < 0) {
    *error = name + ": out of memory";
    return false;
  }
  if (!converter.FromBgra(rows, stride, frame.get())) {
    *error = name + ": cannot convert the picture to " + av_get_pix_fmt_name(context->pix_fmt);
    return false;
  }
  const int file = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (file < 0) {
    *error = name + ": cannot write (" + std::strerror(errno) + ")";
    return false;
  }
  // Each packet goes to the file as the encoder gives it; the first write
  // that fails ends the picture with the system's reason.
  int writeFailure = 0;
  auto writeAll = [&](const uint8_t* data, size_t size) {
    for (size_t done = 0; done < size;) {
      const ssize_t wrote = write(file, data + done, size - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        writeFailure = wrote < 0 ? errno : ENOSPC;
        return false;
      }
      done += static_cast<size_t>(wrote);
    }
    return true;
  };
  size_t written = 0;
  for (AVFrame* send : {frame.get(), static_cast<AVFrame*>(nullptr)}) {
    result = avcodec_send_frame(context, send);
    if (result < 0) break;
    while ((result = avcodec_receive_packet(context, packet.get())) == 0) {
      const bool wrote = writeAll(packet->data, size_t(packet->size));
      written += size_t(packet->size);
      av_packet_unref(packet.get());
      if (!wrote) break;
    }
    if (writeFailure != 0) break;
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) break;
    result = 0;
  }
  if (writeFailure == 0 && (result < 0 || written == 0)) {
    close(file);
    *error = name + ": the " + codec->name + " encoder failed (" + AvErrorText(result) + ")";
    return false;
  }
  // Some file systems report a full disk only when the data reaches it.
  if (writeFailure == 0 && fsync(file) != 0 && errno != EINVAL) writeFailure = errno;
  if (close(file) != 0 && writeFailure == 0) writeFailure = errno;
  if (writeFailure != 0) {
    *error = name + ": cannot write (" + std::strerror(writeFailure) + ")";
    return false;
  }
  return true;
}

}  // namespace vasquil_cli
