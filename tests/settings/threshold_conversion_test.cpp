// The threshold's two conversions, which the dialog and the script call share:
// a stored threshold must come back as the integer that stored it, and the
// integer written back must store the same threshold again.
#include "settings/threshold_conversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "settings/setting_declarations.h"

namespace {

using vasquil::ThousandthsFromThreshold;
using vasquil::ThresholdFromThousandths;

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Below this magnitude the stored thresholds lie closer together than one
// thousandth, so each integer must keep a threshold of its own.
constexpr int32_t kDistinctLimit = 16384000;

uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

TEST(ThresholdConversion, StoresTheProductRoundedToSinglePrecision) {
  struct Case {
    int32_t thousandths;
    uint32_t bits;
  };
  const Case cases[] = {
      {0, 0x00000000},         {1, 0x3A83126F},         {33, 0x3D072B02},  {505, 0x3F0147AE},
      {500, 0x3F000000},       {999, 0x3F7FBE78},       {-33, 0xBD072B02}, {2693406, 0x45285680},
      {kInt32Max, 0x4A03126F}, {kInt32Min, 0xCA03126F},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(ThresholdFromThousandths(c.thousandths)), c.bits) << c.thousandths;
  }
  EXPECT_EQ(ThresholdFromThousandths(2693406), 2693.40625f);
  EXPECT_EQ(ThresholdFromThousandths(kInt32Min), -2147483.75f);
}

TEST(ThresholdConversion, ReadsTheNearestIntegerNotTheTruncation) {
  // Each of these is stored a little below n/1000; truncating n * 1000 would
  // give n - 1 (or, below zero, one closer to zero).
  for (int32_t n : {33, 66, 132, 147, 257, 264, 294, 505, 514, 528, 551, 565, 588}) {
    EXPECT_EQ(ThousandthsFromThreshold(ThresholdFromThousandths(n)), n);
    EXPECT_EQ(ThousandthsFromThreshold(ThresholdFromThousandths(-n)), -n);
  }
  EXPECT_EQ(ThousandthsFromThreshold(0.5f), 500);
  EXPECT_EQ(ThousandthsFromThreshold(1.0f), 1000);
  EXPECT_EQ(ThousandthsFromThreshold(-0.0f), 0);
}

TEST(ThresholdConversion, ClampsToTheInt32Range) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  EXPECT_EQ(ThousandthsFromThreshold(2147483.75f), kInt32Max);
  EXPECT_EQ(ThousandthsFromThreshold(-2147483.75f), kInt32Min);
  EXPECT_EQ(ThousandthsFromThreshold(3.0e9f), kInt32Max);
  EXPECT_EQ(ThousandthsFromThreshold(-3.0e9f), kInt32Min);
  EXPECT_EQ(ThousandthsFromThreshold(kInfinity), kInt32Max);
  EXPECT_EQ(ThousandthsFromThreshold(-kInfinity), kInt32Min);
  EXPECT_EQ(ThousandthsFromThreshold(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(ThresholdConversion, EveryStoredThresholdReadsBackAsItsInteger) {
  int32_t failures = 0;
  int32_t first = 0;
  for (int32_t n = -(kDistinctLimit - 1); n < kDistinctLimit; ++n) {
    if (ThousandthsFromThreshold(ThresholdFromThousandths(n)) != n && failures++ == 0) first = n;
  }
  EXPECT_EQ(failures, 0) << "first at " << first;
}

// Beyond kDistinctLimit several integers share a threshold, so the integer
// written back may differ, but the threshold it stores must not. Every such
// threshold lies between the thresholds of kDistinctLimit and of the int32
// bounds, and there the check runs over every float, stored or not.
TEST(ThresholdConversion, TheIntegerWrittenBackRestoresEveryThresholdBitForBit) {
  const uint32_t low = Bits(ThresholdFromThousandths(kDistinctLimit));
  const uint32_t high = Bits(ThresholdFromThousandths(kInt32Max));
  ASSERT_EQ(high, Bits(-ThresholdFromThousandths(kInt32Min)));
  int64_t failures = 0;
  uint32_t first = 0;
  for (uint32_t bits = low; bits <= high; ++bits) {
    for (uint32_t sign : {0u, 0x80000000u}) {
      const float threshold = std::bit_cast<float>(bits | sign);
      if (Bits(ThresholdFromThousandths(ThousandthsFromThreshold(threshold))) != (bits | sign) &&
          failures++ == 0) {
        first = bits | sign;
      }
    }
  }
  EXPECT_EQ(failures, 0) << "first at bits 0x" << std::hex << first;
  // The integers at the two ends, for the record.
  EXPECT_EQ(ThresholdFromThousandths(ThousandthsFromThreshold(2147483.75f)), 2147483.75f);
  EXPECT_EQ(ThresholdFromThousandths(ThousandthsFromThreshold(-2147483.75f)), -2147483.75f);
}

}  // namespace

// FilterInit stores the default as the float the table's default thousandths
// make, so a script call of the defaults changes no bit.
TEST(ThresholdConversion, TheDefaultIsTheFloatOfTheDefaultThousandths) {
  EXPECT_EQ(
      std::bit_cast<uint32_t>(vasquil::ThresholdFromThousandths(vasquil::kThreshold.defaultValue)),
      std::bit_cast<uint32_t>(vasquil::kDefaultThreshold));
  EXPECT_EQ(std::bit_cast<uint32_t>(vasquil::kDefaultThreshold), 0x3F000000u);
}
