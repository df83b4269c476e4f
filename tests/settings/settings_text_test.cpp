// The settings as the host sees them through the module: the description
// line of its filter list, the script call it saves, and the Config call that
// sets the settings back.
#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/floating_point_probe.h"
#include "support/module_under_test.h"

namespace {

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// The closing bracket without an opening one belongs to the expected text.
std::string Line(const std::string& threshold, int32_t spacing) {
  const std::string s = std::to_string(spacing);
  return " ,threshold of " + threshold + ", Initial spacing of " + s + "x" + s + ")";
}

std::string Call(int32_t thousandths, int32_t spacing) {
  return "Config(" + std::to_string(thousandths) + ", " + std::to_string(spacing) + ")";
}

class SettingsText : public ::testing::Test {
 protected:
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void Config(int32_t a, int32_t b) {
    std::string error;
    ASSERT_TRUE(instance_.CallScriptMethod("Config", {a, b}, &error)) << error;
  }
  std::string ScriptCall() {
    std::string call;
    EXPECT_TRUE(instance_.ScriptString(&call));
    return call;
  }
  // The script procedure straight from the descriptor, over a buffer of our
  // own with guard bytes past the length it is given.
  struct Written {
    bool result;
    std::string text;
    bool guardIntact;
  };
  // The whole buffer starts as 0x5A, so a write past the given length shows in the guard bytes.
  // The search for the terminator stops at that length: a missing one yields the leftover filler
  // as text instead of a read beyond the end. A length of 0 gives an empty text.
  Written ScriptStringInto(int32_t length) {
    constexpr size_t kGuard = 16;
    std::vector<char> buffer(static_cast<size_t>(length) + kGuard, '\x5A');
    vhost::LoadedModule& module = vasquil_test::ModuleUnderTest();
    Written w{};
    w.result = module.filter()->scriptString(instance_.activation(), module.services(),
                                             buffer.data(), length);
    const auto end = buffer.begin() + length;
    w.text.assign(buffer.begin(), std::find(buffer.begin(), end, '\0'));
    w.guardIntact = std::all_of(end, buffer.end(), [](char c) { return c == '\x5A'; });
    return w;
  }

