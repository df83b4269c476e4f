#include "frames/kept_pixels.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "frames/frame_layout.h"
#include "frames/kept_masks.h"
#include "frames/pixel_formats.h"

namespace vasquil_frames {
namespace {

// How one plane's samples cover the picture's pixels.
struct PlaneUnits {
  int width = 1;         // pixels across one sample
  int height = 1;        // rows down one sample
  int bytes = 0;         // bytes of one sample
  int alphaOffset = -1;  // the alpha bytes within a sample of a packed format
  int alphaBytes = 0;
  bool alphaOnly = false;
};

bool IsAlphaComponent(const AVPixFmtDescriptor* descriptor, int component) {
  return (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) && component == descriptor->nb_components - 1;
}

PlaneUnits UnitsOf(AVPixelFormat format, const AVPixFmtDescriptor* descriptor, int plane) {
  PlaneUnits units;
  bool colour = false, chroma = false;
  for (int c = 0; c < descriptor->nb_components; ++c) {
    const AVComponentDescriptor& component = descriptor->comp[c];
    if (component.plane != plane) continue;
    if (IsAlphaComponent(descriptor, c)) {
      if (component.shift == 0 && component.depth % 8 == 0) {
        units.alphaOffset = component.offset;
        units.alphaBytes = component.depth / 8;
      }
    } else {
      colour = true;
      chroma |= (c == 1 || c == 2) && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB);
    }
  }
  units.alphaOnly = !colour;
  if (chroma) {
    units.width = 1 << descriptor->log2_chroma_w;
    units.height = plane == 0 ? 1 : 1 << descriptor->log2_chroma_h;
  }
  units.bytes = av_image_get_linesize(format, units.width, plane);
  return units;
}

// Whether every pixel of the block at (x, y) is kept.
inline bool AllKept(const uint8_t* marks, ptrdiff_t stride, int x, int y, int width, int height,
                    int right, int bottom) {
  uint32_t all = 0xFF000000u;
  for (int row = y; row < std::min(y + height, bottom); ++row) {
    const auto* words = reinterpret_cast<const uint32_t*>(marks + row * stride);
    for (int column = x; column < std::min(x + width, right); ++column) all &= words[column];
  }
  return (all >> 24) != 0;
}

// One-sample-a-pixel planes of 8, 16 or 32 bits, the usual case, in a loop
// that takes the kept sample without a branch. `alphaBits` are the bits of a
// sample that are alpha, taken from `kept` for blended pixels too. The
// blended samples come from `out` itself, converted there before, or, for
// a frame in the module's own format, from `blends`, rows laid out as the
// marks are.
template <typename Sample>
void MergeFullPlane(const uint8_t* kept, int keptStride, const uint8_t* marks, ptrdiff_t stride,
                    int width, int height, uint8_t* out, int outStride, Sample alphaBits,
                    const uint8_t* blends = nullptr) {
  for (int row = 0; row < height; ++row) {
    const auto* words = reinterpret_cast<const uint32_t*>(marks + row * stride);
    const auto* from = reinterpret_cast<const Sample*>(kept + ptrdiff_t{row} * keptStride);
    auto* to = reinterpret_cast<Sample*>(out + ptrdiff_t{row} * outStride);
    const auto* blend =
        blends != nullptr ? reinterpret_cast<const Sample*>(blends + row * stride) : to;
    int column = 0;
    if constexpr (sizeof(Sample) == 1) {
      // The common case, planar luma, 16 pixels at a time.
      for (; column + 16 <= width; column += 16) {
        const __m128i mask = KeptBytes(words + column);
        const auto* at = reinterpret_cast<const __m128i*>(from + column);
        auto* into = reinterpret_cast<__m128i*>(to + column);
        _mm_storeu_si128(into,
                         Select(mask, _mm_loadu_si128(at),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(blend + column))));
      }
    } else if constexpr (sizeof(Sample) == 2) {
      for (; column + 8 <= width; column += 8) {
        const __m128i mask =
            _mm_or_si128(KeptWords(words + column), _mm_set1_epi16(static_cast<short>(alphaBits)));
        const auto* at = reinterpret_cast<const __m128i*>(from + column);
        auto* into = reinterpret_cast<__m128i*>(to + column);
        _mm_storeu_si128(into,
                         Select(mask, _mm_loadu_si128(at),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(blend + column))));
      }
    }
    for (; column < width; ++column) {
      // All ones where kept, else 0: the top byte is 0xFF or 0.
      const auto mask =
          static_cast<Sample>(static_cast<Sample>(0 - (words[column] >> 31)) | alphaBits);
      to[column] = static_cast<Sample>((from[column] & mask) | (blend[column] & ~mask));
    }
  }
}

