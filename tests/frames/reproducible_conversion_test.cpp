// The conversions give the same bits on every machine of one kind of
// processor: a fixed noisy frame in 8- and 10-bit 4:2:0 converted into the
// module's rows and back hashes to the same value here as wherever the
// conversions were checked. A change of kernels (zimg left to pick AVX-512 ones, say, or a
// filter changed) shows as a changed hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "frames/av_frame.h"
#include "frames/pixel_conversion.h"
#include "frames_under_test.h"

namespace {

using vasquil_frames::Frame;

constexpr int kWidth = 640, kHeight = 64;

uint64_t Fnv(uint64_t hash, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 1099511628211u;
  return hash;
}

bool HasAvx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

struct Case {
  AVPixelFormat format;
  int sampleBytes;
  uint64_t avx2;  // the hash where the processor has AVX2
  uint64_t sse2;  // and where it has only SSE2
};

Frame NewFrame(AVPixelFormat format) {
  return vasquil_test::NewFrame(format, kWidth, kHeight, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG);
}

// Every sample of a plane, row by row: the hash of what the frame shows.
template <typename Visit>
void ForEachPlaneRow(const AVFrame* frame, int sampleBytes, Visit visit) {
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? kWidth : (kWidth + 1) / 2;
    const int height = plane == 0 ? kHeight : (kHeight + 1) / 2;
    for (int y = 0; y < height; ++y) {
      visit(frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane],
            size_t(width) * size_t(sampleBytes));
    }
  }
}

TEST(ReproducibleConversion, AFixedFrameHashesAsItDidWhereItWasChecked) {
  const Case cases[] = {
      // Our own 4:2:0 kernels, whatever the processor: the hash of the plain
      // ones', which the SSE2 and AVX2 ones match bit for bit.
      {AV_PIX_FMT_YUV420P, 1, 0xb6e5297a255f3117u, 0xb6e5297a255f3117u},
      {AV_PIX_FMT_YUV420P10LE, 2, 0x95387b3919c82d03u, 0xa1299412f9871f8au},
  };
  for (const Case& c : cases) {
    // Noise over the whole limited range, from a generator whose sequence
    // the language fixes.
    Frame yuv = NewFrame(c.format);
    ASSERT_TRUE(yuv);
    std::mt19937 random(11);
    const int low = c.sampleBytes == 1 ? 16 : 64, span = c.sampleBytes == 1 ? 220 : 877;
    ForEachPlaneRow(yuv.get(), c.sampleBytes, [&](uint8_t* row, size_t bytes) {
      for (size_t i = 0; i < bytes; i += size_t(c.sampleBytes)) {
        const unsigned value = unsigned(low) + unsigned(random() % unsigned(span));
        row[i] = uint8_t(value);
        if (c.sampleBytes == 2) row[i + 1] = uint8_t(value >> 8);
      }
    });
    std::vector<uint8_t> rows(size_t(kWidth) * kHeight * 4);
    vasquil_frames::PixelConverter into;
    ASSERT_TRUE(into.ToBgra(yuv.get(), rows.data(), kWidth * 4));
    uint64_t hash = Fnv(14695981039346656037u, rows.data(), rows.size());
    Frame back = NewFrame(c.format);
    ASSERT_TRUE(back);
    vasquil_frames::PixelConverter out;
    ASSERT_TRUE(out.FromBgra(rows.data(), kWidth * 4, back.get()));
    ForEachPlaneRow(back.get(), c.sampleBytes,
                    [&](const uint8_t* row, size_t bytes) { hash = Fnv(hash, row, bytes); });
    EXPECT_EQ(hash, HasAvx2() ? c.avx2 : c.sse2)
        << av_get_pix_fmt_name(c.format) << (HasAvx2() ? " (AVX2)" : " (SSE2)") << std::hex
        << " hash 0x" << hash;
  }
}

}  // namespace