  vhost::FilterInstance instance_{vasquil_test::ModuleUnderTest()};
};

TEST_F(SettingsText, DefaultsDescribeAndWriteBack) {
  EXPECT_EQ(instance_.Describe(), " ,threshold of 0.5000, Initial spacing of 4x4)");
  EXPECT_EQ(ScriptCall(), "Config(500, 4)");
}

TEST_F(SettingsText, DescriptionAfterAConfigCall) {
  struct Case {
    int32_t a, b;
    const char* threshold;
  };
  // The text shows the stored float, not the integer passed in. 2693406 is stored as 2693.40625,
  // whose fifth decimal rounds up to 2693.4063, and the largest int32 as 2147483.75, since floats
  // of that size lie 0.25 apart.
  const Case cases[] = {
      {33, 4, "0.0330"},         {0, 0, "0.0000"},
      {1000, 3, "1.0000"},       {-33, -4, "-0.0330"},
      {2693406, 4, "2693.4063"}, {-2693406, 4, "-2693.4063"},
      {1, kInt32Max, "0.0010"},  {kInt32Max, 2, "2147483.7500"},
  };
  for (const Case& c : cases) {
    Config(c.a, c.b);
    EXPECT_EQ(instance_.Describe(), Line(c.threshold, c.b)) << c.a << ", " << c.b;
  }
}

TEST_F(SettingsText, TheLongestLineFillsTheHostBufferExactly) {
  // The smallest int32 has a sign and ten digits, and the spacing is written twice: 15 + 13 + 21 +
  // 11 + 1 + 11 + 1 characters make 73.
  Config(kInt32Min, kInt32Min);
  const std::string line = instance_.Describe();
  EXPECT_EQ(line, " ,threshold of -2147483.7500, Initial spacing of -2147483648x-2147483648)");
  EXPECT_EQ(line.size(), 73u);
}

TEST_F(SettingsText, EveryDialogThresholdShowsItsThousandthsAndAZero) {
  for (int32_t a = 1; a <= 999; ++a) {
    char expected[16];
    // Three padded digits and a fixed zero: 7 gives 0.0070.
    std::snprintf(expected, sizeof expected, "0.%03" PRId32 "0", a);
    Config(a, 4);
    EXPECT_EQ(instance_.Describe(), Line(expected, 4)) << a;
    Config(-a, 4);
    EXPECT_EQ(instance_.Describe(), Line(std::string("-") + expected, 4)) << -a;
  }
}

// A fifth decimal of exactly 5 needs a threshold that is an odd number of
// 32nds; every one of them rounds away from zero, whatever the C library does.
TEST_F(SettingsText, ExactHalvesRoundAwayFromZero) {
  // Starting from an odd number and stepping by two keeps k odd. Its magnitude stays below 2^17,
  // so k / 32 is exact in a float.
  for (int32_t k = -(1 << 17) + 1; k < (1 << 17); k += 2) {
    // k / 32 is k * 625 / 2 ten-thousandths, which for odd k ends in a half; adding 1 before
    // halving rounds the magnitude up. For k = 1 that is 626 / 2 = 313, so 0.03125 shows as
    // 0.0313. Whole numbers keep the C library's own rounding out of the expected text.
    const int64_t tenThousandths = (int64_t{k < 0 ? -k : k} * 625 + 1) / 2;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%s%" PRId64 ".%04" PRId64, k < 0 ? "-" : "",
                  tenThousandths / 10000, tenThousandths % 10000);
    instance_.setSettings({static_cast<float>(k) / 32.0f, 2});
    ASSERT_EQ(instance_.Describe(), Line(expected, 2)) << k << "/32";
  }
}

// Everything else rounds to nearest, as the C library does it.
TEST_F(SettingsText, OtherThresholdsShowAsTheCLibraryRoundsThem) {
  // The fixed seed gives the same thresholds on every run, so a failure can be repeated.
  uint32_t state = 0x12345678;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1664525u + 1013904223u;
    // Magnitudes from 2^-20 up to 2^26, both signs.
    const uint32_t bits = (state & 0x807FFFFFu) | ((107 + (state >> 8) % 46) << 23);
    const float threshold = std::bit_cast<float>(bits);
    // Multiplying by 32 is exact in a float, so an odd whole product marks just the halves of the
    // test above: 0.09375 gives 3 and is skipped, 0.5 gives 16 and is kept. A C library may round
    // such halves to even, where the module rounds away from zero.
    if (threshold * 32.0f == static_cast<float>(static_cast<int64_t>(threshold * 32.0f)) &&
        static_cast<int64_t>(threshold * 32.0f) % 2 != 0) {
      continue;  // an exact half
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%1.4f", static_cast<double>(threshold));
    instance_.setSettings({threshold, 8});
    ASSERT_EQ(instance_.Describe(), Line(expected, 8)) << std::hex << bits;
  }
}

TEST_F(SettingsText, TheCallWrittenBackCarriesTheSameInteger) {
  // Truncating the threshold's thousandths would write 32 for 33, and so on.
  for (int32_t a = -999; a <= 999; ++a) {
    Config(a, 4);
    ASSERT_EQ(ScriptCall(), Call(a, 4));
  }
  // These go past the dialog's range. Both int32 bounds are stored as 2147483.75 in magnitude,
  // more than an int32 of thousandths can hold, and must still come back as the bounds themselves.
  for (int32_t a : {1000, 2693406, 16383999, -16383999, kInt32Max, kInt32Min}) {
    Config(a, a);
    EXPECT_EQ(ScriptCall(), Call(a, a));
  }
  Config(kInt32Min, kInt32Min);
  // Both numbers are at their longest, 11 characters, with 10 more for the name and punctuation.
  EXPECT_EQ(ScriptCall().size(), 32u);
}