// Packed pixels of three or six bytes and no alpha (24- and 48-bit RGB, as
// PNG and TIFF pictures come), byte by byte under the same mask, so that
// no pixel takes a branch or a call.
template <int kBytes>
void MergePackedPlane(const uint8_t* kept, int keptStride, const uint8_t* marks, ptrdiff_t stride,
                      int width, int height, uint8_t* out, int outStride) {
  for (int row = 0; row < height; ++row) {
    const auto* words = reinterpret_cast<const uint32_t*>(marks + row * stride);
    const uint8_t* from = kept + ptrdiff_t{row} * keptStride;
    uint8_t* to = out + ptrdiff_t{row} * outStride;
    for (int column = 0; column < width; ++column) {
      const auto mask = static_cast<uint8_t>(0 - (words[column] >> 31));
      for (int byte = 0; byte < kBytes; ++byte) {
        const int at = column * kBytes + byte;
        to[at] = static_cast<uint8_t>((from[at] & mask) | (to[at] & ~mask));
      }
    }
  }
}

// Chroma planes of 4:2:0 (two rows a sample) and 4:2:2 (one): a sample is
// the input's where both pixels of each of its rows were kept.
template <typename Sample, int kRows>
void MergeHalfWidthPlane(const uint8_t* kept, int keptStride, const uint8_t* marks,
                         ptrdiff_t stride, int width, int height, uint8_t* out, int outStride) {
  for (int y = 0, row = 0; y < height; y += kRows, ++row) {
    const auto* upper = reinterpret_cast<const uint32_t*>(marks + y * stride);
    const auto* lower =
        reinterpret_cast<const uint32_t*>(marks + std::min(y + kRows - 1, height - 1) * stride);
    const auto* from = reinterpret_cast<const Sample*>(kept + ptrdiff_t{row} * keptStride);
    auto* to = reinterpret_cast<Sample*>(out + ptrdiff_t{row} * outStride);
    const int whole = width / 2;
    int x = 0;
    if constexpr (sizeof(Sample) == 1) {
      // 16 samples, 32 pixels of each row, at a time.
      for (; x + 16 <= whole; x += 16) {
        const __m128i pairs =
            _mm_packs_epi16(_mm_packs_epi32(KeptPairs(upper + 2 * x, lower + 2 * x),
                                            KeptPairs(upper + 2 * x + 8, lower + 2 * x + 8)),
                            _mm_packs_epi32(KeptPairs(upper + 2 * x + 16, lower + 2 * x + 16),
                                            KeptPairs(upper + 2 * x + 24, lower + 2 * x + 24)));
        auto* into = reinterpret_cast<__m128i*>(to + x);
        _mm_storeu_si128(into,
                         Select(pairs, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)),
                                _mm_loadu_si128(into)));
      }
    } else {
      for (; x + 8 <= whole; x += 8) {
        const __m128i pairs = _mm_packs_epi32(KeptPairs(upper + 2 * x, lower + 2 * x),
                                              KeptPairs(upper + 2 * x + 8, lower + 2 * x + 8));
        auto* into = reinterpret_cast<__m128i*>(to + x);
        _mm_storeu_si128(into,
                         Select(pairs, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)),
                                _mm_loadu_si128(into)));
      }
    }
    for (; x < whole; ++x) {
      const uint32_t all = upper[2 * x] & upper[2 * x + 1] & lower[2 * x] & lower[2 * x + 1];
      const auto mask = static_cast<Sample>(0 - static_cast<Sample>(all >> 31));
      to[x] = static_cast<Sample>((from[x] & mask) | (to[x] & ~mask));
    }
    if (width % 2 != 0 && (upper[width - 1] & lower[width - 1]) >> 31) to[whole] = from[whole];
  }
}

