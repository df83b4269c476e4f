/*
 * Turns a frame into 32-bit blue, green, red, alpha rows and back, trying the simplest route that
 * fits first: a plain copy, then a byte shuffle (towards the rows only), the 4:2:0 kernels, zimg,
 * and swscale for whatever is left or zimg fails on. ToModuleRows builds on ToBgra and then
 * separates the alpha, while FromBgra is FromBgraRows over the full height. Convert skips the rows
 * and goes from frame to frame by a copy or swscale. The helper converters are made on first use,
 * and one swscale context serves all directions, so switching direction on one converter makes
 * swscale build it anew.
 */
#include "frames/pixel_conversion.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "frames/frame_layout.h"
#include "frames/yuv420_conversion.h"
#include "frames/zimg_conversion.h"

namespace vasquil_frames {

// An unknown format has no descriptor and counts as not YUV. Asking for three components leaves
// out grey, with or without alpha, which carries neither of the other two flags.
bool IsYuv(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  return descriptor != nullptr && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB) &&
         !(descriptor->flags & AV_PIX_FMT_FLAG_PAL) && descriptor->nb_components >= 3;
}

bool IsJpegRange(AVPixelFormat format) {
  return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
         format == AV_PIX_FMT_YUVJ444P || format == AV_PIX_FMT_YUVJ440P ||
         format == AV_PIX_FMT_YUVJ411P;
}

namespace {

// swscale's most accurate conversion: full chroma both ways, so a round trip
// through the module's rows blurs no colour; accurate rounding, so it adds
// no drift; the same bits on every processor.
constexpr int kScaleFlags =
    SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP | SWS_BITEXACT;

// RGB is full range whatever its tag says, and so is a YUVJ format. Any other YUV is full only
// when tagged so; an unspecified range counts as limited.
bool IsFullRange(AVPixelFormat format, AVColorRange range) {
  if (!IsYuv(format)) return true;
  return IsJpegRange(format) || range == AVCOL_RANGE_JPEG;
}

// AVColorSpace and swscale number their matrices alike, so a real YUV matrix passes through by
// value. The three values that name none take swscale's default, BT.601.
const int* Matrix(AVColorSpace space) {
  return sws_getCoefficients(space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RESERVED ||
                                     space == AVCOL_SPC_RGB
                                 ? SWS_CS_DEFAULT
                                 : static_cast<int>(space));
}

// The frame's own matrix and range describe its side of the conversion.
SwsContext* Prepare(SwsContext* context, int width, int height, AVPixelFormat from,
                    const AVFrame* fromTags, AVPixelFormat to, const AVFrame* toTags) {
  // The old context is reused if size, formats and flags match, and freed otherwise. Callers must
  // therefore store the result even when it is null, or they would keep a freed pointer.
  context = sws_getCachedContext(context, width, height, from, width, height, to, kScaleFlags,
                                 nullptr, nullptr, nullptr);
  if (context == nullptr) return nullptr;
  // An RGB side takes the YUV side's matrix.
  const AVFrame* yuvTags = IsYuv(from) ? fromTags : toTags;
  const int fullFrom = IsFullRange(from, fromTags->color_range) ? 1 : 0;
  const int fullTo = IsFullRange(to, toTags->color_range) ? 1 : 0;
  const int* fromMatrix = Matrix(IsYuv(from) ? fromTags->colorspace : yuvTags->colorspace);
  const int* toMatrix = Matrix(IsYuv(to) ? toTags->colorspace : yuvTags->colorspace);
  // Set on every call, because a cached context is not matched on colour tags: two frames of one
  // format may differ in matrix or range. Brightness 0 and 1 << 16 (1.0 in 16.16 fixed point) for
  // contrast and saturation leave the picture unadjusted.
  sws_setColorspaceDetails(context, fromMatrix, fullFrom, toMatrix, fullTo, 0, 1 << 16, 1 << 16);
  return context;
}

// ANDs the words together, so the top byte stays 0xFF only if every pixel had it: 0xFF and 0x80
// leave 0x80. Testing once a row keeps the inner loop free of branches and still stops early.
bool AllOpaque(const uint8_t* rows, ptrdiff_t stride, int width, int height) {
  uint32_t all = 0xFF000000u;
  for (int row = 0; row < height; ++row) {
    const auto* words = reinterpret_cast<const uint32_t*>(rows + row * stride);
    for (int column = 0; column < width; ++column) all &= words[column];
    if ((all >> 24) != 0xFF) return false;
  }
  return true;
}

// Rows of `width` pixels: the top byte to `alpha`, and 0xFF in its place.
void SplitOffAlpha(uint8_t* rows, ptrdiff_t stride, int width, int height, uint8_t* alpha) {
  for (int row = 0; row < height; ++row) {
    auto* words = reinterpret_cast<uint32_t*>(rows + row * stride);
    // `alpha` has no padding between rows, unlike `rows`: at width 100, row 2 starts at byte 200.
    // It needs width x height bytes.
    uint8_t* alphaRow = alpha + static_cast<size_t>(row) * size_t(width);
    for (int column = 0; column < width; ++column) {
      // The alpha must be read before the next line overwrites it with 0xFF.
      alphaRow[column] = static_cast<uint8_t>(words[column] >> 24);
      words[column] |= 0xFF000000u;
    }
  }
}

// Rows of three-byte pixels, blue at byte kBlue, into the module's words
// with a top byte of 0xFF.
template <int kBlue, int kGreen, int kRed>
void SpreadToWords(const uint8_t* from, ptrdiff_t fromStride, uint8_t* to, ptrdiff_t toStride,
                   int width, int height) {
  for (ptrdiff_t row = 0; row < height; ++row) {
    const uint8_t* __restrict in = from + row * fromStride;
    auto* __restrict out = reinterpret_cast<uint32_t*>(to + row * toStride);
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = in + 3 * x;
      // Blue goes lowest because a little-endian word stores its low byte first. RGB24 bytes 0x10,
      // 0x20, 0x30 become 0xFF102030, which lies in memory as 30 20 10 FF.
      out[x] =
          0xFF000000u | uint32_t{pixel[kRed]} << 16 | uint32_t{pixel[kGreen]} << 8 | pixel[kBlue];
    }
  }
}

}  // namespace

