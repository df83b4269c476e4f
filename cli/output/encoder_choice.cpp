#include "output/encoder_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include "common/printable_text.h"

namespace vasquil_cli {
namespace {

// How an encoder's quality is set from the CRF-like scale.
enum class Scale {
  kCrf,          // crf N; lossless by qp 0
  kX265,         // crf N; lossless through x265-params
  kVpx,          // crf N with no bitrate cap; lossless 1
  kQscale,       // a fixed quantiser, 2^((N - 12) / 6): 2 at the default
  kQscaleAsked,  // its own default unless --quality gives a quantiser
  kLossless,     // always lossless
};

struct KnownEncoder {
  AVCodecID codec;
  const char* encoder;
  Scale scale;
};

// The encoders a codec family is kept with, in the order tried.
constexpr KnownEncoder kKnownEncoders[] = {
    {AV_CODEC_ID_H264, "libx264", Scale::kCrf},
    {AV_CODEC_ID_HEVC, "libx265", Scale::kX265},
    {AV_CODEC_ID_VP9, "libvpx-vp9", Scale::kVpx},
    {AV_CODEC_ID_MPEG4, "mpeg4", Scale::kQscale},
    {AV_CODEC_ID_MPEG2VIDEO, "mpeg2video", Scale::kQscale},
    {AV_CODEC_ID_MPEG1VIDEO, "mpeg1video", Scale::kQscale},
    {AV_CODEC_ID_MJPEG, "mjpeg", Scale::kQscale},
    {AV_CODEC_ID_PRORES, "prores_ks", Scale::kQscaleAsked},
    {AV_CODEC_ID_FFV1, "ffv1", Scale::kLossless},
    {AV_CODEC_ID_PNG, "png", Scale::kLossless},
    {AV_CODEC_ID_QTRLE, "qtrle", Scale::kLossless},
    {AV_CODEC_ID_UTVIDEO, "utvideo", Scale::kLossless},
    {AV_CODEC_ID_HUFFYUV, "huffyuv", Scale::kLossless},
    {AV_CODEC_ID_FFVHUFF, "ffvhuff", Scale::kLossless},
    {AV_CODEC_ID_RAWVIDEO, "rawvideo", Scale::kLossless},
    {AV_CODEC_ID_H264, "libx264rgb", Scale::kCrf},
};

const KnownEncoder* Known(const AVCodec* codec) {
  for (const KnownEncoder& known : kKnownEncoders) {
    if (std::strcmp(known.encoder, codec->name) == 0) return &known;
  }
  return nullptr;
}

const AVCodec* KnownEncoderFor(AVCodecID codec) {
  for (const KnownEncoder& known : kKnownEncoders) {
    if (known.codec != codec) continue;
    if (const AVCodec* found = avcodec_find_encoder_by_name(known.encoder)) return found;
  }
  return nullptr;
}

bool Holds(const AVOutputFormat* format, AVCodecID codec) {
  return avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 1;
}

// Whether the input's codec can be kept in the container. Raw frames are
// kept only in NUT, which holds every raw pixel layout: AVI, MOV and
// Matroska each take some layouts and refuse or mislabel others.
bool HoldsKept(const AVOutputFormat* format, AVCodecID codec) {
  if (codec == AV_CODEC_ID_RAWVIDEO) return std::strcmp(format->name, "nut") == 0;
  return Holds(format, codec);
}

bool WritesLosslessly(const AVCodec* codec) {
  const KnownEncoder* known = Known(codec);
  return known != nullptr && known->scale != Scale::kQscale && known->scale != Scale::kQscaleAsked;
}

int Quantiser(int quality) {
  const double step = std::exp2((quality - 12) / 6.0);
  return std::clamp(static_cast<int>(std::lround(step)), 1, 31);
}

bool KnownOption(const AVCodec* codec, const std::string& key) {
  // av_opt_find reads a class through a pointer to it, as an object's first field.
  for (const AVClass* options : {avcodec_get_class(), codec->priv_class}) {
    if (options != nullptr &&
        av_opt_find(&options, key.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr) {
      return true;
    }
  }
  return false;
}

// The option as ffmpeg's command line hands it to a video encoder: the
// encoder's own or a generic one, flagged for encoding video; null for one
// that serves decoding (lowres, video_size) or other media.
const AVOption* EncodingOption(const AVCodec* codec, const std::string& key) {
  constexpr int kEncodingVideo = AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM;
  for (const AVClass* options : {codec->priv_class, avcodec_get_class()}) {
    if (options == nullptr) continue;
    const AVOption* option =
        av_opt_find(&options, key.c_str(), nullptr, kEncodingVideo, AV_OPT_SEARCH_FAKE_OBJ);
    if (option != nullptr) return option;
  }
  return nullptr;
}

// The generic options whose range lets through numbers that name nothing,
// with the libavutil function that names their values.
struct NamedValues {
  const char* option;
  bool (*names)(int64_t value);
};
constexpr NamedValues kNamedValues[] = {
    {"color_primaries",
     [](int64_t v) { return av_color_primaries_name(AVColorPrimaries(v)) != nullptr; }},
    {"color_trc",
     [](int64_t v) { return av_color_transfer_name(AVColorTransferCharacteristic(v)) != nullptr; }},
    {"colorspace", [](int64_t v) { return av_color_space_name(AVColorSpace(v)) != nullptr; }},
    {"color_range", [](int64_t v) { return av_color_range_name(AVColorRange(v)) != nullptr; }},
    {"chroma_sample_location",
     [](int64_t v) { return av_chroma_location_name(AVChromaLocation(v)) != nullptr; }},
};

// An option's range as the user writes numbers; empty where it has none.
std::string RangeText(const AVOption* option) {
  switch (option->type) {
    case AV_OPT_TYPE_INT:
    case AV_OPT_TYPE_INT64:
      return " (from " + std::to_string(static_cast<int64_t>(option->min)) + " to " +
             std::to_string(static_cast<int64_t>(option->max)) + ")";
    case AV_OPT_TYPE_DOUBLE:
    case AV_OPT_TYPE_FLOAT: {
      char text[96];
      std::snprintf(text, sizeof text, " (from %g to %g)", option->min, option->max);
      return text;
    }
    default:
      return "";
  }
}

// Whether the encoder takes `value` for the option: set on a context of its
// own, as avcodec_open2 would set it, within the option's range and, for
// the colour tags, one that names a value. Empty, or the refusal.
std::string ValueRefusal(const AVCodec* codec, const AVOption* option, const std::string& key,
                         const std::string& value) {
  AVCodecContext* scratch = avcodec_alloc_context3(codec);
  if (scratch == nullptr) return "";  // the real context's own allocation will say so
  int result = av_opt_set(scratch, key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
  bool unnamed = false;
  int64_t number = 0;
  for (const NamedValues& named : kNamedValues) {
    if (result >= 0 && key == named.option &&
        (av_opt_get_int(scratch, key.c_str(), 0, &number) < 0 || !named.names(number))) {
      unnamed = true;
    }
  }
  avcodec_free_context(&scratch);
  if (result == AVERROR(ENOMEM) || (result >= 0 && !unnamed)) return "";
  return "--encoder-option: the " + std::string(codec->name) + " encoder's " + Printable(key) +
         " takes no value " + Printable(value) + (unnamed ? "" : RangeText(option));
}

}  // namespace

Result<const AVCodec*> ChooseVideoEncoder(const AVOutputFormat* format, AVCodecID inputCodec,
                                          const EncoderRequest& request, const std::string& name) {
  if (!request.codecName.empty()) {
    const AVCodec* codec = avcodec_find_encoder_by_name(request.codecName.c_str());
    if (codec == nullptr) {
      return Failed(name + ": no encoder named " + Printable(request.codecName) +
                    " (ffmpeg -encoders lists them)");
    }
    if (request.lossless && codec->type == AVMEDIA_TYPE_VIDEO && !WritesLosslessly(codec)) {
      return BadCommandLine("--lossless: the " + std::string(codec->name) +
                            " encoder cannot write losslessly; give --video-codec ffv1");
    }
    return codec;
  }
  const AVCodec* family = HoldsKept(format, inputCodec) ? KnownEncoderFor(inputCodec) : nullptr;
  if (family != nullptr && (!request.lossless || WritesLosslessly(family))) return family;
  if (request.lossless) {
    for (AVCodecID lossless : {AV_CODEC_ID_FFV1, AV_CODEC_ID_H264, AV_CODEC_ID_VP9}) {
      if (!Holds(format, lossless)) continue;
      if (const AVCodec* codec = KnownEncoderFor(lossless)) return codec;
    }
  }
  const AVCodec* usual = avcodec_find_encoder(format->video_codec);
  if (usual == nullptr) {
    return Failed(name + ": no video encoder for this container here; give --video-codec");
  }
  if (request.lossless && !WritesLosslessly(usual)) {
    return BadCommandLine(name + ": no encoder here writes this container losslessly");
  }
  return usual;
}

namespace {

// The quality the request asks for, in the known encoder's own terms; the
// x265 parameters that carry it go to `x265`. False when out of memory.
bool SetQuality(const EncoderRequest& request, const KnownEncoder* known, AVCodecContext* context,
                AVDictionary** options, std::string* x265) {
  const int quality = request.quality.value_or(kDefaultQuality);
  const std::string crf = std::to_string(quality);
  switch (known->scale) {
    case Scale::kCrf:
      return av_dict_set(options, request.lossless ? "qp" : "crf",
                         request.lossless ? "0" : crf.c_str(), 0) >= 0;
    case Scale::kX265:
      if (request.lossless) {
        *x265 += ":lossless=1";
        return true;
      }
      return av_dict_set(options, "crf", crf.c_str(), 0) >= 0;
    case Scale::kVpx:
      context->bit_rate = 0;
      return av_dict_set(options, request.lossless ? "lossless" : "crf",
                         request.lossless ? "1" : crf.c_str(), 0) >= 0;
    case Scale::kQscaleAsked:
      if (!request.quality) break;
      [[fallthrough]];
    case Scale::kQscale:
      context->flags |= AV_CODEC_FLAG_QSCALE;
      context->global_quality = FF_QP2LAMBDA * Quantiser(quality);
      break;
    case Scale::kLossless:
      break;
  }
  return true;
}

// The encoder's threads that leave its stream as it is, where it does not
// turn them on itself. VP9: the rows of each tile side by side (row-mt),
// in as many tile columns as the frame's width allows (each at least four
// 64-pixel superblocks wide), which is the count libvpx clamps its own
// default to and the one its guide advises for each frame size: 2 columns
// at 640 pixels, 4 at 1280 and 1920, 8 at 2560 and 3840. x264, x265 and
// libaom thread fully by default, and more AV1 tiles would change its
// stream. False when out of memory.
bool SetThreading(const AVCodecContext& context, AVDictionary** options) {
  if (std::strcmp(context.codec->name, "libvpx-vp9") != 0) return true;
  const int superblockColumns = (context.width + 63) / 64;
  int log2TileColumns = 0;
  while (log2TileColumns < 6 && (superblockColumns >> (log2TileColumns + 1)) >= 4) {
    ++log2TileColumns;
  }
  return av_dict_set(options, "row-mt", "1", 0) >= 0 &&
         av_dict_set_int(options, "tile-columns", log2TileColumns, 0) >= 0;
}

}  // namespace

std::optional<Failure> SetEncoderOptions(const EncoderRequest& request, AVCodecContext* context,
                                         AVDictionary** options) {
  const AVCodec* codec = context->codec;
  const KnownEncoder* known = Known(codec);
  std::string x265 = "log-level=error";
  const Failure outOfMemory = OutOfMemory();
  if (known != nullptr && !SetQuality(request, known, context, options, &x265)) {
    return outOfMemory;
  }
  if (!SetThreading(*context, options)) return outOfMemory;
  for (const auto& [key, value] : request.options) {
    if (!KnownOption(codec, key)) {
      return BadCommandLine("--encoder-option: the " + std::string(codec->name) +
                            " encoder has no option " + Printable(key));
    }
    const AVOption* option = EncodingOption(codec, key);
    if (option == nullptr) {
      return BadCommandLine("--encoder-option: " + Printable(key) +
                            " is not an encoding option of the " + codec->name + " encoder");
    }
    if (std::string refusal = ValueRefusal(codec, option, key, value); !refusal.empty()) {
      return BadCommandLine(std::move(refusal));
    }
    // The user's x265 parameters come after the tool's, so theirs win.
    if (key == "x265-params") {
      x265 += ":" + value;
    } else if (av_dict_set(options, key.c_str(), value.c_str(), 0) < 0) {
      return outOfMemory;
    }
  }
  if (known != nullptr && known->scale == Scale::kX265 &&
      av_dict_set(options, "x265-params", x265.c_str(), 0) < 0) {
    return outOfMemory;
  }
  return std::nullopt;
}

uint32_t PreferredCodecTag(const AVOutputFormat* format, const AVCodecContext& encoder) {
  if (encoder.codec_id == AV_CODEC_ID_RAWVIDEO) return encoder.codec_tag;
  const bool quickTime =
      std::strcmp(format->name, "mp4") == 0 || std::strcmp(format->name, "mov") == 0;
  return encoder.codec_id == AV_CODEC_ID_HEVC && quickTime ? MKTAG('h', 'v', 'c', '1') : 0;
}

}  // namespace vasquil_cli
