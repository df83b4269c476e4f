/*
 * Encodes one picture into one file through libavcodec. The target's name selects the format, the
 * format the encoder, and the encoder together with the input the pixel format; the frame is then
 * allocated to match the opened context, filled, and sent. The output file is first touched in
 * EncodeToFile, so a missing encoder, a refused setting or a failed conversion leaves its old
 * contents as they were. Messages carry the target's printable name, while the bytes go to a
 * separate path.
 */
#include "output/picture_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/av_packet.h"
#include "common/printable_text.h"
#include "frames/kept_pixels.h"
#include "frames/pixel_conversion.h"
#include "output/output_names.h"
#include "output/picture_formats.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace vasquil_cli {
namespace {

// An encoder named by the format wins over the default one for its codec id. Null comes back both
// for an unknown format and for an encoder this libavcodec was built without, and the caller
// reports the two alike.
const AVCodec* PictureEncoder(const PictureFormat* format) {
  if (format == nullptr) return nullptr;
  return format->encoderName != nullptr ? avcodec_find_encoder_by_name(format->encoderName)
                                        : avcodec_find_encoder(format->codec);
}

// JPEG bypasses ChoosePixelFormat: an input already in one of the three full-range JPEG layouts
// keeps it, so its chroma is not resampled, and everything else becomes 4:4:4. A YUVJ420P input
// thus stays 4:2:0, while an RGB one gets YUVJ444P.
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
  // write may take fewer bytes than asked: with 100 to write and 60 taken, the next call starts at
  // byte 60 and asks for 40. A signal only repeats the call, and a result of 0 is returned as
  // ENOSPC, since retrying it could loop forever.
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
  // There is no O_CREAT, so the file must already exist; O_TRUNC drops what it held.
  const int file = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (file < 0) return Failed(name + ": cannot write (" + std::strerror(errno) + ")");
  int result = 0;
  int writeFailure = 0;
  size_t written = 0;
  // The null frame tells the encoder that no more input comes, which makes it hand over packets it
  // was still holding back.
  for (AVFrame* send : {frame, static_cast<AVFrame*>(nullptr)}) {
    result = avcodec_send_frame(context, send);
    if (result < 0) break;
    while (writeFailure == 0 && (result = avcodec_receive_packet(context, packet.get())) == 0) {
      writeFailure = WriteAll(file, packet->data, size_t(packet->size));
      written += size_t(packet->size);
      av_packet_unref(packet.get());
    }
    if (writeFailure != 0) break;
    // EAGAIN after the picture and EOF after the flush are the normal ends of draining, so both
    // are reset to 0; another error stays in result for the message below.
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) break;
    result = 0;
  }
  // An encoder that reports success but yields no bytes also counts as failed, so an empty file is
  // not taken for a picture.
  if (writeFailure == 0 && (result < 0 || written == 0)) {
    close(file);
    return Failed(name + ": the " + context->codec->name + " encoder failed (" +
                  AvErrorText(result) + ")");
  }
  // Some file systems report a full disk only when the data reaches it.
  if (writeFailure == 0 && fsync(file) != 0 && errno != EINVAL) writeFailure = errno;
  // close can report a delayed write error as well; an earlier failure is kept because it is
  // nearer the cause.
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
  context->sample_aspect_ratio = picture.sampleAspect;
  context->pix_fmt = PicturePixelFormat(codec, picture);
  vasquil_frames::OutputColourTags(picture.tags, picture.format, context->pix_fmt).ApplyTo(context);
  if (codec->id == AV_CODEC_ID_MJPEG) {
    // Quality scale 2 of 31: close to the best the format gives.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 2;
  }
  // Private options are read when the codec opens, so this has to come before avcodec_open2.
  if (format->codec == AV_CODEC_ID_WEBP) av_opt_set_int(context->priv_data, "lossless", 1, 0);
  const int result = avcodec_open2(context, codec, nullptr);
  if (result < 0) {
    return Failed(name + ": the " + codec->name + " encoder refuses the picture (" +
                  AvErrorText(result) + ")");
  }
  return encoder;
}

}  // namespace

std::optional<Failure> WritePicture(const std::string& path, const std::string& target,
                                    const PictureSource& picture, bool* alphaDropped) {
  const std::string name = Printable(target);
  auto encoder = OpenPictureEncoder(target, picture);
  if (!encoder) return encoder.failure();
  AVCodecContext* context = encoder->get();
  vasquil_frames::Frame frame(av_frame_alloc());
  if (!frame) return OutOfMemory(name);
  // Format and size must be set before av_frame_get_buffer, which works out the planes from them.
  frame->format = context->pix_fmt;
  frame->width = picture.width;
  frame->height = picture.height;
  vasquil_frames::ColourTags::Of(context).ApplyTo(frame.get());
  frame->pts = 0;
  // With a fixed quality scale the encoder goes by the quality of the frame it is sent, so the
  // context's value is repeated here.
  frame->quality = context->global_quality;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return OutOfMemory(name);
  // With a decoded frame, kept pixels can come from its own samples; without one, everything is
  // converted from the BGRA rows.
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
