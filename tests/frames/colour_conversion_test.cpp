// The frame layer's conversions against the plain formulas of the matrices
// and ranges, on frames of one colour each (so chroma resampling cannot
// move a value), in every layout the conversions read; packed 4:2:2 against
// planar; and the way back over a span of rows against the whole frame's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "frames/av_frame.h"
#include "frames/kept_pixels.h"
#include "frames/pixel_conversion.h"
#include "frames_under_test.h"
#include "support/synthetic_frames.h"

namespace {

using vasquil_frames::Frame;

using vasquil_test::NewFrame;

// Measures the frame converters against double-precision colour formulas and against each other.
// Samples and Fill reach components through libavutil's format descriptors, so one test body
// serves planar, semi-planar and packed layouts at several bit depths. Exact goes from RGB to the
// Y'CbCr values expected of FromBgra, and ExactRgb goes the opposite way for ToBgra; both
// comparisons allow one step of error. The last two tests use no formula: they run two conversions
// that should agree and require equal samples, first between packed and planar 4:2:2, then between
// a span of rows and the whole frame.
const AVPixFmtDescriptor* Descriptor(const AVFrame* frame) {
  return av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
}

// Every sample of component `c`, row by row.
std::vector<uint16_t> Samples(const AVFrame* frame, int c) {
  const AVPixFmtDescriptor* d = Descriptor(frame);
  const bool chroma = c > 0;
  // The shift rounds up, so an odd size keeps its last partial chroma sample: a width of 37 halved
  // gives 19, not 18.
  const int across = AV_CEIL_RSHIFT(frame->width, chroma ? d->log2_chroma_w : 0);
  const int down = AV_CEIL_RSHIFT(frame->height, chroma ? d->log2_chroma_h : 0);
  // One spare element lies past the last row while the lines are read. It is dropped before
  // returning, so callers can index the result as y * across + x and compare whole vectors.
  std::vector<uint16_t> values(size_t(across) * size_t(down) + 1);
  for (int y = 0; y < down; ++y) {
    // The final 2 is the size in bytes of an output element and must match uint16_t. Values arrive
    // as plain numbers at the component's depth whatever their place in the stored word, so 10-bit
    // samples of P010 and of planar formats compare directly.
    av_read_image_line2(values.data() + size_t(y) * size_t(across),
                        const_cast<const uint8_t**>(frame->data), frame->linesize, d, 0, y, c,
                        across, 0, 2);
  }
  values.pop_back();
  return values;
}

// Writes one value, in the same units Samples returns, to each sample of component `c`. The other
// components are left as they were, so a frame of one colour needs a call for each of the three.
void Fill(AVFrame* frame, int c, uint16_t value) {
  const AVPixFmtDescriptor* d = Descriptor(frame);
  const bool chroma = c > 0;
  const int across = AV_CEIL_RSHIFT(frame->width, chroma ? d->log2_chroma_w : 0);
  const int down = AV_CEIL_RSHIFT(frame->height, chroma ? d->log2_chroma_h : 0);
  const std::vector<uint16_t> row(size_t(across), value);
  for (int y = 0; y < down; ++y) {
    av_write_image_line2(row.data(), frame->data, frame->linesize, d, 0, y, c, across, 2);
  }
}

// A colour matrix given by its luma weights for red and blue. Green's weight is 1 - kr - kb, so
// the three sum to 1 and equal channels give a luma of the same value.
struct Matrix {
  AVColorSpace space;
  double kr, kb;
};

// Y', Cb, Cr of 8-bit R'G'B' as exact values at `depth` bits in `range`.
std::array<double, 3> Exact(const Matrix& m, bool full, int depth, const uint32_t bgra) {
  const double r = ((bgra >> 16) & 0xFF) / 255.0, g = ((bgra >> 8) & 0xFF) / 255.0,
               b = (bgra & 0xFF) / 255.0;
  const double y = m.kr * r + (1 - m.kr - m.kb) * g + m.kb * b;
  // The divisors bring chroma into -0.5 to 0.5. Pure blue has y = kb, so cb = (1 - kb) / (2 * (1 -
  // kb)) = 0.5.
  const double cb = (b - y) / (2 * (1 - m.kb)), cr = (r - y) / (2 * (1 - m.kr));
  // Limited-range levels are defined at 8 bits and scaled by `step`; `half` is neutral chroma. At
  // 10 bits step is 4, half is 512 and most is 1023.
  const double step = std::ldexp(1.0, depth - 8), half = std::ldexp(1.0, depth - 1);
  const double most = std::ldexp(1.0, depth) - 1;
  if (full) return {most * y, half + most * cb, half + most * cr};
  // White has y = 1, giving 16 + 219 = 235 at 8 bits and 4 * 235 = 940 at 10. Chroma reaches 112
  // steps either side of half, so 16 to 240 at 8 bits.
  return {step * (16 + 219 * y), half + step * 224 * cb, half + step * 224 * cr};
}

// R'G'B' of Y'CbCr at `depth` bits, as exact 8-bit values (unclipped).
std::array<double, 3> ExactRgb(const Matrix& m, bool full, int depth,
                               const std::array<int, 3>& yuv) {
  const double step = std::ldexp(1.0, depth - 8), half = std::ldexp(1.0, depth - 1);
  const double most = std::ldexp(1.0, depth) - 1;
  // The range scaling is undone first, leaving luma in 0 to 1 and chroma around 0, so the matrix
  // step below is the same for both ranges.
  const double y = full ? yuv[0] / most : (yuv[0] / step - 16) / 219;
  const double cb = full ? (yuv[1] - half) / most : (yuv[1] - half) / step / 224;
  const double cr = full ? (yuv[2] - half) / most : (yuv[2] - half) / step / 224;
  const double r = y + 2 * (1 - m.kr) * cr, b = y + 2 * (1 - m.kb) * cb;
  // Green has no chroma of its own: it is solved from the luma equation, so red and blue must be
  // computed first.
  const double g = (y - m.kr * r - m.kb * b) / (1 - m.kr - m.kb);
  return {255 * r, 255 * g, 255 * b};
}

// The first two entries carry different tags with equal weights, so the converter has to accept
// both tags and give the same colours for them.
const Matrix kMatrices[] = {{AVCOL_SPC_BT470BG, 0.299, 0.114},
                            {AVCOL_SPC_SMPTE170M, 0.299, 0.114},
                            {AVCOL_SPC_BT709, 0.2126, 0.0722}};
// The set mixes chroma shared by one, two and four columns, depths of 8, 10 and 12 bits, and
// separate, interleaved and packed chroma.
const AVPixelFormat kFormats[] = {AV_PIX_FMT_YUV420P,   AV_PIX_FMT_YUV422P,   AV_PIX_FMT_YUV444P,
                                  AV_PIX_FMT_YUV420P10, AV_PIX_FMT_YUV444P12, AV_PIX_FMT_NV12,
                                  AV_PIX_FMT_P010LE,    AV_PIX_FMT_YUYV422,   AV_PIX_FMT_UYVY422,
                                  AV_PIX_FMT_YUV410P};
// Primaries, their complements, greys and the ends of the range.
const uint32_t kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00,
                             0x000000, 0xFFFFFF, 0x808080, 0x101010, 0xEBEBEB, 0x3C7AB4};

