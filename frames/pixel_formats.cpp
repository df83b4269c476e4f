/*
 * Chooses the format of the written frames and the colour tags that describe them. HoldingFormat
 * widens formats too coarse for blended colours, and ChoosePixelFormat matches its result against
 * the encoder's list. OutputColourTags then compares the families of input and output and replaces
 * the tags that no longer apply. ColourTags carries the five tags between codec contexts and
 * frames.
 */
#include "frames/pixel_formats.h"

#include <algorithm>
#include <tuple>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "frames/pixel_conversion.h"

namespace vasquil_frames {
namespace {

enum class Family { kRgb, kYuv, kGrey };

// A palette counts as RGB because its entries are RGB colours, and so does an unknown format. Grey
// is what remains once YUV, RGB and palettes are ruled out.
Family FamilyOf(AVPixelFormat format) {
  if (IsYuv(format)) return Family::kYuv;
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  if (descriptor == nullptr) return Family::kRgb;
  if (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) return Family::kRgb;
  return Family::kGrey;
}

}  // namespace

AVPixelFormat HoldingFormat(AVPixelFormat input, bool alphaUsed) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(input);
  if (descriptor == nullptr) return input;
  int shallowest = 16;
  for (int i = 0; i < descriptor->nb_components; ++i) {
    shallowest = std::min<int>(shallowest, descriptor->comp[i].depth);
  }
  // The shallowest component decides: 3:3:2 RGB has 2 bits in blue and is widened, while 5:6:5 has
  // at least 5 and stays as it is.
  const bool coarse =
      (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) || shallowest < 4;
  if (!coarse) return input;
  // A palette may be described by a single component, yet it holds colours, so it must not end up
  // grey.
  if (descriptor->nb_components == 1 && !(descriptor->flags & AV_PIX_FMT_FLAG_PAL)) {
    return AV_PIX_FMT_GRAY8;
  }
  return alphaUsed ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24;
}

AVPixelFormat ChoosePixelFormat(const AVCodec* codec, AVPixelFormat input, bool alphaUsed) {
  const AVPixelFormat holding = HoldingFormat(input, alphaUsed);
  // An encoder without a list states no restriction, so the holding format is tried as it is.
  if (codec->pix_fmts == nullptr) return holding;
  for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
    if (*format == holding) return holding;
  }
  // Losing alpha weighs in the choice only where alpha is used and the holding format carries it.
  return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, holding,
                                           alphaUsed && HasAlpha(holding) ? 1 : 0, nullptr);
}

ColourTags ColourTags::Of(const AVCodecContext* context) {
  return {context->color_range, context->color_primaries, context->color_trc, context->colorspace,
          context->chroma_sample_location};
}

ColourTags ColourTags::Of(const AVFrame* frame) {
  return {frame->color_range, frame->color_primaries, frame->color_trc, frame->colorspace,
          frame->chroma_location};
}

// A codec context and a frame hold the same tags, all but one under the
// same names.
void ColourTags::ApplyTo(AVCodecContext* context) const {
  // Values are paired by position, so both lists must keep the same order.
  std::tie(context->color_range, context->color_primaries, context->color_trc, context->colorspace,
           context->chroma_sample_location) =
      std::tie(range, primaries, transfer, matrix, location);
}

void ColourTags::ApplyTo(AVFrame* frame) const {
  std::tie(frame->color_range, frame->color_primaries, frame->color_trc, frame->colorspace,
           frame->chroma_location) = std::tie(range, primaries, transfer, matrix, location);
}

ColourTags OutputColourTags(const ColourTags& tags, AVPixelFormat input, AVPixelFormat output) {
  ColourTags written = tags;
  const Family from = FamilyOf(input), to = FamilyOf(output);
  if (to == Family::kRgb) {
    written.matrix = AVCOL_SPC_RGB;
    // A YUV or grey range describes samples that are gone after conversion, so only RGB input
    // hands its range on.
    written.range = from == Family::kRgb ? tags.range : AVCOL_RANGE_UNSPECIFIED;
    written.location = AVCHROMA_LOC_UNSPECIFIED;
  } else if (to == Family::kYuv && from != Family::kYuv) {
    // The pixel conversion uses the matrix these tags name.
    written.matrix = IsJpegRange(output) ? AVCOL_SPC_BT470BG : AVCOL_SPC_BT709;
    written.range = AVCOL_RANGE_MPEG;
    written.location = AVCHROMA_LOC_UNSPECIFIED;
  } else if (to == Family::kGrey && from != Family::kGrey) {
    written.matrix = AVCOL_SPC_UNSPECIFIED;
    written.range = AVCOL_RANGE_UNSPECIFIED;
  }
  // Must come last to override the branches above: RGB into YUVJ420P is first given the limited
  // range, then corrected to full here.
  if (IsJpegRange(output)) written.range = AVCOL_RANGE_JPEG;
  return written;
}

}  // namespace vasquil_frames
