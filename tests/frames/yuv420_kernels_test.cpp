// Each instruction set's 4:2:0 kernels give the plain kernels' bits on
// random rows of every width up to a few vectors and beyond, odd ones too;
// a set the processor lacks is skipped and says so.
#include "frames/yuv420_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using vasquil_frames::ToRgbCoefficients;
using vasquil_frames::Yuv420Kernels;

constexpr int kPad = 2;
// BT.601 and BT.709, limited and full range, as the conversion computes
// them (blue's coefficient past 2^15 in the limited ones, below it in full).
constexpr ToRgbCoefficients kToRgb[] = {{16, 19077, 26149, 6419, 13320, 33050},
                                        {0, 16384, 22970, 5638, 11700, 29032},
                                        {16, 19077, 29372, 3494, 8731, 34610},
                                        {0, 16384, 25802, 3069, 7670, 30402}};
const int kWidths[] = {1, 2, 3, 7, 16, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 257, 1921};

template <typename T>
std::vector<T> Random(std::mt19937& random, size_t count, int low, int high) {
  std::uniform_int_distribution<int> pick(low, high);
  std::vector<T> values(count);
  for (T& value : values) value = static_cast<T>(pick(random));
  return values;
}

void ExpectSameAsPlain(const Yuv420Kernels& fast, const std::string& name) {
  const Yuv420Kernels& plain = vasquil_frames::PlainYuv420Kernels();
  std::mt19937 random(5);
  for (const int width : kWidths) {
    SCOPED_TRACE(name + " at width " + std::to_string(width));
    const int pairs = (width + 1) / 2;
    const size_t n = size_t(pairs), w = size_t(width);

    const auto interleaved = Random<uint8_t>(random, 2 * size_t(pairs), 0, 255);
    std::vector<uint8_t> a(n), b(n), c(n), d(n);
    plain.deinterleave(interleaved.data(), pairs, a.data(), b.data());
    fast.deinterleave(interleaved.data(), pairs, c.data(), d.data());
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);

    // Centred and left-sited chroma, the extremes of the samples among them.
    auto samples = Random<uint8_t>(random, size_t(pairs) + 2 * kPad, 0, 255);
    for (size_t i = 0; i < samples.size(); i += 5) samples[i] = i % 2 == 0 ? 0 : 255;
    const int16_t centred[2][4] = {{-2, 15, 55, -4}, {-4, 55, 15, -2}};
    const int16_t left[2][4] = {{0, 64, 0, 0}, {-4, 36, 36, -4}};
    const int centredOffsets[2] = {-2, -1}, leftOffsets[2] = {-1, -1};
    for (const bool leftSited : {false, true}) {
      std::vector<int16_t> plainFull(2 * size_t(pairs)), fastFull(2 * size_t(pairs));
      const int16_t(*across)[4] = leftSited ? left : centred;
      const int* offsets = leftSited ? leftOffsets : centredOffsets;
      plain.horizontalTaps(samples.data() + kPad, pairs, across, offsets, plainFull.data());
      fast.horizontalTaps(samples.data() + kPad, pairs, across, offsets, fastFull.data());
      EXPECT_EQ(plainFull, fastFull) << (leftSited ? "left-sited" : "centred");
    }

    // Chroma filtered across, at 128 times less 128's, with the filters'
    // overshoot; then any 16-bit values at all, which must wrap alike.
    for (const int reach : {20460, 32768}) {
      std::vector<std::vector<int16_t>> u, v;
      const int16_t* uRows[4];
      const int16_t* vRows[4];
      for (int i = 0; i < 4; ++i) {
        u.push_back(Random<int16_t>(random, size_t(width), -reach, reach - 1));
        v.push_back(Random<int16_t>(random, size_t(width), -reach, reach - 1));
        uRows[i] = u.back().data();
        vRows[i] = v.back().data();
      }
      const auto luma = Random<uint8_t>(random, size_t(width), 0, 255);
      const int16_t quarter[4] = {-4, 55, 15, -2}, threeQuarters[4] = {-2, 15, 55, -4};
      for (const int16_t* down : {quarter, threeQuarters}) {
        for (const ToRgbCoefficients& k : kToRgb) {
          std::vector<uint32_t> plainBgra(w);
          plain.toBgra(luma.data(), uRows, vRows, down, width, &k, plainBgra.data());
          // Rows on a cache line's start, as a picture's often are (some
          // kernels store those otherwise), and rows off it.
          for (const size_t shift : {0, 1}) {
            std::vector<uint32_t> memory(w + 32);
            const size_t line = (64 - reinterpret_cast<uintptr_t>(memory.data()) % 64) % 64 / 4;
            uint32_t* fastBgra = memory.data() + line + shift;
            fast.toBgra(luma.data(), uRows, vRows, down, width, &k, fastBgra);
            fast.finishRows();
            EXPECT_EQ(plainBgra, std::vector<uint32_t>(fastBgra, fastBgra + w))
                << "chroma within " << reach << ", blue from u " << k.blueFromU << ", down from "
                << down[0] << ", shifted by " << shift;
          }
        }
      }
    }
  }
}

TEST(Yuv420Kernels, Sse2AreThePlainOnesBitForBit) {
  const Yuv420Kernels* kernels = vasquil_frames::Sse2Yuv420Kernels();
  if (kernels == nullptr) GTEST_SKIP() << "this processor has no SSE2";
  ExpectSameAsPlain(*kernels, "SSE2");
}

TEST(Yuv420Kernels, Avx2AreThePlainOnesBitForBit) {
  const Yuv420Kernels* kernels = vasquil_frames::Avx2Yuv420Kernels();
  if (kernels == nullptr) GTEST_SKIP() << "this processor has no AVX2";
  ExpectSameAsPlain(*kernels, "AVX2");
}

TEST(Yuv420Kernels, Avx512AreThePlainOnesBitForBit) {
  const Yuv420Kernels* kernels = vasquil_frames::Avx512Yuv420Kernels();
  if (kernels == nullptr) GTEST_SKIP() << "this processor has no AVX-512BW";
  ExpectSameAsPlain(*kernels, "AVX-512BW");
}

}  // namespace