TEST(ColourConversion, BackToYuvIsTheFormulasWithinOneStep) {
  for (AVPixelFormat format : kFormats) {
    const int depth = av_pix_fmt_desc_get(format)->comp[0].depth;
    for (const Matrix& m : kMatrices) {
      for (const bool full : {false, true}) {
        SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + av_color_space_name(m.space) +
                     (full ? " full" : " limited"));
        // One converter handles all the colours of a setting in turn, so anything it carries over
        // from one frame to the next must not alter the result.
        vasquil_frames::PixelConverter converter;
        for (const uint32_t colour : kColours) {
          // The 16 x 8 size divides evenly by the largest chroma block used here, the 4 x 4 of
          // YUV410P.
          const std::vector<uint32_t> rows(16 * 8, 0xFF000000u | colour);
          const Frame frame =
              NewFrame(format, 16, 8, m.space, full ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG);
          ASSERT_TRUE(converter.FromBgra(reinterpret_cast<const uint8_t*>(rows.data()), 16 * 4,
                                         frame.get()));
          const auto exact = Exact(m, full, depth, colour);
          const double most = std::ldexp(1.0, depth) - 1;
          for (int c = 0; c < 3; ++c) {
            // Full-range chroma can pass the top code: pure blue at 8 bits comes to 128 + 127.5 =
            // 255.5, which has to be held to 255 before comparing.
            const double expected = std::clamp(std::round(exact[size_t(c)]), 0.0, most);
            for (const uint16_t value : Samples(frame.get(), c)) {
              ASSERT_LE(std::abs(value - expected), 1.0)
                  << "colour " << std::hex << colour << std::dec << ", component " << c;
            }
          }
        }
      }
    }
  }
}

