// The way back to 8-bit 4:2:0: each instruction set's kernels give the
// plain kernels' bits on random rows of every width up to a few vectors and
// beyond, odd ones too, for each matrix and range, both sitings, both chroma
// layouts, merging or converting every pixel; kept and output samples may be
// the same. A frame merged in place is the frame merged into another.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frames/av_frame.h"
#include "frames/yuv420_conversion.h"
#include "frames/yuv420_from_bgra_kernels.h"
#include "frames_under_test.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace {

using vasquil_frames::FromRgbCoefficients;
using vasquil_frames::Yuv420FromBgraKernels;

// BT.709 and BT.601, limited and full, as the conversion computes them, and
// one with green's coefficient under 2^15, as no matrix of ours has.
constexpr FromRgbCoefficients kMatrices[] = {
    {11966, 40254, 4064, (16 << 16) + (1 << 15), -1649, -5547, 7196, 7196, -6536, -660},
    {13933, 46871, 4732, 1 << 15, -1877, -6315, 8192, 8192, -7441, -751},
    {16829, 33039, 6416, (16 << 16) + (1 << 15), -2428, -4768, 7196, 7196, -6026, -1170},
    {19595, 38470, 7471, 1 << 15, -2765, -5427, 8192, 8192, -6860, -1332},
    {20000, 30000, 15536, 1 << 15, -3000, -5192, 8192, 8192, -7000, -1192},
};
const int kWidths[] = {1,  2,  3,  7,   15,  16,  17,  31,  32,  33,  47,
                       63, 64, 65, 100, 127, 128, 129, 191, 257, 1921};

// Pixels of the module's rows: channels often at their ends (where the
// chroma saturates), a third of the pixels marked blended, in runs too.
std::vector<uint32_t> Pixels(std::mt19937& random, size_t count) {
  std::vector<uint32_t> words(count);
  bool blended = false;
  for (uint32_t& word : words) {
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t pick = random() % 4;
      const uint32_t value = pick == 0 ? 0 : pick == 1 ? 255 : random() % 256;
      word |= value << shift;
    }
    if (random() % 4 == 0) blended = random() % 3 == 0;
    word |= blended ? random() % 0x80 << 24 : 0xFF000000u;
  }
  return words;
}

std::vector<uint8_t> Bytes(std::mt19937& random, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

struct Written {
  std::vector<uint8_t> luma, u, v;
  int blended = 0;
  bool operator==(const Written&) const = default;
};

// Two rows (or one, at an odd frame's foot) of luma and one of chroma, into
// `out` (the kept samples in it first where `inPlace`, else beside it).
struct Rows {
  std::vector<uint32_t> upper, lower;
  std::vector<uint8_t> keptLuma, keptChroma;  // both rows'; both components'
};

Written Write(const Yuv420FromBgraKernels& kernels, const Rows& in, bool two,
              const FromRgbCoefficients& k, bool left, uint32_t keptBit, int step, bool inPlace) {
  const int width = int(in.upper.size()), pairs = (width + 1) / 2;
  Written out;
  out.luma = inPlace ? in.keptLuma : std::vector<uint8_t>(in.keptLuma.size(), 0x5A);
  std::vector<uint8_t> chroma =
      inPlace ? in.keptChroma : std::vector<uint8_t>(in.keptChroma.size(), 0xA5);
  const uint8_t* keptLuma = inPlace ? out.luma.data() : in.keptLuma.data();
  const uint8_t* keptChroma = inPlace ? chroma.data() : in.keptChroma.data();
  // Two planes one after the other, or pairs.
  const size_t second = step == 1 ? size_t(pairs) : 1;
  vasquil_frames::Yuv420RowPair rows{};
  rows.upper = in.upper.data();
  rows.lower = two ? in.lower.data() : in.upper.data();
  rows.keptLuma[0] = keptLuma;
  rows.luma[0] = out.luma.data();
  if (two) {
    rows.keptLuma[1] = keptLuma + width;
    rows.luma[1] = out.luma.data() + width;
  }
  rows.keptU = keptChroma;
  rows.keptV = keptChroma + second;
  rows.u = chroma.data();
  rows.v = chroma.data() + second;
  rows.step = step;
  rows.ahead[0] = in.lower.data();
  out.blended = kernels.rowPair(rows, width, &k, left, keptBit);
  if (!two) out.luma.resize(size_t(width));
  for (int j = 0; j < pairs; ++j) {
    out.u.push_back(chroma[size_t(j) * size_t(step)]);
    out.v.push_back(chroma[size_t(j) * size_t(step) + second]);
  }
  return out;
}

void ExpectSameAsPlain(const Yuv420FromBgraKernels& fast, const std::string& name) {
  const Yuv420FromBgraKernels& plain = vasquil_frames::PlainYuv420FromBgraKernels();
  std::mt19937 random(7);
  for (const int width : kWidths) {
    const size_t w = size_t(width), pairs = (w + 1) / 2;
    const Rows in = {Pixels(random, w), Pixels(random, w), Bytes(random, 2 * w),
                     Bytes(random, 2 * pairs)};
    for (size_t m = 0; m < std::size(kMatrices); ++m) {
      for (const bool left : {false, true}) {
        for (const uint32_t keptBit : {0x80000000u, 0u}) {
          for (const int step : {1, 2}) {
            for (const bool two : {true, false}) {
              SCOPED_TRACE(name + " at width " + std::to_string(width) + ", matrix " +
                           std::to_string(m) + (left ? ", left" : ", centred") +
                           (keptBit ? ", merged" : ", every pixel") +
                           (step == 2 ? ", pairs" : ", planes") + (two ? "" : ", one row"));
              const Written reference =
                  Write(plain, in, two, kMatrices[m], left, keptBit, step, false);
              for (const bool inPlace : {false, true}) {
                EXPECT_EQ(Write(fast, in, two, kMatrices[m], left, keptBit, step, inPlace),
                          reference)
                    << (inPlace ? "in place" : "apart");
              }
              EXPECT_EQ(Write(plain, in, two, kMatrices[m], left, keptBit, step, true), reference)
                  << "plain in place";
            }
          }
        }
      }
    }
  }
}

TEST(Yuv420FromBgra, Sse2KernelsAreThePlainOnesBitForBit) {
  const Yuv420FromBgraKernels* kernels = vasquil_frames::Sse2Yuv420FromBgraKernels();
  if (kernels == nullptr) GTEST_SKIP() << "this processor has no SSE2";
  ExpectSameAsPlain(*kernels, "SSE2");
}

TEST(Yuv420FromBgra, Avx2KernelsAreThePlainOnesBitForBit) {
  const Yuv420FromBgraKernels* kernels = vasquil_frames::Avx2Yuv420FromBgraKernels();
  if (kernels == nullptr) GTEST_SKIP() << "this processor has no AVX2";
  ExpectSameAsPlain(*kernels, "AVX2");
}

TEST(Yuv420FromBgra, Avx512KernelsAreThePlainOnesBitForBit) {
  const Yuv420FromBgraKernels* kernels = vasquil_frames::Avx512Yuv420FromBgraKernels();
  if (kernels == nullptr) GTEST_SKIP() << "this processor has no AVX-512 BW, VBMI and VNNI";
  ExpectSameAsPlain(*kernels, "AVX-512");
}

// Every byte of a frame's planes that the picture shows.
std::vector<uint8_t> Shown(const AVFrame* frame) {
  std::vector<uint8_t> bytes;
  const auto format = static_cast<AVPixelFormat>(frame->format);
  for (int plane = 0; plane < av_pix_fmt_count_planes(format); ++plane) {
    const int rows = plane == 0 ? frame->height : (frame->height + 1) / 2;
    const int across = av_image_get_linesize(format, frame->width, plane);
    for (int y = 0; y < rows; ++y) {
      const uint8_t* row = frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane];
      bytes.insert(bytes.end(), row, row + across);
    }
  }
  return bytes;
}

