/*
 * Converts whole frames between a codec's pixel format and BGRA rows with swscale, at unchanged
 * size. Both directions go through Prepare, which gets a context for the format pair and then sets
 * the colour matrix and range from the frame's own tags. A converter keeps one context between
 * calls, so frames of one size, format and direction reuse it, while alternating directions on one
 * object rebuilds it each time.
 */
#include "pixel_conversion.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace vasquil_cli {
namespace {

// Full chroma both ways, so a round trip through the module's rows blurs
// no colour; accurate rounding, so it adds no drift.
constexpr int kScaleFlags =
    SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP | SWS_BITEXACT;

bool IsYuv(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  return descriptor != nullptr && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB) &&
         descriptor->nb_components >= 3;
}

// The YUVJ formats mean full range by themselves, so their tag is not consulted. Other YUV is full
// only when tagged AVCOL_RANGE_JPEG; yuv420p with no range tag counts as limited.
bool IsFullRange(AVPixelFormat format, AVColorRange range) {
  if (!IsYuv(format)) return true;
  if (format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
      format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_YUVJ440P ||
      format == AV_PIX_FMT_YUVJ411P) {
    return true;
  }
  return range == AVCOL_RANGE_JPEG;
}

// The colour space number doubles as swscale's table index, as with BT.709, which is 1 in both;
// untagged frames take swscale's default.
const int* Matrix(AVColorSpace space) {
  return sws_getCoefficients(space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RESERVED
                                 ? SWS_CS_DEFAULT
                                 : static_cast<int>(space));
}

SwsContext* Prepare(SwsContext* context, int width, int height, AVPixelFormat from,
                    AVPixelFormat to, const AVFrame* tags) {
  // This may free the context passed in and return another, or null, so callers must store the
  // result over their old pointer.
  context = sws_getCachedContext(context, width, height, from, width, height, to, kScaleFlags,
                                 nullptr, nullptr, nullptr);
  if (context == nullptr) return nullptr;
  const AVPixelFormat yuv = IsYuv(from) ? from : to;
  const int* matrix = Matrix(tags->colorspace);
  const bool fullFrom = IsFullRange(from, tags->color_range);
  const bool fullTo = IsFullRange(to, tags->color_range);
  (void)yuv;
  // Set on every call, because a cached context is matched by size, format and flags, not by
  // colour tags, which can change between frames. The last three values leave brightness, contrast
  // and saturation unchanged.
  sws_setColorspaceDetails(context, matrix, fullFrom ? 1 : 0, matrix, fullTo ? 1 : 0, 0, 1 << 16,
                           1 << 16);
  return context;
}

}  // namespace

// One component above 8 bits is enough: yuv420p10 gives true, yuv420p false, and so does a format
// without a descriptor.
bool IsDeeperThanEightBits(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  if (descriptor == nullptr) return false;
  for (int i = 0; i < descriptor->nb_components; ++i) {
    if (descriptor->comp[i].depth > 8) return true;
  }
  return false;
}

bool HasAlpha(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  return descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
}

PixelConverter::~PixelConverter() {
  sws_freeContext(context_);
}

bool PixelConverter::ToBgra(const AVFrame* frame, uint8_t* rows, ptrdiff_t stride) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  context_ = Prepare(context_, frame->width, frame->height, format, AV_PIX_FMT_BGRA, frame);
  if (context_ == nullptr) return false;
  uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
  // swscale returns the number of rows it wrote, so an error code or a short result both come out
  // as false.
  return sws_scale(context_, frame->data, frame->linesize, 0, frame->height, planes, strides) ==
         frame->height;
}

// The frame must arrive with its size, format, buffers and colour tags already set: they choose
// the conversion, and the pixels go into its existing planes.
bool PixelConverter::FromBgra(const uint8_t* rows, ptrdiff_t stride, AVFrame* frame) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  context_ = Prepare(context_, frame->width, frame->height, AV_PIX_FMT_BGRA, format, frame);
  if (context_ == nullptr) return false;
  const uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
  return sws_scale(context_, planes, strides, 0, frame->height, frame->data, frame->linesize) ==
         frame->height;
}

}  // namespace vasquil_cli
