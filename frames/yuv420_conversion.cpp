#include "frames/yuv420_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frames/pixel_conversion.h"
#include "frames/yuv420_from_bgra_kernels.h"
#include "frames/yuv420_kernels.h"

namespace vasquil_frames {
namespace {

// Chroma samples of padding each side of a filtered row, for the taps that
// reach past the picture's edge (the edge sample repeated).
constexpr int kPad = 2;

struct Matrix {
  double kr, kb;
};

Matrix MatrixOf(AVColorSpace space) {
  // BT.601 for all but BT.709, as the other conversions take untagged frames.
  return space == AVCOL_SPC_BT709 ? Matrix{0.2126, 0.0722} : Matrix{0.299, 0.114};
}

bool IsFull(const AVFrame* frame) {
  return frame->format == AV_PIX_FMT_YUVJ420P || frame->color_range == AVCOL_RANGE_JPEG;
}

bool LeftSited(const AVFrame* frame) {
  return frame->chroma_location == AVCHROMA_LOC_LEFT;
}

int32_t Fixed(double value, int bits) {
  return static_cast<int32_t>(std::lround(value * double(1 << bits)));
}

ToRgbCoefficients ToRgbOf(const AVFrame* frame) {
  const auto [kr, kb] = MatrixOf(frame->colorspace);
  const double kg = 1 - kr - kb;
  const bool full = IsFull(frame);
  const double luma = full ? 1 : 255.0 / 219, chroma = full ? 1 : 255.0 / 224;
  return {full ? 0 : 16,
          Fixed(luma, 14),
          Fixed(chroma * 2 * (1 - kr), 14),
          Fixed(chroma * 2 * (1 - kb) * kb / kg, 14),
          Fixed(chroma * 2 * (1 - kr) * kr / kg, 14),
          Fixed(chroma * 2 * (1 - kb), 14)};
}

FromRgbCoefficients FromRgbOf(const AVFrame* frame) {
  const auto [kr, kb] = MatrixOf(frame->colorspace);
  const bool full = IsFull(frame);
  const double luma = full ? 1 : 219.0 / 255, chroma = full ? 1 : 224.0 / 255;
  FromRgbCoefficients k{};
  // Each row of the matrix sums exactly to what a grey needs: luma to the
  // scale, chroma to nothing.
  k.lumaFromR = Fixed(luma * kr, 16);
  k.lumaFromB = Fixed(luma * kb, 16);
  k.lumaFromG = Fixed(luma, 16) - k.lumaFromR - k.lumaFromB;
  k.lumaBias = ((full ? 0 : 16) << 16) + (1 << 15);
  k.uFromB = Fixed(chroma / 2, 14);
  k.uFromR = Fixed(-chroma * kr / (2 * (1 - kb)), 14);
  k.uFromG = -k.uFromB - k.uFromR;
  k.vFromR = Fixed(chroma / 2, 14);
  k.vFromB = Fixed(-chroma * kb / (2 * (1 - kr)), 14);
  k.vFromG = -k.vFromR - k.vFromB;
  return k;
}

// Catmull-Rom at a quarter, a half and three quarters between samples, at 64.
constexpr int16_t kQuarter[4] = {-4, 55, 15, -2};
constexpr int16_t kHalf[4] = {-4, 36, 36, -4};
constexpr int16_t kThreeQuarters[4] = {-2, 15, 55, -4};
constexpr int16_t kOn[4] = {0, 64, 0, 0};

// The chroma planes of either layout: component c's sample x of row y is
// at base[c] + y * stride + x * step.
struct ChromaPlanes {
  const uint8_t* base[2];
  ptrdiff_t stride;
  int step;
};

ChromaPlanes ChromaOf(const AVFrame* frame) {
  if (frame->format == AV_PIX_FMT_NV12) {
    return {{frame->data[1], frame->data[1] + 1}, frame->linesize[1], 2};
  }
  return {{frame->data[1], frame->data[2]}, frame->linesize[1], 1};
}

void Prefetch(const ChromaPlanes& chroma, int row, int chromaWidth) {
  const ptrdiff_t at = ptrdiff_t(row) * chroma.stride;
  const int bytes = chromaWidth * chroma.step;
  for (int plane = 0; plane < (chroma.step == 1 ? 2 : 1); ++plane) {
    for (int x = 0; x < bytes; x += 64) __builtin_prefetch(chroma.base[plane] + at + x);
  }
}

void PadEdges(uint8_t* row, int count) {
  for (int i = 1; i <= kPad; ++i) {
    row[-i] = row[0];
    row[count - 1 + i] = row[count - 1];
  }
}

// Whether two frames are one: the way back merging in place.
bool SamePlanes(const AVFrame* a, const AVFrame* b) {
  return a == b || (a->data[0] == b->data[0] && a->data[1] == b->data[1]);
}

}  // namespace

bool Yuv420Conversion::Takes(const AVFrame* frame) {
  const int format = frame->format;
  if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P && format != AV_PIX_FMT_NV12) {
    return false;
  }
  switch (frame->colorspace) {
    case AVCOL_SPC_FCC:
    case AVCOL_SPC_SMPTE240M:
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return false;
    default:
      break;
  }
  const AVChromaLocation siting = frame->chroma_location;
  return frame->width > 0 && frame->height > 0 &&
         (siting == AVCHROMA_LOC_LEFT || siting == AVCHROMA_LOC_CENTER ||
          siting == AVCHROMA_LOC_UNSPECIFIED);
}

