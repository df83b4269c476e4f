// The fast engine's per-level decisions against the plain primitives, channel
// by channel: the pair table for every pair of channel values, the cross test
// on tie-prone and on arbitrary channel values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/channel_rules.h"
#include "engine/cross_keep_table.h"
#include "engine/pair_keep_table.h"
#include "engine/x86/exact_fractions.h"
#include "engine/x86/vectors_sse2.h"
#include "interesting_values.h"
#include "settings/threshold_conversion.h"
#include "support/synthetic_frames.h"

namespace vasquil {
namespace {

TEST(PairKeepTable, EveryPairOfChannelValuesAtEveryKindOfThreshold) {
  for (float f : vasquil_test::InterestingThresholds()) {
    const fast::PairKeepTable table(f);
    for (uint32_t a = 0; a < 256; ++a) {
      for (uint32_t b = 0; b < 256; ++b) {
        ASSERT_EQ(table.ChannelKeeps(a, b), Exceeds(ChannelRatio(a, b), f))
            << "a " << a << " b " << b << " f " << f;
      }
    }
  }
}

// Thresholds on and next to the ratios themselves, where the table's first
// guesses of each interval's ends are most likely to be off.
TEST(PairKeepTable, EveryPairOfChannelValuesAtThresholdsOnTheRatios) {
  for (uint32_t small = 1; small < 256; small += 17) {
    for (uint32_t large = small + 3; large < 256; large += 29) {
      const float onRatio = static_cast<float>(ChannelRatio(small, large));
      for (float f : {onRatio, std::nextafter(onRatio, 0.0f), std::nextafter(onRatio, 1.0f)}) {
        const fast::PairKeepTable table(f);
        for (uint32_t a = 0; a < 256; ++a) {
          for (uint32_t b = 0; b < 256; ++b) {
            ASSERT_EQ(table.ChannelKeeps(a, b), Exceeds(ChannelRatio(a, b), f))
                << "a " << a << " b " << b << " f " << f;
          }
        }
      }
    }
  }
}

struct Quad {
  uint32_t above, below, left, right;
};

void ExpectSameAsPlain(const fast::CrossKeepTable& cross, const Quad& q, float f) {
  ASSERT_EQ(cross.ChannelKeeps(q.above, q.below, q.left, q.right),
            CrossChannelKeeps(q.above, q.below, q.left, q.right, f))
      << q.above << " " << q.below << " " << q.left << " " << q.right << " f " << f;
}

TEST(CrossKeepTable, TieProneAndArbitraryChannelValues) {
  vasquil_test::FrameRandom random(41);
  const auto tieProne = [&] { return vasquil_test::TieProneChannel(random.Next()); };
  const auto any = [&] { return random.Below(256); };
  for (float f : vasquil_test::InterestingThresholds()) {
    const fast::CrossKeepTable cross(f);
    for (int i = 0; i < 100000; ++i) {
      ExpectSameAsPlain(cross, {tieProne(), tieProne(), tieProne(), tieProne()}, f);
      ExpectSameAsPlain(cross, {any(), any(), any(), any()}, f);
      // Close values: the ratios a natural picture gives.
      const uint32_t base = any();
      const auto near = [&] { return std::min(255u, base + random.Below(9)); };
      ExpectSameAsPlain(cross, {near(), near(), near(), near()}, f);
    }
  }
}

TEST(CrossKeepTable, EveryVerticalPairAtTheTieThresholds) {
  vasquil_test::FrameRandom random(42);
  for (float f : {0.5f, 0.625f, 0.25f, 0.75f}) {
    const fast::CrossKeepTable cross(f);
    for (int sample = 0; sample < 16; ++sample) {
      const uint32_t left = vasquil_test::TieProneChannel(random.Next());
      const uint32_t right = vasquil_test::TieProneChannel(random.Next());
      for (uint32_t above = 0; above < 256; ++above) {
        for (uint32_t below = 0; below < 256; ++below) {
          ExpectSameAsPlain(cross, {above, below, left, right}, f);
          ExpectSameAsPlain(cross, {left, right, above, below}, f);
        }
      }
    }
  }
}

// The worked examples where the last bit of the rounded ratios decides.
TEST(CrossKeepTable, RoundedRatiosDecideAtEquality) {
  EXPECT_TRUE(fast::CrossKeepTable(0.625f).ChannelKeeps(5, 9, 8, 9));
  EXPECT_FALSE(fast::CrossKeepTable(0.5f).ChannelKeeps(2, 4, 5, 5));
  EXPECT_FALSE(fast::CrossKeepTable(0.5f).ChannelKeeps(0, 7, 0, 9));
  EXPECT_FALSE(fast::CrossKeepTable(-0.5f).ChannelKeeps(0, 7, 0, 9));
  EXPECT_TRUE(fast::CrossKeepTable(-0.5f).ChannelKeeps(0, 7, 3, 9));
}

// The pair bound against the plain pair ratio for every pair of channel
// values (two zeros count as 1 and 1, as the vectors make them), at every
// script threshold and every kind of threshold.
TEST(FractionBounds, ThePairBoundDecidesEveryPairExactly) {
  std::vector<float> thresholds = vasquil_test::InterestingThresholds();
  for (int32_t thousandths = 1; thousandths <= 999; ++thousandths) {
    thresholds.push_back(ThresholdFromThousandths(thousandths));
  }
  for (float f : thresholds) {
    const fast::FractionBounds bounds = fast::MakeFractionBounds(f);
    if (!bounds.usable) continue;
    for (uint32_t a = 0; a < 256; ++a) {
      for (uint32_t b = 0; b < 256; ++b) {
        const uint32_t low = a == 0 && b == 0 ? 1 : std::min(a, b);
        const uint32_t high = a == 0 && b == 0 ? 1 : std::max(a, b);
        ASSERT_EQ(low > (high * bounds.pair) >> 16, Exceeds(ChannelRatio(a, b), f))
            << "a " << a << " b " << b << " f " << f;
      }
    }
  }
}

// Four pixels at a time: a pixel the vectors call certain must go the plain
// test's way, and on natural values nearly every pixel must be certain.
TEST(RatioVectors, CertainVerdictsAgreeWithThePlainTests) {
  vasquil_test::FrameRandom random(43);
  const auto pixels = [&](bool tieProne) {
    Pixel p[4];
    for (Pixel& pixel : p) {
      pixel = tieProne ? vasquil_test::TieProneFrame(1, 1, random.Next())[0] : random.Next();
    }
    return _mm_set_epi32(static_cast<int>(p[3]), static_cast<int>(p[2]), static_cast<int>(p[1]),
                         static_cast<int>(p[0]));
  };
  const auto lane = [](__m128i v, int i) {
    alignas(16) Pixel p[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    return p[i];
  };
  for (float f : vasquil_test::InterestingThresholds()) {
    const fast::FractionBounds fraction = fast::MakeFractionBounds(f);
    if (!fraction.usable) continue;
    using V = fast::sse2::Vectors;
    namespace x86 = fast::x86;
    const x86::Bounds<V> bounds = x86::Broadcast<V>(fraction);
    int undecided = 0;
    for (int i = 0; i < 20000; ++i) {
      const bool tieProne = i % 2 == 0;
      const __m128i a = pixels(tieProne), b = pixels(tieProne), c = pixels(tieProne),
                    d = pixels(tieProne);
      const x86::PairExtremes<V> pair = x86::Extremes<V>(a, b);
      const x86::Ratios<V> pairs{x86::PairFractions<x86::Channels::kBlueRed>(pair),
                                 x86::PairFractions<x86::Channels::kGreenTop>(pair)};
      const x86::Ratios<V> crosses = x86::CrossRatios<V>(a, b, c, d);
      // The pair bound leaves nothing undecided.
      const unsigned pairBlends = V::Bits(pairs.AtMost(V::Set16(int16_t(fraction.pair))));
      const unsigned crossKeeps = ~V::Bits(crosses.NotKeptMask(bounds)) & 0xF,
                     crossBlends = crosses.Blends(bounds);
      for (int p = 0; p < 4; ++p) {
        const bool pairTest = PairTest(lane(a, p), lane(b, p), f);
        const bool crossTest = CrossTest(lane(a, p), lane(b, p), lane(c, p), lane(d, p), f);
        ASSERT_EQ(!((pairBlends >> p) & 1), pairTest) << "f " << f;
        ASSERT_FALSE(((crossKeeps >> p) & 1) && !crossTest) << "f " << f;
        ASSERT_FALSE(((crossBlends >> p) & 1) && crossTest) << "f " << f;
        undecided += !(((crossKeeps | crossBlends) >> p) & 1);
      }
    }
    EXPECT_LT(undecided, 20000 * 4 / 20) << "f " << f;
  }
}

}  // namespace
}  // namespace vasquil
