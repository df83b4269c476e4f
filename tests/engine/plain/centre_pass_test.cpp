// The centre pass: in place, in row order, keeping the source pixel or
// blending four neighbours at the level's distance.
#include <gtest/gtest.h>

#include "engine/channel_rules.h"
#include "engine/plain/plain_engine.h"
#include "support/synthetic_frames.h"

namespace vasquil {
namespace {

struct Frames {
  std::vector<Pixel> source;
  std::vector<Pixel> working;
  uint32_t width, height;

  Frames(uint32_t w, uint32_t h, uint64_t seed)
      : source(vasquil_test::RandomFrame(w, h, seed)),
        working(vasquil_test::RandomFrame(w, h, seed + 1000)),
        width(w),
        height(h) {}
  Pixel& W(uint32_t r, uint32_t k) { return working[r * width + k]; }
  Pixel S(uint32_t r, uint32_t k) const { return source[r * width + k]; }
  void Run(uint32_t e, float f) {
    plain::CentrePass(FrameBuffers{source.data(), working.data(), width, height}, e, f);
  }
};

TEST(CentrePass, NoPositionInFramesUnderTwiceTheDistance) {
  for (auto [w, h] : {std::pair{3u, 9u}, {9u, 3u}, {1u, 1u}, {3u, 3u}}) {
    Frames frames(w, h, 5);
    const auto before = frames.working;
    frames.Run(2, 2.0f);
    EXPECT_EQ(frames.working, before) << w << "x" << h;
  }
}

TEST(CentrePass, OnePositionOfAFiveByFiveFrame) {
  Frames frames(5, 5, 6);
  frames.W(0, 2) = MakePixel(0x11, 2, 0, 1);
  frames.W(4, 2) = MakePixel(0x22, 4, 7, 4);
  frames.W(2, 0) = MakePixel(0x33, 5, 0, 3);
  frames.W(2, 4) = MakePixel(0x44, 5, 9, 3);
  auto expected = frames.working;
  expected[2 * 5 + 2] = MakePixel(0, 4, 4, 2);  // 0.5 = f, NaN, 0.25: blend
  frames.Run(2, 0.5f);
  EXPECT_EQ(frames.working, expected);
}

TEST(CentrePass, KeepWritesTheSourcePixel) {
  Frames frames(5, 5, 7);
  for (auto [r, k] : {std::pair{0u, 2u}, {4u, 2u}, {2u, 0u}, {2u, 4u}}) {
    frames.W(r, k) = MakePixel(0, 80, 80, 80);
  }
  frames.Run(2, 0.5f);
  EXPECT_EQ(frames.W(2, 2), frames.S(2, 2));

  // The ratio of rounded ratios keeps at 0.625 where the exact value is equal.
  frames.W(0, 2) = MakePixel(0, 5, 0, 0);
  frames.W(4, 2) = MakePixel(0, 9, 0, 0);
  frames.W(2, 0) = MakePixel(0, 8, 0, 0);
  frames.W(2, 4) = MakePixel(0, 9, 1, 1);
  frames.W(2, 2) = 0;
  frames.Run(2, 0.625f);
  EXPECT_EQ(frames.W(2, 2), frames.S(2, 2));
}

Pixel Avg(Pixel a, Pixel b, Pixel c, Pixel d) {
  return AverageFour(a, b, c, d);
}

// With f of 2 every position blends, which shows what each one read.
TEST(CentrePass, SeesItsOwnResultsAboveAndLeft) {
  Frames frames(7, 7, 8);
  Frames before = frames;
  frames.Run(2, 2.0f);
  const auto w = [&](uint32_t r, uint32_t k) { return before.W(r, k); };
  const Pixel p22 = Avg(w(0, 2), w(4, 2), w(2, 0), w(2, 4));
  const Pixel p24 = Avg(w(0, 4), w(4, 4), p22, w(2, 6));
  const Pixel p42 = Avg(p22, w(6, 2), w(4, 0), w(4, 4));
  const Pixel p44 = Avg(p24, w(6, 4), p42, w(4, 6));
  auto expected = before.working;
  expected[2 * 7 + 2] = p22;
  expected[2 * 7 + 4] = p24;
  expected[4 * 7 + 2] = p42;
  expected[4 * 7 + 4] = p44;
  EXPECT_EQ(frames.working, expected);
}

// Where the width is a multiple of e the last right neighbour of a row is the
// next row's first pixel; past the frame's end both neighbours come from the
// source's last row.
TEST(CentrePass, WrapsAtRowEndsAndReadsTheSourceLastRowPastTheEnd) {
  Frames frames(3, 3, 9);
  Frames before = frames;
  frames.Run(1, 2.0f);
  const auto w = [&](uint32_t r, uint32_t k) { return before.W(r, k); };
  const auto s = [&](uint32_t r, uint32_t k) { return before.S(r, k); };
  const Pixel p11 = Avg(w(0, 1), w(2, 1), w(1, 0), w(1, 2));
  const Pixel p12 = Avg(w(0, 2), w(2, 2), p11, w(2, 0));
  const Pixel p21 = Avg(p11, s(2, 1), w(2, 0), w(2, 2));
  const Pixel p22 = Avg(p12, s(2, 2), p21, s(2, 0));
  EXPECT_EQ(frames.W(1, 1), p11);
  EXPECT_EQ(frames.W(1, 2), p12);
  EXPECT_EQ(frames.W(2, 1), p21);
  EXPECT_EQ(frames.W(2, 2), p22);
  EXPECT_EQ(frames.W(0, 0), w(0, 0));
  EXPECT_EQ(frames.W(2, 0), w(2, 0));
}

}  // namespace
}  // namespace vasquil