TEST(Yuv420FromBgra, AFrameMergedInPlaceIsTheFrameMergedIntoAnother) {
  struct Case {
    AVPixelFormat format;
    int width, height;
    AVChromaLocation siting;
    int first, last;  // the rows converted
  };
  const Case cases[] = {
      {AV_PIX_FMT_YUV420P, 67, 9, AVCHROMA_LOC_UNSPECIFIED, 0, 9},
      {AV_PIX_FMT_NV12, 67, 9, AVCHROMA_LOC_LEFT, 3, 6},
      {AV_PIX_FMT_YUVJ420P, 64, 8, AVCHROMA_LOC_LEFT, 1, 8},
      {AV_PIX_FMT_NV12, 33, 7, AVCHROMA_LOC_CENTER, 0, 7},
  };
  std::mt19937 random(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(av_get_pix_fmt_name(c.format)) + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    vasquil_frames::Frame input = vasquil_test::NewFrame(
        c.format, c.width, c.height, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, c.siting);
    vasquil_frames::Frame apart = vasquil_test::NewFrame(
        c.format, c.width, c.height, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, c.siting);
    ASSERT_TRUE(input && apart);
    for (int plane = 0; plane < 3 && input->buf[plane] != nullptr; ++plane) {
      for (size_t i = 0; i < input->buf[plane]->size; ++i) {
        input->buf[plane]->data[i] = static_cast<uint8_t>(random());
      }
    }
    const auto rows = Pixels(random, size_t(c.width) * size_t(c.height));
    const auto* cleaned = reinterpret_cast<const uint8_t*>(rows.data());
    const ptrdiff_t stride = ptrdiff_t(c.width) * 4;
    vasquil_frames::Yuv420Conversion conversion;
    const int64_t blendedApart =
        conversion.WriteBlends(input.get(), cleaned, stride, c.first, c.last, apart.get());
    const std::vector<uint8_t> before = Shown(input.get());
    const int64_t blendedInPlace =
        conversion.WriteBlends(input.get(), cleaned, stride, c.first, c.last, input.get());
    EXPECT_EQ(blendedInPlace, blendedApart);
    EXPECT_GT(blendedApart, 0);
    EXPECT_EQ(Shown(input.get()), Shown(apart.get()));
    EXPECT_NE(Shown(input.get()), before);
  }
}

}  // namespace
