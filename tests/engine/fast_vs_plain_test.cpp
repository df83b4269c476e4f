// Whole frames through the fast engine and through the plain one: the same
// bits for every size, threshold and spacing, with every table of row
// kernels this processor runs and every order of the centre pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/last_level.h"
#include "engine/plain/plain_engine.h"
#include "interesting_values.h"
#include "settings/threshold_conversion.h"
#include "support/synthetic_frames.h"

namespace vasquil {
namespace {

using fast::CentreOrder;
using fast::InstructionSet;

enum class Picture { kAnyPixels, kNoisy, kTieProne, kFlat, kHeavyNoise };

std::vector<Pixel> MakeFrame(Picture picture, uint32_t width, uint32_t height, uint64_t seed) {
  switch (picture) {
    case Picture::kAnyPixels:
      return vasquil_test::RandomFrame(width, height, seed);
    case Picture::kNoisy:
      return vasquil_test::NoisyPicture(width, height, 12, seed);
    case Picture::kHeavyNoise:
      return vasquil_test::NoisyPicture(width, height, 60, seed);
    case Picture::kTieProne:
      return vasquil_test::TieProneFrame(width, height, seed);
    case Picture::kFlat:
      break;
  }
  // Runs of equal pixels and of zeros, where every ratio is 1 or 0.
  auto frame = vasquil_test::RandomFrame(width, height, seed);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = (i / 7) % 3 == 0 ? 0 : frame[i] & 0xFF000000;
  return frame;
}

std::string Describe(uint32_t width, uint32_t height, float threshold) {
  uint32_t bits;
  std::memcpy(&bits, &threshold, sizeof bits);
  return std::to_string(width) + "x" + std::to_string(height) + " threshold " +
         std::to_string(threshold) + " (bits " + std::to_string(bits) + ")";
}

const char* Name(InstructionSet set) {
  switch (set) {
    case InstructionSet::kPlain:
      return "plain";
    case InstructionSet::kSse2:
      return "SSE2";
    case InstructionSet::kAvx2:
      return "AVX2";
  }
  return "?";
}

const char* Name(CentreOrder order) {
  switch (order) {
    case CentreOrder::kAdaptive:
      return "adaptive order";
    case CentreOrder::kRows:
      return "rows";
    case CentreOrder::kWavefront:
      return "wavefront";
  }
  return "?";
}

void ExpectSameFrame(const std::vector<Pixel>& fast, const std::vector<Pixel>& plain,
                     uint32_t width, const std::string& what) {
  ASSERT_EQ(fast.size(), plain.size());
  for (size_t i = 0; i < fast.size(); ++i) {
    ASSERT_EQ(fast[i], plain[i]) << what << ": first difference at row " << i / width << ", column "
                                 << i % width;
  }
}

// A frame with its rows in the other order in memory, as frames come that a
// run addresses from their last row backwards.
std::vector<Pixel> TurnedOver(const std::vector<Pixel>& frame, uint32_t width, uint32_t height) {
  std::vector<Pixel> turned(frame.size());
  for (size_t r = 0; r < height; ++r) {
    std::memcpy(turned.data() + (height - 1 - r) * width, frame.data() + r * width,
                width * sizeof(Pixel));
  }
  return turned;
}

// Each test runs once per instruction set; where the processor lacks it the
// test says so and skips, rather than passing on the plain kernels.
class FastEngine : public ::testing::TestWithParam<InstructionSet> {
 protected:
  void SetUp() override {
    if (!fast::ProcessorHas(GetParam())) {
      GTEST_SKIP() << "this processor does not run " << Name(GetParam())
                   << " code: its kernels are not tested here";
    }
    kernels_ = fast::ChooseRowKernels(GetParam());
    ASSERT_EQ(kernels_.instructionSet, GetParam());
  }