bool IsDeeperThanEightBits(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  if (descriptor == nullptr || (descriptor->flags & AV_PIX_FMT_FLAG_PAL)) return false;
  // Depth is counted per component, not per pixel: 16-bit 5:6:5 RGB is not deep, while 10-bit YUV
  // is.
  for (int i = 0; i < descriptor->nb_components; ++i) {
    if (descriptor->comp[i].depth > 8) return true;
  }
  return false;
}

// Tells whether the format can carry alpha, not whether a frame uses it; ToModuleRows reads the
// pixels for that.
bool HasAlpha(AVPixelFormat format) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  return descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
}

// Defined here, like the destructor, because unique_ptr needs the complete helper classes to
// delete them and the header only declares them.
PixelConverter::PixelConverter() = default;

PixelConverter::~PixelConverter() {
  // Does nothing for a null context, as in a converter that never reached swscale.
  sws_freeContext(context_);
}

bool PixelConverter::ToBgra(const AVFrame* frame, uint8_t* rows, ptrdiff_t stride) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  if (format == AV_PIX_FMT_BGRA) {
    CopyRows(frame->data[0], frame->linesize[0], rows, stride, frame->width, frame->height);
    return true;
  }
  if (format == AV_PIX_FMT_RGB24 || format == AV_PIX_FMT_BGR24) {
    // Three bytes a pixel, as PNG and TIFF pictures and RGB video come:
    // the bytes only move, which swscale's accurate mode does slowly.
    (format == AV_PIX_FMT_RGB24 ? SpreadToWords<2, 1, 0>
                                : SpreadToWords<0, 1, 2>)(frame->data[0], frame->linesize[0], rows,
                                                          stride, frame->width, frame->height);
    return true;
  }
  if (Yuv420Conversion::Takes(frame)) {
    if (!yuv420_) yuv420_ = std::make_unique<Yuv420Conversion>();
    yuv420_->ToBgra(frame, rows, stride);
    return true;
  }
  if (ZimgConversion::Takes(format)) {
    if (!zimg_) zimg_ = std::make_unique<ZimgConversion>();
    // A failure here is not final: swscale below converts the whole frame again over anything
    // already written.
    if (zimg_->ToBgra(frame, rows, stride)) return true;
  }
  context_ = Prepare(context_, frame->width, frame->height, format, frame, AV_PIX_FMT_BGRA, frame);
  if (context_ == nullptr) return false;
  uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
  // swscale returns the number of rows it wrote, so a short count fails just as a negative error
  // does.
  return sws_scale(context_, frame->data, frame->linesize, 0, frame->height, planes, strides) ==
         frame->height;
}