TEST_F(SettingsText, RunningTheCallWrittenBackRestoresTheSettings) {
  // At these sizes several integers share one float, so the integer written back may differ from a
  // while the threshold may not. 2147483646 is stored as 2147483.75, which is written back as
  // 2147483647 and stores the same float again.
  for (int32_t a : {16384000, 2147483524, -2147483524, 2000000001, -2000000001, kInt32Max - 1,
                    kInt32Min + 1, 123456789}) {
    Config(a, 16);
    const FilterSettings stored = instance_.settings();
    int32_t writtenA = 0, writtenB = 0;
    ASSERT_EQ(
        std::sscanf(ScriptCall().c_str(), "Config(%" SCNd32 ", %" SCNd32 ")", &writtenA, &writtenB),
        2);
    // Other values are put in first, so a Config call that did nothing could not pass.
    instance_.setSettings({0.25f, 2});
    Config(writtenA, writtenB);
    EXPECT_EQ(Bits(instance_.settings().threshold), Bits(stored.threshold)) << a;
    EXPECT_EQ(instance_.settings().spacing, 16);
  }
}

TEST_F(SettingsText, AShortBufferGetsAnEmptyTextAndFalse) {
  for (int32_t a : {500, kInt32Min}) {
    Config(a, a);
    const std::string call = Call(a, a);
    // The terminator needs a place too: "Config(500, 500)" has 16 characters, so a length of 16
    // must fail with an empty text and 17 must succeed.
    const int32_t fits = static_cast<int32_t>(call.size()) + 1;
    for (int32_t length = 0; length < fits + 4; ++length) {
      const Written w = ScriptStringInto(length);
      EXPECT_TRUE(w.guardIntact) << "length " << length;
      EXPECT_EQ(w.result, length >= fits) << "length " << length;
      EXPECT_EQ(w.text, length >= fits ? call : "") << "length " << length;
    }
  }
}

// The script call takes what the dialog refuses, such as a spacing of 3, as well as zero and
// negative values; each must be stored as given.
TEST_F(SettingsText, ConfigStoresValuesUnchecked) {
  struct Case {
    int32_t a, b;
    uint32_t thresholdBits;
  };
  const Case cases[] = {
      {0, 0, 0x00000000},
      {1, 1, 0x3A83126F},
      {-33, -4, 0xBD072B02},
      {999, 3, 0x3F7FBE78},
      {500, 6, 0x3F000000},
      {2693406, 7, 0x45285680},
      {kInt32Min, kInt32Min, 0xCA03126F},
  };
  for (const Case& c : cases) {
    Config(c.a, c.b);
    EXPECT_EQ(Bits(instance_.settings().threshold), c.thresholdBits) << c.a;
    EXPECT_EQ(instance_.settings().spacing, c.b);
  }
}

TEST_F(SettingsText, SameTextsUnderAHostileFloatingPointStateWhichComesBack) {
  const auto hostile = vasquil_test::HostileFloatingPointState();
  std::string line, call;
  FilterSettings stored{};
  vasquil_test::FloatingPointState after{};
  {
    // Results are only collected inside this block and compared after it, so that the test's own
    // checks do not run under the altered state.
    vasquil_test::ScopedState state(hostile);
    std::string error;
    instance_.CallScriptMethod("Config", {2693406, 4}, &error);
    stored = instance_.settings();
    line = instance_.Describe();
    instance_.ScriptString(&call);
    // Read before the scope ends, so it shows the state as the module's calls left it.
    after = vasquil_test::CurrentFloatingPointState();
  }
  EXPECT_EQ(after, hostile);
  EXPECT_EQ(Bits(stored.threshold), 0x45285680u);
  EXPECT_EQ(line, Line("2693.4063", 4));
  EXPECT_EQ(call, "Config(2693406, 4)");
}

}  // namespace