void Yuv420Conversion::ToBgra(const AVFrame* frame, uint8_t* rows, ptrdiff_t stride) {
  const Yuv420Kernels& kernels = ChosenYuv420Kernels();
  const int width = frame->width, height = frame->height;
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  const ToRgbCoefficients k = ToRgbOf(frame);
  const ChromaPlanes chroma = ChromaOf(frame);
  static constexpr int16_t kCentred[2][4] = {
      {kThreeQuarters[0], kThreeQuarters[1], kThreeQuarters[2], kThreeQuarters[3]},
      {kQuarter[0], kQuarter[1], kQuarter[2], kQuarter[3]}};
  static constexpr int16_t kLeft[2][4] = {{kOn[0], kOn[1], kOn[2], kOn[3]},
                                          {kHalf[0], kHalf[1], kHalf[2], kHalf[3]}};
  const int16_t(*across)[4] = LeftSited(frame) ? kLeft : kCentred;
  const int offsets[2] = {LeftSited(frame) ? -1 : -2, -1};

  // Each chroma row filtered across once, into a ring of four by row; each
  // luma row filters four of them down.
  const size_t sampleRow = size_t(chromaWidth) + 2 * kPad;
  const size_t fullRow = 2 * size_t(chromaWidth);
  samples_.resize(2 * sampleRow);
  full_.resize(2 * 4 * fullRow);
  uint8_t* samples[2] = {samples_.data() + kPad, samples_.data() + sampleRow + kPad};
  const auto ring = [&](int c, int slot) {
    return full_.data() + (size_t(c) * 4 + slot) * fullRow;
  };
  int ringOf[4] = {-1, -1, -1, -1};
  for (int y = 0; y < height; ++y) {
    // Luma row y lies a quarter of a chroma row from the rows either side.
    const int at = y / 2, first = y % 2 == 0 ? at - 2 : at - 1;
    const int16_t* down = y % 2 == 0 ? kThreeQuarters : kQuarter;
    const int16_t* u[4];
    const int16_t* v[4];
    for (int i = 0; i < 4; ++i) {
      const int row = std::clamp(first + i, 0, chromaHeight - 1);
      const int slot = row & 3;
      if (ringOf[slot] != row) {
        const uint8_t* source = chroma.base[0] + ptrdiff_t(row) * chroma.stride;
        if (chroma.step == 2) {
          kernels.deinterleave(source, chromaWidth, samples[0], samples[1]);
        } else {
          std::memcpy(samples[0], source, size_t(chromaWidth));
          std::memcpy(samples[1], chroma.base[1] + ptrdiff_t(row) * chroma.stride,
                      size_t(chromaWidth));
        }
        for (int c = 0; c < 2; ++c) {
          PadEdges(samples[c], chromaWidth);
          kernels.horizontalTaps(samples[c], chromaWidth, across, offsets, ring(c, slot));
        }
        ringOf[slot] = row;
        // The next chroma row is read two luma rows on, once: asked for
        // now, its first bytes are not waited for then.
        if (row + 1 < chromaHeight) Prefetch(chroma, row + 1, chromaWidth);
      }
      u[i] = ring(0, slot);
      v[i] = ring(1, slot);
    }
    kernels.toBgra(frame->data[0] + ptrdiff_t(y) * frame->linesize[0], u, v, down, width, &k,
                   reinterpret_cast<uint32_t*>(rows + ptrdiff_t(y) * stride));
  }
  kernels.finishRows();
}