void MergeUnits(const PlaneUnits& units, const uint8_t* kept, int keptStride, const uint8_t* marks,
                ptrdiff_t stride, int width, int height, uint8_t* out, int outStride) {
  for (int y = 0, row = 0; y < height; y += units.height, ++row) {
    const uint8_t* from = kept + ptrdiff_t{row} * keptStride;
    uint8_t* to = out + ptrdiff_t{row} * outStride;
    for (int x = 0, at = 0; x < width; x += units.width, at += units.bytes) {
      if (AllKept(marks, stride, x, y, units.width, units.height, width, height)) {
        std::memcpy(to + at, from + at, size_t(units.bytes));
      } else if (units.alphaBytes > 0) {
        std::memcpy(to + at + units.alphaOffset, from + at + units.alphaOffset,
                    size_t(units.alphaBytes));
      }
    }
  }
}

// The planes of the usual formats, by loops of their own; false for others.
bool MergeCommonPlane(const PlaneUnits& units, const uint8_t* kept, int keptStride,
                      const uint8_t* marks, ptrdiff_t stride, int width, int height, uint8_t* out,
                      int outStride) {
  const int bytes = units.bytes;
  if (units.width == 1 && units.height == 1) {
    if (units.alphaBytes == 0 && bytes == 1) {
      MergeFullPlane<uint8_t>(kept, keptStride, marks, stride, width, height, out, outStride, 0);
    } else if (units.alphaBytes == 0 && bytes == 2) {
      MergeFullPlane<uint16_t>(kept, keptStride, marks, stride, width, height, out, outStride, 0);
    } else if (bytes == 4 && (units.alphaBytes == 0 || units.alphaBytes == 1)) {
      // Blue, green, red and alpha bytes in some order, or a padding byte.
      const uint32_t alphaBits =
          units.alphaBytes == 0 ? 0 : uint32_t{0xFF} << (8 * units.alphaOffset);
      MergeFullPlane<uint32_t>(kept, keptStride, marks, stride, width, height, out, outStride,
                               alphaBits);
    } else if (units.alphaBytes == 0 && bytes == 3) {
      MergePackedPlane<3>(kept, keptStride, marks, stride, width, height, out, outStride);
    } else if (units.alphaBytes == 0 && bytes == 6) {
      MergePackedPlane<6>(kept, keptStride, marks, stride, width, height, out, outStride);
    } else {
      return false;
    }
    return true;
  }
  if (units.width != 2 || units.alphaBytes != 0 || (bytes != 1 && bytes != 2)) return false;
  if (units.height == 2) {
    (bytes == 1 ? MergeHalfWidthPlane<uint8_t, 2>
                : MergeHalfWidthPlane<uint16_t, 2>)(kept, keptStride, marks, stride, width, height,
                                                    out, outStride);
    return true;
  }
  if (units.height == 1) {
    (bytes == 1 ? MergeHalfWidthPlane<uint8_t, 1>
                : MergeHalfWidthPlane<uint16_t, 1>)(kept, keptStride, marks, stride, width, height,
                                                    out, outStride);
    return true;
  }
  return false;
}

}  // namespace

std::pair<int, int> BlendedRows(const uint8_t* marks, ptrdiff_t stride, int width, int height) {
  const auto blendedIn = [&](int row) {
    const auto* words = reinterpret_cast<const uint32_t*>(marks + row * stride);
    uint32_t all = 0xFF000000u;
    for (int column = 0; column < width; ++column) all &= words[column];
    return (all >> 24) != 0xFF;
  };
  int first = 0;
  while (first < height && !blendedIn(first)) ++first;
  int last = height;
  while (last > first && !blendedIn(last - 1)) --last;
  return {first, last};
}

