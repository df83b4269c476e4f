/*
 * Rewrites text subtitles from one codec to another, a packet at a time, so that a container can
 * hold them. TextFormFor picks the target codec; Open then sets up a decoder and an encoder for
 * one stream and fills in the output stream's parameters, which has to happen before the file's
 * header is written. Convert runs each packet through both contexts and a reused buffer. Styles
 * travel once, as a header handed from decoder to encoder in Open, while the packet's times bypass
 * both codecs.
 */
#include "output/subtitle_conversion.h"

#include <cstring>

#include "common/printable_text.h"

namespace vasquil_cli {
namespace {

bool IsTextSubtitle(AVCodecID codec) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
  return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_TEXT_SUB) != 0;
}

// The largest packet a line of text makes, as ffmpeg's own tool reserves.
constexpr size_t kLargestPacket = 1024 * 1024;

}  // namespace

AVCodecID TextFormFor(const AVOutputFormat* format, const AVCodecParameters* subtitles) {
  if (!IsTextSubtitle(subtitles->codec_id) ||
      avcodec_find_decoder(subtitles->codec_id) == nullptr) {
    return AV_CODEC_ID_NONE;
  }
  // The first form that passes wins, so the container's own default goes before the fixed order.
  // For a container with no default that refuses ASS and SubRip but takes mov_text, the loop skips
  // AV_CODEC_ID_NONE, turns down two forms and returns AV_CODEC_ID_MOV_TEXT.
  for (const AVCodecID form : {format->subtitle_codec, AV_CODEC_ID_ASS, AV_CODEC_ID_SUBRIP,
                               AV_CODEC_ID_MOV_TEXT, AV_CODEC_ID_WEBVTT}) {
    if (form == AV_CODEC_ID_NONE || !IsTextSubtitle(form)) continue;
    // Only a definite 1 counts: the query gives a negative error where the muxer cannot tell, and
    // that is treated as not held.
    if (avformat_query_codec(format, form, FF_COMPLIANCE_NORMAL) == 1 &&
        avcodec_find_encoder(form) != nullptr) {
      return form;
    }
  }
  return AV_CODEC_ID_NONE;
}

SubtitleConversion::~SubtitleConversion() {
  avcodec_free_context(&decoder_);
  avcodec_free_context(&encoder_);
}

Result<std::unique_ptr<SubtitleConversion>> SubtitleConversion::Open(const AVStream* from,
                                                                     AVCodecID form, AVStream* to,
                                                                     const std::string& name) {
  std::unique_ptr<SubtitleConversion> conversion(new SubtitleConversion);
  conversion->name_ = name;
  const AVCodec* decoder = avcodec_find_decoder(from->codecpar->codec_id);
  const AVCodec* encoder = avcodec_find_encoder(form);
  if (decoder == nullptr || encoder == nullptr) {
    return Failed(name + ": no " + avcodec_get_name(form) + " subtitle encoder here");
  }
  conversion->decoder_ = avcodec_alloc_context3(decoder);
  conversion->encoder_ = avcodec_alloc_context3(encoder);
  AVCodecContext* decoding = conversion->decoder_;
  AVCodecContext* encoding = conversion->encoder_;
  if (decoding == nullptr || encoding == nullptr ||
      avcodec_parameters_to_context(decoding, from->codecpar) < 0) {
    return OutOfMemory(name);
  }
  decoding->pkt_timebase = from->time_base;
  int result = avcodec_open2(decoding, decoder, nullptr);
  if (result < 0) {
    return Failed(name + ": cannot read the " + avcodec_get_name(from->codecpar->codec_id) +
                  " subtitles of stream " + std::to_string(from->index) + " (" +
                  AvErrorText(result) + ")");
  }
  // The styles the decoder read (an ASS header) go to the encoder, which
  // writes them in its own form.
  if (decoding->subtitle_header != nullptr) {
    // libavcodec frees this copy with the encoder's context, so it has to come from the av_malloc
    // family. The extra zeroed byte ends the header as a string. It is set before the encoder
    // opens, which is when encoders read it.
    encoding->subtitle_header =
        static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(decoding->subtitle_header_size) + 1));
    if (encoding->subtitle_header == nullptr) return OutOfMemory(name);
    memcpy(encoding->subtitle_header, decoding->subtitle_header,
           static_cast<size_t>(decoding->subtitle_header_size));
    encoding->subtitle_header_size = decoding->subtitle_header_size;
  }
  encoding->time_base = AVRational{1, AV_TIME_BASE};
  encoding->width = decoding->width;
  encoding->height = decoding->height;
  result = avcodec_open2(encoding, encoder, nullptr);
  if (result < 0) {
    return Failed(name + ": the " + encoder->name + " subtitle encoder refuses stream " +
                  std::to_string(from->index) + " (" + AvErrorText(result) + ")");
  }
  // Taken only after the encoder has opened, because opening can produce the extradata that the
  // container's header needs.
  if (avcodec_parameters_from_context(to->codecpar, encoding) < 0) return OutOfMemory(name);
  to->codecpar->codec_tag = 0;
  conversion->buffer_.resize(kLargestPacket);
  return conversion;
}

Result<Packet> SubtitleConversion::Convert(const AVPacket* packet) {
  AVSubtitle subtitle{};
  int got = 0;
  // The decoder takes a packet it may not change.
  Packet input(av_packet_clone(packet));
  if (!input) return OutOfMemory(name_);
  const int used = avcodec_decode_subtitle2(decoder_, &subtitle, &got, input.get());
  if (used < 0 || got == 0 || subtitle.num_rects == 0) {
    if (got != 0) avsubtitle_free(&subtitle);
    // A line that does not decode is left out, as ffmpeg's tool leaves it.
    return Packet();
  }
  // The packet keeps its own times; the encoder is told the line lasts
  // from its start.
  subtitle.start_display_time = 0;
  // Display times are in milliseconds: a duration of 180000 in a 1/90000 time base becomes 2000.
  // An unknown or zero duration gives 0.
  subtitle.end_display_time =
      packet->duration > 0
          ? static_cast<uint32_t>(av_rescale_q(packet->duration, decoder_->pkt_timebase, {1, 1000}))
          : 0;
  const int size = avcodec_encode_subtitle(encoder_, buffer_.data(),
                                           static_cast<int>(buffer_.size()), &subtitle);
  avsubtitle_free(&subtitle);
  if (size < 0) {
    return Failed(name_ + ": the " + encoder_->codec->name + " subtitle encoder failed (" +
                  AvErrorText(size) + ")");
  }
  Packet converted(av_packet_alloc());
  if (!converted || av_new_packet(converted.get(), size) < 0) return OutOfMemory(name_);
  memcpy(converted->data, buffer_.data(), static_cast<size_t>(size));
  // Times stay in the input's time base, as in a packet that was not converted, so
  // VideoOutput::WritePacket rescales both kinds alike. The decoding time equals the presentation
  // time where there is one, since subtitles are not reordered.
  converted->pts = packet->pts;
  converted->dts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  converted->duration = packet->duration;
  converted->stream_index = packet->stream_index;
  converted->flags = AV_PKT_FLAG_KEY;
  return converted;
}

}  // namespace vasquil_cli
