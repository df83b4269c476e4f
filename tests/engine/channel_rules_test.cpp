// The arithmetic that every decision rests on, checked against its worked
// examples.
#include "engine/channel_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vasquil {
namespace {

Pixel Rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return MakePixel(0, red, green, blue);
}

TEST(ChannelRatio, SmallerOverLargerWithZerosAsExtremes) {
  struct Case {
    uint32_t a, b;
    double ratio;
  };
  const Case cases[] = {{0, 0, 1.0}, {0, 9, 0.0}, {9, 0, 0.0},         {7, 7, 1.0},
                        {4, 2, 0.5}, {2, 4, 0.5}, {255, 1, 1.0 / 255}, {101, 200, 0.505}};
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelRatio(c.a, c.b), c.ratio) << c.a << " vs " << c.b;
  }
}

TEST(RatioOfRatios, OrderFreeWithZerosAndNaN) {
  EXPECT_EQ(RatioOfRatios(0.0, 1.0), 0.0);
  EXPECT_EQ(RatioOfRatios(1.0, 0.0), 0.0);
  EXPECT_EQ(RatioOfRatios(0.5, 1.0), 0.5);
  EXPECT_EQ(RatioOfRatios(1.0, 0.5), 0.5);
  EXPECT_EQ(RatioOfRatios(0.25, 0.25), 1.0);
  EXPECT_TRUE(std::isnan(RatioOfRatios(0.0, 0.0)));
  // Computed from the rounded ratios: one unit in the last place above 0.625.
  EXPECT_EQ(RatioOfRatios(ChannelRatio(5, 9), ChannelRatio(8, 9)), 0.6250000000000001);
}

TEST(Exceeds, StrictlyGreaterInDoublePrecision) {
  EXPECT_FALSE(Exceeds(0.5, 0.5f));
  EXPECT_TRUE(Exceeds(0.5000000000000001, 0.5f));
  EXPECT_FALSE(Exceeds(std::nan(""), -1.0f));
  // 505 thousandths at the last level: 101/200 is above the single-precision
  // threshold, though rounding the ratio to single precision would equal it.
  const float f505 = 0.505f;
  EXPECT_TRUE(Exceeds(ChannelRatio(101, 200), f505));
  EXPECT_FALSE(Exceeds(static_cast<float>(ChannelRatio(101, 200)), f505));
  EXPECT_TRUE(Exceeds(0.0, -0.25f));
}

TEST(PairTest, FirstExceedingChannelKeeps) {
  struct Case {
    Pixel m, l;
    float f;
    bool keep;
  };
  const Case cases[] = {
      {Rgb(200, 100, 40), Rgb(50, 20, 10), 0.5f, false},    // 0.25, 0.2, 0.25
      {Rgb(100, 100, 100), Rgb(60, 100, 100), 0.5f, true},  // red 0.6 keeps
      {Rgb(100, 40, 9), Rgb(50, 80, 3), 0.5f, false},       // 0.5, 0.5, 1/3: equal blends
      {Rgb(0, 40, 9), Rgb(50, 80, 3), 0.5f, false},         // one zero gives 0
      {Rgb(2, 1, 1), Rgb(4, 200, 200), 0.5f, false},
      {Rgb(2, 1, 9), Rgb(4, 200, 10), 0.5f, true},  // blue 0.9 keeps
      {Rgb(7, 7, 7), Rgb(7, 7, 7), 0.999f, true},
      {Rgb(7, 7, 7), Rgb(7, 7, 7), 1.0f, false},
      {Rgb(0, 0, 0), Rgb(0, 0, 0), 0.5f, true},
      {MakePixel(0xFF, 1, 1, 1), MakePixel(0x00, 255, 255, 255), 0.5f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PairTest(c.m, c.l, c.f), c.keep) << std::hex << c.m << " " << c.l << " " << c.f;
    EXPECT_EQ(PairTest(c.l, c.m, c.f), c.keep) << "order must not matter";
  }
}

TEST(CrossTest, RatioOfRatiosPerChannel) {
  // Red 0.5 equals f, green 0/0 is NaN, blue 0.25: no channel keeps.
  EXPECT_FALSE(CrossTest(Rgb(2, 0, 1), Rgb(4, 7, 4), Rgb(5, 0, 3), Rgb(5, 9, 3), 0.5f));
  // The rounded ratios decide at equality.
  EXPECT_TRUE(CrossTest(Rgb(5, 0, 0), Rgb(9, 0, 0), Rgb(8, 0, 0), Rgb(9, 1, 1), 0.625f));
  // Equal values in a channel give exactly 1, which keeps below 1.
  EXPECT_TRUE(CrossTest(Rgb(0, 3, 0), Rgb(0, 90, 0), Rgb(0, 3, 0), Rgb(0, 90, 0), 0.99f));
  EXPECT_TRUE(CrossTest(Rgb(6, 1, 1), Rgb(6, 2, 2), Rgb(6, 3, 3), Rgb(6, 4, 4), 0.99f));
  EXPECT_FALSE(CrossTest(Rgb(6, 1, 1), Rgb(6, 2, 2), Rgb(6, 3, 3), Rgb(6, 4, 4), 1.0f));
  // NaN in red goes on to green, which keeps.
  EXPECT_TRUE(CrossTest(Rgb(0, 10, 0), Rgb(7, 10, 0), Rgb(0, 10, 0), Rgb(9, 10, 0), 0.5f));
}

TEST(AveragePair, TheFiltersOwnHalfSum) {
  struct Case {
    uint32_t m, l, result;
  };
  const Case cases[] = {{3, 1, 1},       {7, 1, 3},       {2, 1, 1},     {1, 0, 1},
                        {5, 1, 3},       {4, 2, 3},       {6, 2, 4},     {201, 99, 149},
                        {255, 253, 253}, {255, 254, 255}, {0, 255, 127}, {255, 255, 255}};
  for (const Case& c : cases) {
    for (int channel = 0; channel < 3; ++channel) {
      const int shift = 8 * channel;
      const Pixel m = (c.m << shift) | 0xAA000000;
      const Pixel l = (c.l << shift) | 0x55000000;
      EXPECT_EQ(AveragePair(m, l), c.result << shift) << c.m << "+" << c.l;
      EXPECT_EQ(AveragePair(l, m), c.result << shift);
    }
  }
  EXPECT_EQ(AveragePair(MakePixel(0x12, 3, 7, 255), MakePixel(0xFF, 1, 1, 253)),
            MakePixel(0, 1, 3, 253));
}

TEST(AverageFour, MeanRoundedDownPerChannel) {
  EXPECT_EQ(AverageFour(MakePixel(0xFF, 2, 0, 1), MakePixel(0xFF, 4, 7, 4),
                        MakePixel(0xFF, 5, 0, 3), MakePixel(0xFF, 5, 9, 3)),
            MakePixel(0, 4, 4, 2));
  EXPECT_EQ(AverageFour(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), 0x00FFFFFFu);
  EXPECT_EQ(AverageFour(Rgb(255, 0, 3), Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(254, 0, 0)),
            Rgb(254, 0, 0));
}

}  // namespace
}  // namespace vasquil