  // The last level on a working frame of arbitrary pixels, which the fast
  // engine must not read before it writes them (and must leave alone at
  // (0, 0)), against the plain engine's level e = 1; with the rows one after
  // the other in memory and, addressed with a pitch of -width, the other way
  // round, in frames of exactly their size, so that the sanitizers see any
  // word read beside them.
  void ExpectSameLastLevel(const std::vector<Pixel>& source, uint32_t width, uint32_t height,
                           float f, uint64_t seed) {
    const auto working = vasquil_test::RandomFrame(width, height, seed);
    std::vector<Pixel> plain = working;
    const FrameBuffers plainFrame{source.data(), plain.data(), width, height};
    plain::EdgePass(plainFrame, 1, f);
    plain::CentrePass(plainFrame, 1, f);
    for (CentreOrder order :
         {CentreOrder::kAdaptive, CentreOrder::kRows, CentreOrder::kWavefront}) {
      std::vector<Pixel> fast = working;
      fast::CleanLastLevel({source.data(), fast.data(), width, height}, f, kernels_, order);
      ExpectSameFrame(fast, plain, width,
                      Describe(width, height, f) + ", " + Name(GetParam()) + ", " + Name(order));
      if (HasFatalFailure()) return;
      const auto sourceTurned = TurnedOver(source, width, height);
      std::vector<Pixel> turned = TurnedOver(working, width, height);
      const size_t lastRow = size_t{height - 1} * width;
      fast::CleanLastLevel(
          {sourceTurned.data() + lastRow, turned.data() + lastRow, width, height, -int64_t{width}},
          f, kernels_, order);
      ExpectSameFrame(TurnedOver(turned, width, height), plain, width,
                      Describe(width, height, f) + ", " + Name(GetParam()) + ", " + Name(order) +
                          ", rows turned over in memory");
      if (HasFatalFailure()) return;
    }
  }