TEST(ColourConversion, IntoTheModulesRowsIsTheFormulasWithinOneStep) {
  for (AVPixelFormat format : kFormats) {
    const int depth = av_pix_fmt_desc_get(format)->comp[0].depth;
    const int most = (1 << depth) - 1, half = 1 << (depth - 1);
    for (const Matrix& m : kMatrices) {
      for (const bool full : {false, true}) {
        SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " " + av_color_space_name(m.space) +
                     (full ? " full" : " limited"));
        // The table's colours as the formulas make them, and the range's
        // ends: black and white, and chroma at its extremes.
        std::vector<std::array<int, 3>> table;
        for (const uint32_t colour : kColours) {
          const auto exact = Exact(m, full, depth, colour);
          const auto sample = [&](double value) {
            return std::clamp(int(std::lround(value)), 0, most);
          };
          table.push_back({sample(exact[0]), sample(exact[1]), sample(exact[2])});
        }
        // Limited-range ends scale with depth: at 10 bits luma runs from 64 to 940 and chroma,
        // below, from 64 to 960.
        const int low = full ? 0 : 16 << (depth - 8), high = full ? most : 235 << (depth - 8);
        const int chromaLow = full ? 0 : 16 << (depth - 8);
        const int chromaHigh = full ? most : 240 << (depth - 8);
        // Each luma level gets three Cb values with neutral Cr, then the two Cr extremes with
        // neutral Cb. That adds 15 triples to the 12 from the colours, many of them outside the
        // RGB cube.
        for (const int y : {low, high, (low + high) / 2}) {
          for (const int cb : {chromaLow, half, chromaHigh}) table.push_back({y, cb, half});
          table.push_back({y, half, chromaLow});
          table.push_back({y, half, chromaHigh});
        }
        vasquil_frames::PixelConverter converter;
        for (const auto& yuv : table) {
          const Frame frame =
              NewFrame(format, 16, 8, m.space, full ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG);
          for (int c = 0; c < 3; ++c) Fill(frame.get(), c, static_cast<uint16_t>(yuv[size_t(c)]));
          std::vector<uint32_t> rows(16 * 8);
          ASSERT_TRUE(
              converter.ToBgra(frame.get(), reinterpret_cast<uint8_t*>(rows.data()), 16 * 4));
          // Expected values come from the integers stored in the frame, not from the original
          // colour, so rounding done while building the table is not charged to the converter.
          const auto exact = ExactRgb(m, full, depth, yuv);
          for (const uint32_t word : rows) {
            // The formats carry no alpha, so the rows must come out opaque; elsewhere in these
            // tests a zero top byte marks a blended pixel.
            ASSERT_EQ(word >> 24, 0xFFu);
            for (int c = 0; c < 3; ++c) {
              // Extreme chroma leaves the 8-bit range. With BT.601 weights, white luma and the
              // highest Cb give blue near 255 * (1 + 1.772 * 0.5), about 481, which must clip to
              // 255.
              const double expected = std::clamp(std::round(exact[size_t(c)]), 0.0, 255.0);
              // Channel 0 is red at bit 16, 1 is green at bit 8 and 2 is blue at bit 0, the order
              // ExactRgb returns.
              const int value = int((word >> (16 - 8 * c)) & 0xFF);
              ASSERT_LE(std::abs(value - expected), 1.0)
                  << "Y'CbCr " << yuv[0] << " " << yuv[1] << " " << yuv[2] << ", channel " << c;
            }
          }
        }
      }
    }
  }
}

