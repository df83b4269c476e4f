// A whole run through the module file, as the host calls it.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "engine/plain/plain_engine.h"
#include "host_bitmap.h"
#include "support/floating_point_probe.h"
#include "support/module_under_test.h"
#include "support/synthetic_frames.h"

namespace {

using vasquil_test::CleanThroughHost;
using vasquil_test::NoisyPicture;
using vasquil_test::RandomFrame;

// The module's output equals the plain engine's, run directly on the pixels.
TEST(FilterRun, MatchesTheEngineRunDirectly) {
  struct Case {
    uint32_t width, height;
    float threshold;
    int32_t spacing;
  };
  const Case cases[] = {{1, 1, 0.5f, 4},    {2, 1, 0.5f, 2},   {1, 5, 0.9f, 8},   {7, 3, 0.5f, 4},
                        {33, 17, 0.6f, 16}, {64, 48, 0.3f, 5}, {16, 16, 1.5f, 4}, {9, 9, -0.5f, 7}};
  for (const Case& c : cases) {
    const auto source = NoisyPicture(c.width, c.height, 20, c.width * c.height);
    std::vector<uint32_t> expected = source;
    vasquil::plain::RunLevels({source.data(), expected.data(), c.width, c.height}, c.threshold,
                              c.spacing);
    EXPECT_EQ(CleanThroughHost(source, c.width, c.height, {c.threshold, c.spacing}), expected)
        << c.width << "x" << c.height;
  }
}

TEST(FilterRun, EverySpacingOfTwoOrMoreGivesTheSameFrame) {
  for (float threshold : {0.5f, 0.9f, 0.2f}) {
    for (auto [w, h] : {std::pair{8, 8}, {37, 21}}) {
      // Any pixels at all: a smooth picture keeps nearly every pixel.
      const auto source = RandomFrame(w, h, 77);
      const auto reference = CleanThroughHost(source, w, h, {threshold, 2});
      EXPECT_NE(reference, source);
      for (int32_t spacing : {3, 4, 5, 8, 16, 1000, INT32_MAX}) {
        EXPECT_EQ(CleanThroughHost(source, w, h, {threshold, spacing}), reference)
            << w << "x" << h << " threshold " << threshold << " spacing " << spacing;
      }
    }
  }
}

TEST(FilterRun, SpacingOfOneOrLessCopiesTheSource) {
  const auto source = RandomFrame(13, 11, 3);
  for (int32_t spacing : {1, 0, -1, -4, INT32_MIN}) {
    EXPECT_EQ(CleanThroughHost(source, 13, 11, {0.5f, spacing}), source) << spacing;
  }
}

TEST(FilterRun, FirstPixelAndOnePixelFramesComeOutAsTheyWent) {
  for (int32_t spacing : {2, 4, 7, 64}) {
    for (float threshold : {0.0f, 0.5f, 1.0f, 10.0f}) {
      const auto source = RandomFrame(19, 6, spacing);
      EXPECT_EQ(CleanThroughHost(source, 19, 6, {threshold, spacing})[0], source[0]);
      EXPECT_EQ(CleanThroughHost({0xA1B2C3D4}, 1, 1, {threshold, spacing}),
                std::vector<uint32_t>{0xA1B2C3D4});
    }
  }
}

// Frames the engine cannot take are passed through by the destination's own
// blit, and the run still answers 0.
TEST(FilterRun, FramesItCannotCleanArePassedThrough) {
  vhost::FilterInstance instance(vasquil_test::ModuleUnderTest());
  auto source = RandomFrame(8, 8, 4);
  const auto run = [&](vhost::Bitmap& from, vhost::Bitmap& to) { return instance.Run(&from, &to); };
  {  // 24-bit frames
    std::vector<unsigned char> in(8 * 8 * 3, 0x5A), out(8 * 8 * 3, 0);
    vhost::Bitmap from(in.data(), 8, 8, 24), to(out.data(), 8, 8, 24);
    EXPECT_EQ(run(from, to), 0);
    EXPECT_EQ(out, in);
  }
  {  // a smaller destination receives the clipped source
    std::vector<uint32_t> out(4 * 4, 0);
    vhost::Bitmap from(source.data(), 8, 8, 32), to(out.data(), 4, 4, 32);
    EXPECT_EQ(run(from, to), 0);
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(out[r * 4 + k], source[r * 8 + k]);
    }
  }
  for (auto [w, h] : {std::pair{0, 8}, {8, 0}, {-3, 8}, {8, -1}}) {
    std::vector<uint32_t> out(64, 7);
    vhost::Bitmap from(source.data(), w, h, 32), to(out.data(), w, h, 32);
    EXPECT_EQ(run(from, to), 0);
    EXPECT_EQ(out, std::vector<uint32_t>(64, 7)) << w << "x" << h;
  }
}

// The host may leave any floating-point state; the frame's bits are the same
// and the host gets its own state back.
TEST(FilterRun, IndependentOfTheHostsFloatingPointState) {
  const auto source = NoisyPicture(40, 30, 25, 9);
  for (const FilterSettings settings : {FilterSettings{0.9f, 16}, {0.625f, 2}, {0.505f, 4}}) {
    const auto expected = CleanThroughHost(source, 40, 30, settings);
    const auto hostile = vasquil_test::HostileFloatingPointState();
    std::vector<uint32_t> got;
    vasquil_test::FloatingPointState after{};
    {
      vasquil_test::ScopedState state(hostile);
      got = CleanThroughHost(source, 40, 30, settings);
      after = vasquil_test::CurrentFloatingPointState();
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(after, hostile) << std::hex << after.mxcsr << " " << after.x87Control;
  }
}

// Each instance has its own threshold, from one where nearly every pixel
// keeps to ones where most blend (the engine's other kernels), so a run that
// saw another's settings or working frame would give another frame.
TEST(FilterRun, InstancesOnSeveralThreadsRunSafelyAtOnce) {
  const auto source = NoisyPicture(96, 64, 30, 10);
  const FilterSettings settings[] = {{0.5f, 8},   {0.9f, 4},   {0.95f, 2},
                                     {0.99f, 16}, {0.999f, 8}, {0.5f, 2}};
  std::vector<std::vector<uint32_t>> expected, results(std::size(settings));
  for (const FilterSettings& s : settings) expected.push_back(CleanThroughHost(source, 96, 64, s));
  std::vector<std::thread> threads;
  vhost::LoadedModule& module = vasquil_test::ModuleUnderTest();
  for (size_t i = 0; i < std::size(settings); ++i) {
    threads.emplace_back([&, i] {
      vhost::FilterInstance instance(module);
      instance.setSettings(settings[i]);
      results[i].assign(source.size(), 0);
      for (int frame = 0; frame < 5; ++frame)
        instance.Run(source.data(), results[i].data(), 96, 64);
    });
  }
  for (auto& thread : threads) thread.join();
  for (size_t i = 0; i < std::size(settings); ++i) {
    EXPECT_EQ(results[i], expected[i]) << "threshold " << settings[i].threshold;
  }
  EXPECT_NE(expected[0], expected[4]);
}

}  // namespace