  fast::RowKernels kernels_{};
};

// Widths and heights around the vector widths (4, 8), the wavefront's band
// of sixteen rows and its blocks of four and eight steps.
TEST_P(FastEngine, FramesOfEverySizeClass) {
  const uint32_t sides[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 15, 16, 17, 18, 23, 24, 25, 33, 40};
  uint64_t seed = 100;
  for (uint32_t width : sides) {
    for (uint32_t height : sides) {
      for (float f : {0.5f, 0.95f, 0.999f, 0.0f, -0.5f, 1.0f}) {
        for (Picture picture : {Picture::kAnyPixels, Picture::kTieProne, Picture::kNoisy}) {
          seed += 2;
          ExpectSameLastLevel(MakeFrame(picture, width, height, seed), width, height, f, seed + 1);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST_P(FastEngine, LargerFramesAtTheThresholdsUsersPick) {
  struct Size {
    uint32_t width, height;
  };
  uint64_t seed = 300;
  for (Size size : {Size{640, 48}, Size{129, 257}, Size{1031, 19}, Size{300, 200}}) {
    for (Picture picture : {Picture::kNoisy, Picture::kHeavyNoise, Picture::kTieProne}) {
      const auto source = MakeFrame(picture, size.width, size.height, ++seed);
      for (int32_t thousandths : {500, 625, 900, 950, 990, 999}) {
        ExpectSameLastLevel(source, size.width, size.height, ThresholdFromThousandths(thousandths),
                            ++seed);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Every threshold a script or the dialog can give, on frames large enough
// for every vector and wavefront path, where blends and keeps mix.
TEST_P(FastEngine, EveryScriptThreshold) {
  const auto noisy = MakeFrame(Picture::kHeavyNoise, 41, 19, 7);
  const auto tieProne = MakeFrame(Picture::kTieProne, 41, 19, 8);
  for (int32_t thousandths = 1; thousandths <= 999; ++thousandths) {
    const float f = ThresholdFromThousandths(thousandths);
    ExpectSameLastLevel(noisy, 41, 19, f, thousandths);
    ExpectSameLastLevel(tieProne, 41, 19, f, thousandths + 1000);
    if (HasFatalFailure()) return;
  }
}

TEST_P(FastEngine, EveryKindOfThreshold) {
  uint64_t seed = 200;
  for (float f : vasquil_test::InterestingThresholds()) {
    for (Picture picture : {Picture::kAnyPixels, Picture::kTieProne, Picture::kFlat}) {
      seed += 2;
      ExpectSameLastLevel(MakeFrame(picture, 37, 29, seed), 37, 29, f, seed + 1);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_P(FastEngine, ManyRandomSizesAndThresholds) {
  vasquil_test::FrameRandom random(600);
  const auto thresholds = vasquil_test::InterestingThresholds();
  for (int i = 0; i < 300; ++i) {
    const uint32_t width = 1 + random.Below(random.Below(2) ? 12 : 90);
    const uint32_t height = 1 + random.Below(random.Below(2) ? 12 : 90);
    const auto picture = static_cast<Picture>(random.Below(5));
    const float f = random.Below(2) ? thresholds[random.Below(thresholds.size())]
                                    : static_cast<float>(random.Below(1200)) / 1000;
    const auto source = MakeFrame(picture, width, height, random.Next());
    ExpectSameLastLevel(source, width, height, f, random.Next());
    if (HasFatalFailure()) return;
  }
}

// What a binding that puts its own top bytes back sees: each row reported
// once, in order, holding its final value when it is reported; and top
// bytes changed in reported rows, and anything written over their source
// rows, change nothing else of the frame.
struct RowReports {
  const FrameBuffers* frame;
  const std::vector<Pixel>* plain;  // the result, rows one after the other
  uint64_t rowsReported = 0;
  uint64_t rowsWrong = 0;
  bool outOfOrder = false;

  static void Report(void* context, uint64_t first, uint64_t end) {
    auto& reports = *static_cast<RowReports*>(context);
    reports.outOfOrder |= first != reports.rowsReported || end <= first;
    reports.rowsReported = end;
    const uint32_t w = reports.frame->width;
    for (uint64_t r = first; r < end; ++r) {
      Pixel* row = reports.frame->WorkingRow(r);
      if (!std::equal(row, row + w, reports.plain->data() + r * w)) ++reports.rowsWrong;
      for (uint32_t k = 0; k < w; ++k) row[k] = (row[k] & 0xFFFFFF) | 0xA5000000;
      // The source rows too, which the run no longer reads.
      auto* sourceRow = const_cast<Pixel*>(reports.frame->SourceRow(r));
      std::fill(sourceRow, sourceRow + w, Pixel{0x5A5A5A5A} + static_cast<Pixel>(r));
    }
  }
};

TEST_P(FastEngine, RowsAreReportedOnceTheyAreFinished) {
  struct Case {
    uint32_t width, height;
    Picture picture;
  };
  const Case cases[] = {{1, 1, Picture::kNoisy},        {1, 9, Picture::kNoisy},
                        {9, 1, Picture::kAnyPixels},    {40, 40, Picture::kHeavyNoise},
                        {41, 19, Picture::kTieProne},   {300, 70, Picture::kNoisy},
                        {129, 57, Picture::kHeavyNoise}};
  uint64_t seed = 900;
  for (const Case& c : cases) {
    const auto source = MakeFrame(c.picture, c.width, c.height, ++seed);
    for (float f : {0.5f, 0.95f, 0.999f, 1.5f}) {
      std::vector<Pixel> plain = vasquil_test::RandomFrame(c.width, c.height, ++seed);
      std::vector<Pixel> start = plain;
      const FrameBuffers plainFrame{source.data(), plain.data(), c.width, c.height};
      plain::EdgePass(plainFrame, 1, f);
      plain::CentrePass(plainFrame, 1, f);
      for (CentreOrder order :
           {CentreOrder::kAdaptive, CentreOrder::kRows, CentreOrder::kWavefront}) {
        for (bool turned : {false, true}) {
          auto sourceIn = turned ? TurnedOver(source, c.width, c.height) : source;
          std::vector<Pixel> working = turned ? TurnedOver(start, c.width, c.height) : start;
          const size_t lastRow = turned ? size_t{c.height - 1} * c.width : 0;
          const FrameBuffers frame{sourceIn.data() + lastRow, working.data() + lastRow, c.width,
                                   c.height, turned ? -int64_t{c.width} : 0};
          RowReports reports{&frame, &plain};
          fast::CleanLastLevel(frame, f, kernels_, order, {RowReports::Report, &reports});
          const std::string what = Describe(c.width, c.height, f) + ", " + Name(GetParam()) + ", " +
                                   Name(order) + (turned ? ", rows turned over" : "");
          EXPECT_FALSE(reports.outOfOrder) << what;
          EXPECT_EQ(reports.rowsReported, c.height) << what;
          EXPECT_EQ(reports.rowsWrong, 0u) << what;
          if (turned) working = TurnedOver(working, c.width, c.height);
          std::vector<Pixel> expected = plain;
          for (Pixel& pixel : expected) pixel = (pixel & 0xFFFFFF) | 0xA5000000;
          ExpectSameFrame(working, expected, c.width, what);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(InstructionSets, FastEngine,
                         ::testing::Values(InstructionSet::kPlain, InstructionSet::kSse2,
                                           InstructionSet::kAvx2),
                         [](const auto& info) { return std::string(Name(info.param)); });

// The engine's entry against every level of the plain engine, for spacings
// from any 32-bit integer.
TEST(CleanFrame, EqualsEveryLevelOfThePlainEngine) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  vasquil_test::FrameRandom random(700);
  std::vector<int32_t> spacings = {kMin, -1, 0, 1, 2, 3, 5, 6, 63, 64, 65, 1 << 20, kMax - 1, kMax};
  for (int i = 0; i < 40; ++i) spacings.push_back(static_cast<int32_t>(random.Next()));
  for (int32_t spacing : spacings) {
    for (float threshold : vasquil_test::InterestingThresholds()) {
      const auto source = MakeFrame(Picture::kTieProne, 23, 19, random.Next());
      std::vector<Pixel> fast = source;
      std::vector<Pixel> plain = source;
      CleanFrame({source.data(), fast.data(), 23, 19}, threshold, spacing);
      plain::RunLevels({source.data(), plain.data(), 23, 19}, threshold, spacing);
      ExpectSameFrame(fast, plain, 23,
                      Describe(23, 19, threshold) + " spacing " + std::to_string(spacing));
      if (HasFatalFailure()) return;
    }
  }
}

// Only the last level reaches the picture: on the plain engine, which runs
// every level, each spacing gives spacing 2's frame; the fast engine, which
// runs the last level alone, gives it too.
TEST(CleanFrame, EverySpacingGivesSpacingTwosFrame) {
  const int32_t spacings[] = {2, 3, 4, 5, 7, 8, 64, 1 << 30, std::numeric_limits<int32_t>::max()};
  uint64_t seed = 800;
  for (auto [width, height] : {std::pair{8u, 8u}, {37u, 21u}, {64u, 48u}}) {
    for (float threshold : {0.5f, 0.9f, 0.999f}) {
      const auto source = MakeFrame(Picture::kAnyPixels, width, height, ++seed);
      std::vector<Pixel> reference = source;
      plain::RunLevels({source.data(), reference.data(), width, height}, threshold, 2);
      EXPECT_NE(reference, source);
      for (int32_t spacing : spacings) {
        const std::string what =
            Describe(width, height, threshold) + " spacing " + std::to_string(spacing);
        std::vector<Pixel> plain = source;
        plain::RunLevels({source.data(), plain.data(), width, height}, threshold, spacing);
        ExpectSameFrame(plain, reference, width, "plain engine, " + what);
        std::vector<Pixel> fast = source;
        CleanFrame({source.data(), fast.data(), width, height}, threshold, spacing);
        ExpectSameFrame(fast, reference, width, "fast engine, " + what);
      }
    }
  }
}

}  // namespace
}  // namespace vasquil