namespace {

// The one plane of packed 4:2:2 (yuyv422, uyvy422, y210...): a pair of
// pixels in one word of `Word`, two luma samples and the pair's chroma. Each
// luma sample is its own pixel's, the input's where that pixel was kept;
// the chroma is the input's where both were.
template <typename Word>
void MergePackedPairs(const AVPixFmtDescriptor* descriptor, const uint8_t* kept, int keptStride,
                      const uint8_t* marks, ptrdiff_t stride, int width, int height, uint8_t* out,
                      int outStride) {
  const AVComponentDescriptor& luma = descriptor->comp[0];
  const int sampleBits = luma.depth > 8 ? 16 : 8;
  const Word sample = static_cast<Word>((Word{1} << sampleBits) - 1);
  const Word firstLuma = static_cast<Word>(sample << (8 * luma.offset));
  const Word secondLuma = static_cast<Word>(sample << (8 * (luma.offset + luma.step)));
  const auto chroma = static_cast<Word>(~(firstLuma | secondLuma));
  for (int row = 0; row < height; ++row) {
    const auto* words = reinterpret_cast<const uint32_t*>(marks + row * stride);
    const auto* from = reinterpret_cast<const Word*>(kept + ptrdiff_t{row} * keptStride);
    auto* to = reinterpret_cast<Word*>(out + ptrdiff_t{row} * outStride);
    for (int x = 0; x < (width + 1) / 2; ++x) {
      const uint32_t left = words[2 * x], right = words[std::min(2 * x + 1, width - 1)];
      const auto keptLeft = static_cast<Word>(0 - Word(left >> 31));
      const auto keptRight = static_cast<Word>(0 - Word(right >> 31));
      const auto mask = static_cast<Word>((keptLeft & firstLuma) | (keptRight & secondLuma) |
                                          (keptLeft & keptRight & chroma));
      to[x] = static_cast<Word>((from[x] & mask) | (to[x] & ~mask));
    }
  }
}

// Packed 4:2:2 of 8 or 16 bits a sample, whose pairs MergePackedPairs takes.
bool IsPacked422(const AVPixFmtDescriptor* descriptor) {
  if (descriptor->nb_components != 3 || descriptor->log2_chroma_w != 1 ||
      descriptor->log2_chroma_h != 0 ||
      (descriptor->flags & (AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_BE))) {
    return false;
  }
  const int bytes = descriptor->comp[0].depth > 8 ? 2 : 1;
  for (int c = 0; c < 3; ++c) {
    if (descriptor->comp[c].plane != 0) return false;
  }
  return descriptor->comp[0].step == 2 * bytes && descriptor->comp[1].step == 4 * bytes &&
         descriptor->comp[2].step == 4 * bytes;
}

}  // namespace

void MergeKeptPixels(const AVFrame* kept, const uint8_t* marks, ptrdiff_t marksStride,
                     AVFrame* out) {
  const auto format = static_cast<AVPixelFormat>(out->format);
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  // Bits a pixel and palettes: an encoder that takes nothing else gets the
  // module's frame converted whole.
  if (descriptor->flags & (AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL)) return;
  if (IsPacked422(descriptor)) {
    (descriptor->comp[0].depth > 8
         ? MergePackedPairs<uint64_t>
         : MergePackedPairs<uint32_t>)(descriptor, kept->data[0], kept->linesize[0], marks,
                                       marksStride, out->width, out->height, out->data[0],
                                       out->linesize[0]);
    return;
  }
  const int planes = av_pix_fmt_count_planes(format);
  for (int plane = 0; plane < planes; ++plane) {
    const PlaneUnits units = UnitsOf(format, descriptor, plane);
    const bool subsampled = plane == 1 || plane == 2;
    const int rows =
        subsampled ? AV_CEIL_RSHIFT(out->height, descriptor->log2_chroma_h) : out->height;
    if (units.alphaOnly) {
      av_image_copy_plane(out->data[plane], out->linesize[plane], kept->data[plane],
                          kept->linesize[plane], av_image_get_linesize(format, out->width, plane),
                          rows);
    } else if (!MergeCommonPlane(units, kept->data[plane], kept->linesize[plane], marks,
                                 marksStride, out->width, out->height, out->data[plane],
                                 out->linesize[plane])) {
      MergeUnits(units, kept->data[plane], kept->linesize[plane], marks, marksStride, out->width,
                 out->height, out->data[plane], out->linesize[plane]);
    }
  }
}