// A noisy picture in planar and in packed 4:2:2, the same samples in each.
std::pair<Frame, Frame> Planar422AndPacked(AVPixelFormat packed, int width, int height) {
  Frame planar = NewFrame(AV_PIX_FMT_YUV422P, width, height, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
  Frame other = NewFrame(packed, width, height, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
  vasquil_test::FrameRandom random(11);
  for (int c = 0; c < 3; ++c) {
    const int across = c == 0 ? width : (width + 1) / 2;
    std::vector<uint16_t> row(static_cast<size_t>(across));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < across; ++x) {
        row[size_t(x)] = static_cast<uint16_t>(60 + (x * 3 + y * 2) % 120 + random.Below(30));
      }
      // Both frames are written from the same row before the buffer is refilled, which is what
      // makes their samples identical.
      av_write_image_line2(row.data(), planar->data, planar->linesize, Descriptor(planar.get()), 0,
                           y, c, across, 2);
      av_write_image_line2(row.data(), other->data, other->linesize, Descriptor(other.get()), 0, y,
                           c, across, 2);
    }
  }
  return {std::move(planar), std::move(other)};
}

// A stand-in for the module: every pixel with a noisy red blends (its top
// byte cleared and its colour moved), the rest are kept.
void Blend(std::vector<uint32_t>& rows, int64_t* blended) {
  *blended = 0;
  for (uint32_t& word : rows) {
    if (((word >> 16) & 0xFF) % 3 == 0) {
      // The exclusive-or flips set bits in each channel, so a blended colour differs from its
      // source: 0xFF302010 has red 48, a multiple of 3, and becomes 0x003A2B1C.
      word = ((word & 0xFFFFFF) ^ 0x0A0B0C) & 0x00FFFFFF;
      ++*blended;
    }
  }
}

