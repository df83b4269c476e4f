// Whole frames through the fast engine and through the plain one: the same
// bits for every size, threshold and spacing, level by level and run by run.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/fast_engine.h"
#include "engine/plain_engine.h"
#include "interesting_values.h"
#include "support/synthetic_frames.h"

namespace vasquil {
namespace {

// The random test casts a draw below 4 to this type, so a new picture is reached there only if
// that bound is raised too.
enum class Picture { kAnyPixels, kNoisy, kTieProne, kFlat };

// The same arguments give the same frame, so a failing case can be repeated from its seed.
std::vector<Pixel> MakeFrame(Picture picture, uint32_t width, uint32_t height, uint64_t seed) {
  switch (picture) {
    case Picture::kAnyPixels:
      return vasquil_test::RandomFrame(width, height, seed);
    case Picture::kNoisy:
      return vasquil_test::NoisyPicture(width, height, 12, seed);
    case Picture::kTieProne:
      return vasquil_test::TieProneFrame(width, height, seed);
    case Picture::kFlat:
      break;
  }
  // Runs of equal pixels and of zeros, where every ratio is 1 or 0.
  auto frame = vasquil_test::RandomFrame(width, height, seed);
  // Works in runs of seven pixels: of each 21, the first seven become 0 and the other fourteen
  // keep only their top byte. Index 6 is cleared whole, index 7 keeps its top byte.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = (i / 7) % 3 == 0 ? 0 : frame[i] & 0xFF000000;
  return frame;
}

// Adds the bit pattern because to_string prints six decimals: 1e-30 and the smallest subnormal
// would both read 0.000000, and NaNs with different bits would look alike.
std::string Describe(uint32_t width, uint32_t height, float threshold, int32_t spacing) {
  uint32_t bits;
  std::memcpy(&bits, &threshold, sizeof bits);
  return std::to_string(width) + "x" + std::to_string(height) + " threshold " +
         std::to_string(threshold) + " (bits " + std::to_string(bits) + ") spacing " +
         std::to_string(spacing);
}

// Both engines from the same working frame, which need not be a copy of the
// source: a single level must also leave every position off its grid alone
// and read what earlier levels left there.
template <typename RunFast, typename RunPlain>
void ExpectSameFrames(const std::vector<Pixel>& source, const std::vector<Pixel>& working,
                      uint32_t width, uint32_t height, RunFast&& runFast, RunPlain&& runPlain,
                      const std::string& what) {
  // Each engine writes into its own copy, since the passes work in place; the source is shared and
  // only read.
  std::vector<Pixel> fast = working;
  std::vector<Pixel> plain = working;
  runFast(FrameBuffers{source.data(), fast.data(), width, height});
  runPlain(FrameBuffers{source.data(), plain.data(), width, height});
  ASSERT_EQ(fast.size(), plain.size());
  // Stops at the first difference instead of reporting every pixel after it. A failed ASSERT
  // returns from this helper only, so the caller's loops go on to their next case.
  for (size_t i = 0; i < fast.size(); ++i) {
    ASSERT_EQ(fast[i], plain[i]) << what << ": first difference at row " << i / width << ", column "
                                 << i % width;
  }
}

// The fast engine runs with eight-pixel vectors where the processor has
// them and four-pixel ones everywhere, and levels above the last on compact
// rows or on the frame itself; every way must give the plain frames.
constexpr fast::EnginePaths kPaths[] = {
    {.wide = true, .compact = true},
    {.wide = false, .compact = true},
    {.wide = true, .compact = false},
    {.wide = false, .compact = false},
};

// The wide flag is only a request, hence "where available": on a processor without those vectors,
// both settings may take the same route.
std::string Describe(fast::EnginePaths paths) {
  return std::string(paths.wide ? " (eight-pixel vectors where available"
                                : " (four-pixel vectors") +
         (paths.compact ? ", compact rows)" : ", on the frame)");
}

// The working frame starts as a copy of the source, so a spacing that yields no level must hand
// the source back unchanged.
void ExpectSameRun(const std::vector<Pixel>& source, uint32_t width, uint32_t height,
                   float threshold, int32_t spacing) {
  for (fast::EnginePaths paths : kPaths) {
    ExpectSameFrames(
        source, source, width, height,
        [&](const FrameBuffers& frame) { fast::RunLevels(frame, threshold, spacing, paths); },
        [&](const FrameBuffers& frame) { plain::RunLevels(frame, threshold, spacing); },
        Describe(width, height, threshold, spacing) + Describe(paths));
  }
}

// Takes e and f as they are, bypassing the schedule, so distances and thresholds that no halving
// would produce can be tried.
void ExpectSameLevel(const std::vector<Pixel>& source, const std::vector<Pixel>& working,
                     uint32_t width, uint32_t height, uint32_t e, float f) {
  for (fast::EnginePaths paths : kPaths) {
    ExpectSameFrames(
        source, working, width, height,
        [&](const FrameBuffers& frame) { fast::RunLevel(frame, e, f, paths); },
        [&](const FrameBuffers& frame) {
          // The edge pass must come first: it reads the source alone, while the centre pass reads
          // neighbours from the working frame, including those the edge pass has just written.
          plain::EdgePass(frame, e, f);
          plain::CentrePass(frame, e, f);
        },
        "one level, e " + std::to_string(e) + ", " + Describe(width, height, f, 0) +
            Describe(paths));
  }
}

TEST(FastEngine, OneLevelOnFramesAroundMultiplesOfTheDistance) {
  uint64_t seed = 100;
  for (uint32_t e : {1u, 2u, 3u, 4u, 5u, 8u}) {
    // Sizes sit on both sides of the limits. Below 2 * e the centre pass has no position; at
    // exactly 2 * e its right neighbour wraps. With e = 4 and width 8, column 4 looks at column 8,
    // the next row's first pixel.
    for (uint32_t width :
         {1u, e, e + 1, 2 * e - 1, 2 * e, 2 * e + 1, 5 * e, 5 * e + 1, 7 * e - 1}) {
      for (uint32_t height : {1u, e, e + 1, 2 * e, 2 * e + 1, 4 * e - 1, 6 * e}) {
        for (float f : {0.5f, 0.25f, 0.9f, -0.5f, 0.0f}) {
          for (Picture picture : {Picture::kAnyPixels, Picture::kTieProne, Picture::kNoisy}) {
            // A fresh seed for each frame keeps the working frame unlike the source, so reading
            // from the wrong one shows up.
            const auto source = MakeFrame(picture, width, height, ++seed);
            const auto working = vasquil_test::RandomFrame(width, height, ++seed);
            ExpectSameLevel(source, working, width, height, e, f);
          }
        }
      }
    }
  }
}

// The last level alone decides the output, so whole runs cannot show a
// fault in how the earlier levels share their sweep; schedules that stop
// before it, from a working frame unlike the source, can.
TEST(FastEngine, LevelsSweptTogetherMatchLevelsOneAfterAnother) {
  using Schedule = std::vector<fast::LevelSpec>;
  // Not limited to what halving yields: distances also repeat or grow again, as in 3, 1, 2, 1, so
  // a shared sweep cannot rely on each level being finer than the one before.
  const Schedule schedules[] = {
      {{2, 0.25f}},
      {{4, 0.0625f}, {2, 0.25f}},
      {{32, 0.3f}, {16, 0.2f}, {8, 0.9f}, {4, 0.5f}, {2, 0.7f}},
      {{5, 0.1f}, {2, 0.4f}},
      {{6, 0.6f}, {3, 0.8f}},
      {{3, 0.9f}, {1, 0.2f}, {2, 0.5f}, {1, 0.95f}},
      {{1, 0.5f}, {1, 0.9f}, {1, 0.3f}},
  };
  uint64_t seed = 150;
  for (const Schedule& schedule : schedules) {
    // 13000 columns: too wide for every level's compact rows to fit the
    // run's allowance, so levels on compact rows and on the frame share the sweep.
    for (auto [width, height] :
         {std::pair{37u, 101u}, {64u, 64u}, {12u, 200u}, {200u, 9u}, {13000u, 9u}}) {
      for (Picture picture : {Picture::kAnyPixels, Picture::kNoisy, Picture::kTieProne}) {
        const auto source = MakeFrame(picture, width, height, ++seed);
        const auto working = vasquil_test::RandomFrame(width, height, ++seed);
        for (fast::EnginePaths paths : kPaths) {
          ExpectSameFrames(
              source, working, width, height,
              [&](const FrameBuffers& frame) {
                fast::RunLevelsTogether(frame, schedule.data(), schedule.size(), paths);
              },
              [&](const FrameBuffers& frame) {
                // The reference finishes each level over the whole frame before starting the next;
                // a shared sweep must give the same result although its levels overlap.
                for (const fast::LevelSpec& level : schedule) {
                  plain::EdgePass(frame, level.e, level.f);
                  plain::CentrePass(frame, level.e, level.f);
                }
              },
              "levels swept together, first e " + std::to_string(schedule.front().e) + ", " +
                  Describe(width, height, 0, 0) + Describe(paths));
        }
      }
    }
  }
}

// Each threshold is used directly as f. A whole run would first raise it to a power, which hides
// some kinds: -0.5 becomes 0.0625 at e = 4.
TEST(FastEngine, OneLevelAtEveryKindOfThreshold) {
  uint64_t seed = 200;
  for (float f : vasquil_test::InterestingThresholds()) {
    for (uint32_t e : {1u, 2u, 3u, 7u}) {
      for (Picture picture : {Picture::kAnyPixels, Picture::kTieProne, Picture::kFlat}) {
        const auto source = MakeFrame(picture, 37, 29, ++seed);
        ExpectSameLevel(source, vasquil_test::RandomFrame(37, 29, ++seed), 37, 29, e, f);
      }
    }
  }
}

TEST(FastEngine, WholeRunsOnLargerFrames) {
  struct Size {
    uint32_t width, height;
  };
  uint64_t seed = 300;
  for (Size size : {Size{640, 48}, Size{129, 257}, Size{1024, 16}, Size{300, 200}}) {
    for (Picture picture : {Picture::kNoisy, Picture::kAnyPixels, Picture::kTieProne}) {
      const auto source = MakeFrame(picture, size.width, size.height, ++seed);
      for (float threshold : {0.5f, 0.3f, 0.625f, 0.95f}) {
        // The spacing of 64 starts at e = 32, so on the frame 16 rows high the levels at 32 and 16
        // have no centre position and only the edge pass writes.
        for (int32_t spacing : {2, 4, 7, 16, 64}) {
          ExpectSameRun(source, size.width, size.height, threshold, spacing);
        }
      }
    }
  }
}

// A single row or column never has a centre position, even at e = 1. Two lines are just enough for
// one at e = 1, where the neighbour below or to the right lies past the edge.
TEST(FastEngine, ThinFrames) {
  uint64_t seed = 400;
  for (uint32_t length : {1u, 2u, 3u, 4u, 5u, 17u, 64u, 1000u}) {
    for (Picture picture : {Picture::kAnyPixels, Picture::kTieProne, Picture::kFlat}) {
      const auto line = MakeFrame(picture, length, 1, ++seed);
      for (float threshold : {0.5f, 0.0f, -1.0f, 2.0f}) {
        for (int32_t spacing : {2, 3, 8, 33}) {
          ExpectSameRun(line, length, 1, threshold, spacing);
          // The same pixels serve as a column, since swapping width and height keeps their count.
          ExpectSameRun(line, 1, length, threshold, spacing);
          const auto twoLines = MakeFrame(picture, length, 2, ++seed);
          ExpectSameRun(twoLines, length, 2, threshold, spacing);
          ExpectSameRun(twoLines, 2, length, threshold, spacing);
        }
      }
    }
  }
}

TEST(FastEngine, ExtremeSpacingsAndThresholds) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  uint64_t seed = 500;
  // Spacings below 2 run no level. The largest two both start at e = 2^30 - 1, where a row offset
  // of e * 23 no longer fits in 32 bits, so position arithmetic must not wrap back into the frame.
  for (int32_t spacing : {kMin, -1, 0, 1, 2, 3, 5, 6, 63, 64, 65, 1 << 20, kMax - 1, kMax}) {
    for (float threshold : vasquil_test::InterestingThresholds()) {
      const auto source = MakeFrame(Picture::kTieProne, 23, 19, ++seed);
      ExpectSameRun(source, 23, 19, threshold, spacing);
    }
  }
}

TEST(FastEngine, ManyRandomSizesAndSettings) {
  // The fixed seed makes all 300 cases the same on every run of a build.
  vasquil_test::FrameRandom random(600);
  const auto thresholds = vasquil_test::InterestingThresholds();
  for (int i = 0; i < 300; ++i) {
    // About half the sizes are at most 8, where vectors barely fit and edges dominate; the rest
    // reach 90. Adding 1 rules out empty frames.
    const uint32_t width = 1 + random.Below(random.Below(2) ? 8 : 90);
    const uint32_t height = 1 + random.Below(random.Below(2) ? 8 : 90);
    const auto picture = static_cast<Picture>(random.Below(4));
    // Half the thresholds come from the edge list, the others from 0 to 1.199 in thousandths, so
    // some of these also pass 1.
    const float threshold = random.Below(2) ? thresholds[random.Below(thresholds.size())]
                                            : static_cast<float>(random.Below(1200)) / 1000;
    // Small spacings give levels that fit the frame; a raw draw above INT32_MAX turns negative in
    // the cast and runs none.
    const auto spacing = static_cast<int32_t>(random.Below(2) ? random.Below(70) : random.Next());
    ExpectSameRun(MakeFrame(picture, width, height, random.Next()), width, height, threshold,
                  spacing);
  }
}

}  // namespace
}  // namespace vasquil