namespace {

std::atomic<bool> convertEveryPixel{false};

}  // namespace

void ConvertEveryPixel(bool every) {
  convertEveryPixel = every;
}

bool KeptPixelWriter::FillCounting(const AVFrame* decoded, const uint8_t* cleaned, ptrdiff_t stride,
                                   bool opaque, AVFrame* out, int64_t* blended) {
  if (!convertEveryPixel.load(std::memory_order_relaxed) && decoded->format == out->format &&
      Yuv420Conversion::Takes(out)) {
    const auto [first, last] = BlendedRows(cleaned, stride, out->width, out->height);
    *blended = yuv420_.WriteBlends(decoded, cleaned, stride, first, last, out);
    return true;
  }
  *blended = 0;
  for (int row = 0; row < out->height; ++row) {
    *blended +=
        CountBlended(reinterpret_cast<const uint32_t*>(cleaned + row * stride), size_t(out->width));
  }
  return Fill(decoded, cleaned, stride, *blended, opaque, out);
}

bool KeptPixelWriter::BlendInPlace(const uint8_t* cleaned, ptrdiff_t stride,
                                   std::pair<int, int> rows, AVFrame* frame, int64_t* blended) {
  if (convertEveryPixel.load(std::memory_order_relaxed) || !Yuv420Conversion::Takes(frame)) {
    return false;
  }
  *blended = yuv420_.WriteBlends(frame, cleaned, stride, rows.first, rows.second, frame);
  return true;
}

bool KeptPixelWriter::Fill(const AVFrame* decoded, const uint8_t* cleaned, ptrdiff_t stride,
                           int64_t blended, bool opaque, AVFrame* out) {
  if (convertEveryPixel.load(std::memory_order_relaxed)) {
    return fromModule_.FromBgra(cleaned, stride, out);
  }
  // Nothing blended: the input itself, converted (or copied) straight into
  // the encoder's frame.
  if (blended == 0) return fromInput_.Convert(decoded, out);
  if (opaque && decoded->format == AV_PIX_FMT_BGRA && out->format == AV_PIX_FMT_BGRA) {
    // The module's source was the input itself: its kept pixels are the
    // input's, alpha 0xFF included, and a blend takes back that alpha. The
    // cleaned rows alone make the frame.
    CopyRowsMadeOpaque(cleaned, stride, out->data[0], out->linesize[0], out->width, out->height);
    return true;
  }
  const AVFrame* kept = decoded;
  if (decoded->format != out->format) {
    if (!kept_ || kept_->format != out->format || kept_->width != out->width ||
        kept_->height != out->height) {
      kept_.reset(av_frame_alloc());
      if (!kept_) return false;
      kept_->format = out->format;
      kept_->width = out->width;
      kept_->height = out->height;
      if (av_frame_get_buffer(kept_.get(), 0) < 0) {
        kept_.reset();
        return false;
      }
    }
    ColourTags::Of(out).ApplyTo(kept_.get());
    if (!fromInput_.Convert(decoded, kept_.get())) return false;
    kept = kept_.get();
  }
  if (out->format == AV_PIX_FMT_BGRA) {
    // The module's own word order: each pixel is the kept one or the
    // module's with the input's alpha, in one pass over both frames.
    MergeFullPlane<uint32_t>(kept->data[0], kept->linesize[0], cleaned, stride, out->width,
                             out->height, out->data[0], out->linesize[0], 0xFF000000u, cleaned);
    return true;
  }
  // Only the rows from the first blended pixel's to the last one's are
  // converted back; the rest are the input's.
  const auto [first, last] = BlendedRows(cleaned, stride, out->width, out->height);
  if (Yuv420Conversion::Takes(out)) {
    // The blends converted and the kept samples taken in one pass.
    yuv420_.WriteBlends(kept, cleaned, stride, first, last, out);
    return true;
  }
  if (!fromModule_.FromBgraRows(cleaned, stride, out, first, last)) return false;
  MergeKeptPixels(kept, cleaned, stride, out);
  return true;
}

}  // namespace vasquil_frames