TEST(ColourConversion, PackedAndPlanar422ChangeTheSameLumaSamples) {
  // The odd width leaves the last chroma sample of a row covering a single luma column, an edge
  // both layouts must treat alike.
  constexpr int kWidth = 37, kHeight = 9;
  for (AVPixelFormat packed : {AV_PIX_FMT_YUYV422, AV_PIX_FMT_UYVY422, AV_PIX_FMT_YVYU422}) {
    SCOPED_TRACE(av_get_pix_fmt_name(packed));
    const auto [planar, other] = Planar422AndPacked(packed, kWidth, kHeight);
    std::vector<uint32_t> planarRows(kWidth * kHeight), packedRows(kWidth * kHeight);
    vasquil_frames::PixelConverter toRows;
    ASSERT_TRUE(
        toRows.ToBgra(planar.get(), reinterpret_cast<uint8_t*>(planarRows.data()), kWidth * 4));
    ASSERT_TRUE(
        toRows.ToBgra(other.get(), reinterpret_cast<uint8_t*>(packedRows.data()), kWidth * 4));
    // This has to hold before going on: only the planar rows are blended, and that one result is
    // handed to both writers.
    ASSERT_EQ(planarRows, packedRows) << "the module sees the same pixels";
    int64_t blended = 0;
    Blend(planarRows, &blended);
    ASSERT_GT(blended, 0);
    // Each layout has its own writer, so neither run can draw on state left by the other.
    vasquil_frames::KeptPixelWriter planarWriter, packedWriter;
    const Frame planarOut =
        NewFrame(AV_PIX_FMT_YUV422P, kWidth, kHeight, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    const Frame packedOut = NewFrame(packed, kWidth, kHeight, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
    const auto* cleaned = reinterpret_cast<const uint8_t*>(planarRows.data());
    ASSERT_TRUE(
        planarWriter.Fill(planar.get(), cleaned, kWidth * 4, blended, true, planarOut.get()));
    ASSERT_TRUE(
        packedWriter.Fill(other.get(), cleaned, kWidth * 4, blended, true, packedOut.get()));
    const auto input = Samples(planar.get(), 0);
    const auto fromPlanar = Samples(planarOut.get(), 0), fromPacked = Samples(packedOut.get(), 0);
    int changed = 0;
    for (size_t p = 0; p < input.size(); ++p) {
      // A kept pixel's luma is its own, in either layout.
      if (planarRows[p] >> 24) {
        // Only the packed output is checked against the input here; the equality after the loop
        // extends the result to the planar one.
        ASSERT_EQ(fromPacked[p], input[p]) << "pixel " << p;
      }
      changed += fromPlanar[p] != input[p];
    }
    // Guards against an empty success: two writers that merely copied their input would agree with
    // each other too.
    EXPECT_GT(changed, 0);
    EXPECT_EQ(fromPacked, fromPlanar);
    EXPECT_EQ(Samples(packedOut.get(), 1), Samples(planarOut.get(), 1));
    EXPECT_EQ(Samples(packedOut.get(), 2), Samples(planarOut.get(), 2));
  }
}

// Converted back over a span of rows, the span's samples are the whole
// frame's, for chroma of one, two and four rows.
TEST(ColourConversion, RowsConvertedBackAreTheWholeFramesRows) {
  constexpr int kWidth = 48, kHeight = 160;
  std::vector<uint32_t> rows(kWidth * kHeight);
  vasquil_test::FrameRandom random(5);
  // Noise gives neighbouring rows different colours, so a chroma row built from the wrong source
  // rows would show up.
  for (uint32_t& word : rows) word = 0xFF000000u | (random.Next() & 0xFFFFFF);
  for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P10, AV_PIX_FMT_NV12,
                               AV_PIX_FMT_YUV410P, AV_PIX_FMT_YUYV422}) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    // Spans include `first` and exclude `last`. They cover a single odd row, a stretch inside the
    // frame, and pieces touching its top and bottom, none but the last two beginning or ending at
    // a frame edge.
    for (const auto& [first, last] : {std::pair{61, 62}, {70, 101}, {0, 3}, {150, 160}}) {
      SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " rows " + std::to_string(first) +
                   " to " + std::to_string(last));
      const Frame whole = NewFrame(format, kWidth, kHeight, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
      const Frame span = NewFrame(format, kWidth, kHeight, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
      vasquil_frames::PixelConverter a, b;
      const auto* from = reinterpret_cast<const uint8_t*>(rows.data());
      ASSERT_TRUE(a.FromBgra(from, kWidth * 4, whole.get()));
      // The source pointer is that of the whole picture, not of row `first`, and the output frame
      // is full size, so both results are indexed by the same row numbers.
      ASSERT_TRUE(b.FromBgraRows(from, kWidth * 4, span.get(), first, last));
      for (int c = 0; c < 3; ++c) {
        const int sy = c == 0 ? 0 : d->log2_chroma_h;
        const size_t across = size_t(AV_CEIL_RSHIFT(kWidth, c == 0 ? 0 : d->log2_chroma_w));
        const auto expected = Samples(whole.get(), c), got = Samples(span.get(), c);
        // A chroma row is checked if the span touches it at all. Rows 70 to 100 with chroma of
        // four rows give 17 to 25, and the lone row 61 at two rows gives chroma row 30, which also
        // covers row 60. Rows outside the span are not compared.
        for (int y = first >> sy; y <= (last - 1) >> sy; ++y) {
          for (size_t x = 0; x < across; ++x) {
            ASSERT_EQ(got[size_t(y) * across + x], expected[size_t(y) * across + x])
                << "component " << c << " at " << x << ", " << y;
          }
        }
      }
    }
  }
}

}  // namespace