bool PixelConverter::ToModuleRows(const AVFrame* frame, uint8_t* rows, ptrdiff_t stride,
                                  std::vector<uint8_t>* alpha) {
  // Cleared before anything can return, so a vector reused between frames never hands on the
  // previous frame's alpha.
  alpha->clear();
  const auto format = static_cast<AVPixelFormat>(frame->format);
  bool opaque;
  if (format == AV_PIX_FMT_BGRA) {
    // The module's own layout: the rows are copied and their alpha read in
    // the one pass.
    opaque = CopyRowsAndAlpha(frame->data[0], frame->linesize[0], rows, stride, frame->width,
                              frame->height) == 0xFF;
  } else {
    if (!ToBgra(frame, rows, stride)) return false;
    // Without alpha swscale writes 0xFF there already; an opaque frame of a
    // format with alpha has it too, and is read once to know.
    opaque = !HasAlpha(format) || AllOpaque(rows, stride, frame->width, frame->height);
  }
  // The top bytes are already 0xFF here, so the rows need no second pass and `alpha` stays empty.
  if (opaque) return true;
  alpha->resize(static_cast<size_t>(frame->width) * size_t(frame->height));
  SplitOffAlpha(rows, stride, frame->width, frame->height, alpha->data());
  return true;
}

bool PixelConverter::FromBgra(const uint8_t* rows, ptrdiff_t stride, AVFrame* frame) {
  return FromBgraRows(rows, stride, frame, 0, frame->height);
}

bool PixelConverter::FromBgraRows(const uint8_t* rows, ptrdiff_t stride, AVFrame* frame, int first,
                                  int last) {
  const auto format = static_cast<AVPixelFormat>(frame->format);
  // The lower bound for `last` is the clamped `first`, so a reversed span becomes empty: 40 to 20
  // turns into 40 to 40. A `first` of 120 in 100 rows gives 100 to 100.
  first = std::clamp(first, 0, frame->height);
  last = std::clamp(last, first, frame->height);
  if (format == AV_PIX_FMT_BGRA) {
    CopyRows(rows + first * stride, stride, frame->data[0] + ptrdiff_t{first} * frame->linesize[0],
             frame->linesize[0], frame->width, last - first);
    return true;
  }
  if (Yuv420Conversion::Takes(frame)) {
    if (!yuv420_) yuv420_ = std::make_unique<Yuv420Conversion>();
    yuv420_->WriteBlends(nullptr, rows, stride, first, last, frame);
    return true;
  }
  if (ZimgConversion::Takes(format)) {
    if (!zimg_) zimg_ = std::make_unique<ZimgConversion>();
    // An empty span succeeds with nothing written, before zimg is asked for zero rows.
    if (first == last) return true;
    if (zimg_->FromBgra(rows, stride, frame, first, last)) return true;
  }
  // swscale converts the whole frame whatever the span, so rows outside it are overwritten too.
  // The frame's tags are passed for both sides: the BGRA side counts as full range and borrows the
  // frame's matrix.
  context_ = Prepare(context_, frame->width, frame->height, AV_PIX_FMT_BGRA, frame, format, frame);
  if (context_ == nullptr) return false;
  const uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
  return sws_scale(context_, planes, strides, 0, frame->height, frame->data, frame->linesize) ==
         frame->height;
}

bool PixelConverter::Convert(const AVFrame* from, AVFrame* to) {
  const auto fromFormat = static_cast<AVPixelFormat>(from->format);
  const auto toFormat = static_cast<AVPixelFormat>(to->format);
  // Copies samples only, no tags, into buffers `to` must already have.
  if (fromFormat == toFormat) return av_frame_copy(to, from) >= 0;
  // Each side brings its own tags, so full-range YUV can become limited-range YUV in this one
  // step.
  context_ = Prepare(context_, from->width, from->height, fromFormat, from, toFormat, to);
  if (context_ == nullptr) return false;
  return sws_scale(context_, from->data, from->linesize, 0, from->height, to->data, to->linesize) ==
         from->height;
}

}  // namespace vasquil_frames