int64_t Yuv420Conversion::WriteBlends(const AVFrame* kept, const uint8_t* cleaned, ptrdiff_t stride,
                                      int first, int last, AVFrame* out) {
  const Yuv420FromBgraKernels& kernels = ChosenYuv420FromBgraKernels();
  const int width = out->width, height = out->height;
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  const FromRgbCoefficients k = FromRgbOf(out);
  const bool merge = kept != nullptr;
  if (!merge) kept = out;
  const ChromaPlanes from = ChromaOf(kept), to = ChromaOf(out);
  const size_t chromaBytes = size_t(chromaWidth) * size_t(from.step);
  // Whole chroma rows: the span's, the luma rows they cover.
  const int top = std::clamp(first, 0, height) / 2;
  const int bottom = std::clamp((last + 1) / 2, top, chromaHeight);
  const auto copyLuma = [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      std::memcpy(out->data[0] + ptrdiff_t(y) * out->linesize[0],
                  kept->data[0] + ptrdiff_t(y) * kept->linesize[0], size_t(width));
    }
  };
  const auto copyChroma = [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      for (int c = 0; c < (from.step == 1 ? 2 : 1); ++c) {
        std::memcpy(const_cast<uint8_t*>(to.base[c]) + ptrdiff_t(y) * to.stride,
                    from.base[c] + ptrdiff_t(y) * from.stride,
                    from.step == 1 ? size_t(chromaWidth) : chromaBytes);
      }
    }
  };
  // Merged in place, the rows outside the span already hold the kept samples.
  if (merge && !SamePlanes(kept, out)) {
    copyLuma(0, 2 * top);
    copyLuma(std::min(2 * bottom, height), height);
    copyChroma(0, top);
    copyChroma(bottom, chromaHeight);
  }
  if (top == bottom) return 0;
  const uint32_t keptBit = merge ? 0x80000000u : 0;
  const auto row = [&](int y) {
    return reinterpret_cast<const uint32_t*>(cleaned + ptrdiff_t(y) * stride);
  };
  const bool left = LeftSited(out);
  int64_t blended = 0;
  for (int j = top; j < bottom; ++j) {
    const int y = 2 * j;
    const bool two = y + 1 < height;
    const auto lumaAt = [&](const AVFrame* frame, int at) {
      return frame->data[0] + ptrdiff_t(at) * frame->linesize[0];
    };
    Yuv420RowPair rows{};
    rows.upper = row(y);
    rows.lower = row(two ? y + 1 : y);
    rows.keptLuma[0] = lumaAt(kept, y);
    rows.luma[0] = lumaAt(out, y);
    if (two) {
      rows.keptLuma[1] = lumaAt(kept, y + 1);
      rows.luma[1] = lumaAt(out, y + 1);
    }
    // The chroma sample lies between its two rows and takes their mean (a
    // wider filter blurs the blends' colour more than it saves of aliasing).
    rows.keptU = from.base[0] + ptrdiff_t(j) * from.stride;
    rows.keptV = from.base[1] + ptrdiff_t(j) * from.stride;
    rows.u = const_cast<uint8_t*>(to.base[0]) + ptrdiff_t(j) * to.stride;
    rows.v = const_cast<uint8_t*>(to.base[1]) + ptrdiff_t(j) * to.stride;
    rows.step = from.step;
    // The engine's rows have mostly left the caches by the time they come
    // back: the next two are asked for while these are written.
    for (int i = 0; i < 2; ++i)
      rows.ahead[i] = j + 1 < bottom && y + 2 + i < height ? row(y + 2 + i) : nullptr;
    blended += kernels.rowPair(rows, width, &k, left, keptBit);
  }
  return blended;
}

}  // namespace vasquil_frames
