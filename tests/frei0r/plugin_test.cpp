// The frei0r plugin file as frei0r hosts load it: its description, its two
// parameters and their mapping onto the module's settings, and its frames
// against the module run inside our host.
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "loaded_plugin.h"
#include "module_reference.h"
#include "support/floating_point_probe.h"
#include "support/synthetic_frames.h"
#include "vasquil_version.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VASQUIL_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VASQUIL_UNDER_SANITIZER 1
#endif
#endif

namespace {

using vasquil_frei0r_test::ExpectedFromModule;
using vasquil_frei0r_test::PluginInstance;
using vasquil_frei0r_test::PluginUnderTest;
using vasquil_test::NoisyPicture;

constexpr int kThreshold = 0;
constexpr int kSpacing = 1;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(Frei0rPlugin, DescribesItselfAsTheVasquilFilter) {
  const auto& plugin = PluginUnderTest();
  // MLT calls init twice and deinit never; others pair them. Any order works.
  EXPECT_EQ(plugin.init(), 1);
  EXPECT_EQ(plugin.init(), 1);
  plugin.deinit();
  plugin.deinit();
  EXPECT_EQ(plugin.init(), 1);

  f0r_plugin_info_t info{};
  plugin.getPluginInfo(&info);
  EXPECT_STREQ(info.name, "Vasquil");
  EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
  EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
  EXPECT_EQ(info.frei0r_version, 1);
  EXPECT_EQ(info.major_version, VASQUIL_VERSION_MAJOR);
  EXPECT_EQ(info.minor_version, VASQUIL_VERSION_MINOR);
  EXPECT_EQ(info.num_params, 2);
  ASSERT_NE(info.author, nullptr);
  ASSERT_NE(info.explanation, nullptr);
  EXPECT_NE(std::string(info.explanation).find(VASQUIL_VERSION), std::string::npos);

  const struct {
    int index;
    const char* name;
    const char* explanationHas;
  } parameters[] = {{kThreshold, "threshold", "thousandths"},
                    {kSpacing, "initial spacing", "the picture does not depend on it"}};
  for (const auto& expected : parameters) {
    f0r_param_info_t param{};
    plugin.getParamInfo(&param, expected.index);
    EXPECT_STREQ(param.name, expected.name);
    EXPECT_EQ(param.type, F0R_PARAM_DOUBLE);
    ASSERT_NE(param.explanation, nullptr);
    EXPECT_NE(std::string(param.explanation).find(expected.explanationHas), std::string::npos)
        << param.explanation;
  }
}

// Each row sets one parameter on a fresh instance, or after a first value,
// and reads it back.
TEST(Frei0rParameters, MapOntoTheSettingsRanges) {
  const struct {
    int index;
    double first;  // set before `value`; NaN for none
    double value;
    double readBack;
  } cases[] = {
      // threshold: the nearest thousandth, clamped to 1..999
      {kThreshold, kNaN, kNaN, 0.5},  // the default
      {kThreshold, kNaN, 0.95, 0.95},
      {kThreshold, kNaN, 0.9504, 0.95},
      {kThreshold, kNaN, 0.9506, 0.951},
      {kThreshold, kNaN, 0.033, 0.033},
      {kThreshold, kNaN, 0.001, 0.001},
      {kThreshold, kNaN, 0.999, 0.999},
      {kThreshold, kNaN, 0.0, 0.001},
      {kThreshold, kNaN, 0.0004, 0.001},
      {kThreshold, kNaN, 1.0, 0.999},
      {kThreshold, kNaN, 0.9996, 0.999},
      {kThreshold, kNaN, 1000.0, 0.999},  // ffmpeg passes values unclamped
      {kThreshold, kNaN, -5.0, 0.001},
      {kThreshold, kNaN, 1e300, 0.999},
      {kThreshold, kNaN, -kInfinity, 0.001},
      {kThreshold, kNaN, kInfinity, 0.999},
      {kThreshold, 0.25, kNaN, 0.25},  // NaN keeps the value
      // initial spacing: 2^k, k = clamp(round(10 x value), 1, 10), read as k / 10
      {kSpacing, kNaN, kNaN, 0.2},  // the default, 4
      {kSpacing, kNaN, 0.1, 0.1},
      {kSpacing, kNaN, 0.34, 0.3},
      {kSpacing, kNaN, 0.36, 0.4},
      {kSpacing, kNaN, 1.0, 1.0},
      {kSpacing, kNaN, 0.0, 0.1},
      {kSpacing, kNaN, 0.04, 0.1},
      {kSpacing, kNaN, 7.0, 1.0},
      {kSpacing, kNaN, -1.0, 0.1},
      {kSpacing, kNaN, kInfinity, 1.0},
      {kSpacing, 0.7, kNaN, 0.7},
  };
  const auto& plugin = PluginUnderTest();
  for (const auto& c : cases) {
    f0r_instance_t instance = plugin.construct(16, 16);
    ASSERT_NE(instance, nullptr);
    if (!std::isnan(c.first)) plugin.Set(instance, c.index, c.first);
    if (!std::isnan(c.value) || !std::isnan(c.first)) plugin.Set(instance, c.index, c.value);
    EXPECT_EQ(plugin.Get(instance, c.index), c.readBack)
        << "parameter " << c.index << " set to " << c.first << ", " << c.value;
    plugin.destruct(instance);
  }
}

TEST(Frei0rParameters, EveryThousandthReadsBackAsItself) {
  const auto& plugin = PluginUnderTest();
  PluginInstance instance(8, 8);
  for (int n = 1; n <= 999; ++n) {
    ASSERT_EQ(plugin.Set(instance.get(), kThreshold, n / 1000.0), n / 1000.0) << n;
  }
  for (int k = 1; k <= 10; ++k) {
    ASSERT_EQ(plugin.Set(instance.get(), kSpacing, k / 10.0), k / 10.0) << k;
  }
}

// The threshold a parameter sets is the one Config(N, ...) stores, to the
// bit: the frames are the module's for that script call.
TEST(Frei0rParameters, ThresholdIsStoredAsTheScriptCallStoresIt) {
  const int32_t width = 48, height = 40;
  const auto frame = NoisyPicture(width, height, 60, 3);
  const struct {
    double threshold;
    double spacing;
    int32_t thousandths;
    int32_t scriptSpacing;
  } cases[] = {{0.95, 0.2, 950, 4}, {0.9504, 0.1, 950, 2}, {0.033, 1.0, 33, 1024},
               {0.5, 0.3, 500, 8},  {0.0004, 0.2, 1, 4},   {1000.0, 0.2, 999, 4},
               {-5.0, 0.2, 1, 4},   {0.257, 0.5, 257, 32}, {0.999, 0.2, 999, 4}};
  for (const auto& c : cases) {
    PluginInstance instance(width, height, c.threshold, c.spacing);
    EXPECT_EQ(instance.Update(frame),
              ExpectedFromModule(frame, width, height, c.thousandths, c.scriptSpacing))
        << c.threshold << " " << c.spacing;
  }
}

// The frames a host hands over: alpha all over the place, opaque (most
// video), and opaque but for the frame's last pixel, whose alpha must come
// back as it went in.
enum class Alpha { kVaried, kOpaque, kOpaqueButLast };

std::vector<uint32_t> FrameWith(Alpha alpha, int32_t width, int32_t height, uint64_t seed) {
  auto frame = NoisyPicture(width, height, 50, seed);
  if (alpha == Alpha::kVaried) return frame;
  for (uint32_t& pixel : frame) pixel |= 0xFF000000u;
  if (alpha == Alpha::kOpaqueButLast) frame.back() &= 0xFEFFFFFFu;
  return frame;
}

TEST(Frei0rFrames, EqualToTheModuleInsideItsHost) {
  // Hosts ignore frei0r's multiple-of-8 rule: sizes like these reach plugins.
  // Odd and even heights: the rows are turned over from both ends.
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 1}, {2, 1}, {1, 9}, {7, 5}, {640, 24}, {1001, 7}, {333, 217}, {64, 64}};
  for (const auto [width, height] : sizes) {
    for (const int32_t thousandths : {950, 500}) {
      PluginInstance instance(width, height, thousandths / 1000.0);
      // Different frames through one instance: the kept working memory
      // carries nothing from one frame to the next.
      uint64_t seed = 0;
      for (const Alpha alpha : {Alpha::kVaried, Alpha::kOpaque, Alpha::kVaried,
                                Alpha::kOpaqueButLast, Alpha::kOpaque}) {
        const auto frame = FrameWith(alpha, width, height, ++seed);
        ASSERT_EQ(instance.Update(frame), ExpectedFromModule(frame, width, height, thousandths, 4))
            << width << "x" << height << " at " << thousandths << ", frame " << seed;
      }
    }
  }
}

TEST(Frei0rFrames, SameBufferInAndOutAndTheSecondUpdateEntry) {
  const int32_t width = 333, height = 217;
  for (const Alpha alpha : {Alpha::kVaried, Alpha::kOpaque, Alpha::kOpaqueButLast}) {
    const auto frame = FrameWith(alpha, width, height, 11);
    const auto expected = ExpectedFromModule(frame, width, height, 950, 4);
    PluginInstance instance(width, height, 0.95);

    std::vector<uint32_t> buffer = frame;
    PluginUnderTest().update(instance.get(), 0.0, buffer.data(), buffer.data());
    EXPECT_EQ(buffer, expected) << static_cast<int>(alpha);

    std::vector<uint32_t> out(frame.size());
    PluginUnderTest().update2(instance.get(), 1.0, frame.data(), nullptr, nullptr, out.data());
    EXPECT_EQ(out, expected) << static_cast<int>(alpha);
  }
}

// Hosts construct throw-away instances while they scan their plugins, so an
// instance holds no frame-sized memory until its first frame.
TEST(Frei0rFrames, WorkingMemoryIsReservedOnTheFirstUpdate) {
#ifdef VASQUIL_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizers' own heap does not report through mallinfo2";
#else
  const unsigned width = 2000, height = 2000;
  const size_t frameBytes = size_t{width} * height * 4;
  const auto frame = NoisyPicture(width, height, 30, 5);
  std::vector<uint32_t> out(frame.size());
  auto heldBytes = [] {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  const size_t before = heldBytes();
  f0r_instance_t instance = PluginUnderTest().construct(width, height);
  const size_t constructed = heldBytes();
  PluginUnderTest().update(instance, 0.0, frame.data(), out.data());
  const size_t updated = heldBytes();
  PluginUnderTest().destruct(instance);
  EXPECT_LT(constructed - before, size_t{64} * 1024);
  // The source frame; the host's output frame is the working frame.
  EXPECT_GE(updated - before, frameBytes);
#endif
}

// Frames of 2^28 pixels or more, the module's limit, pass through unchanged,
// among them sizes whose pixel count wraps to a small number in 32 bits. The
// frames are mapped but never touched beyond their first pages.
TEST(Frei0rFrames, FramesBeyondTheModulesLimitPassThrough) {
  const struct {
    unsigned width, height;
  } sizes[] = {{1u << 14, 1u << 14}, {1u << 28, 1}, {1u << 16, 1u << 16}, {65537, 65535}};
  for (const auto [width, height] : sizes) {
    const size_t bytes = size_t{width} * height * 4;
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED) << width << "x" << height;
    auto* pixels = static_cast<uint32_t*>(mapped);
    const auto start = NoisyPicture(256, 64, 80, 7);
    std::memcpy(pixels, start.data(), start.size() * 4);

    f0r_instance_t instance = PluginUnderTest().construct(width, height);
    ASSERT_NE(instance, nullptr);
    double threshold = 0.95;
    PluginUnderTest().setParamValue(instance, &threshold, kThreshold);
    PluginUnderTest().update(instance, 0.0, pixels, pixels);
    PluginUnderTest().destruct(instance);
    EXPECT_EQ(std::memcmp(pixels, start.data(), start.size() * 4), 0) << width << "x" << height;
    munmap(mapped, bytes);
  }
}

// With too little memory left for its working frames the plugin passes the
// frame through, and cleans it once the memory is there.
TEST(Frei0rFrames, FailedReservationPassesTheFrameThrough) {
#ifdef VASQUIL_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizers' heaps end the program on a failed reservation";
#else
  const int32_t width = 2048, height = 2048;
  const auto frame = NoisyPicture(width, height, 50, 13);
  const auto expected = ExpectedFromModule(frame, width, height, 950, 4);
  ASSERT_NE(frame, expected);
  auto run = [&] {
    std::vector<uint32_t> out(frame.size(), 0);
    PluginInstance instance(width, height, 0.95);
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    if (pages == 0) std::_Exit(3);
    // Room for small reservations, not for a 16 MiB frame.
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(pages) * 4096 + 4 * 1024 * 1024;
    setrlimit(RLIMIT_AS, &tight);
    PluginUnderTest().update(instance.get(), 0.0, frame.data(), out.data());
    setrlimit(RLIMIT_AS, &saved);
    if (out != frame) std::_Exit(1);
    PluginUnderTest().update(instance.get(), 0.0, frame.data(), out.data());
    std::_Exit(out == expected ? 0 : 2);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
#endif
}

// The host may leave any floating-point state: the frames and the parameter
// rounding are the same, and the host gets its state back.
TEST(Frei0rFrames, IndependentOfTheHostsFloatingPointState) {
  const int32_t width = 40, height = 30;
  const auto frame = NoisyPicture(width, height, 40, 9);
  const auto expected = ExpectedFromModule(frame, width, height, 951, 4);
  const auto hostile = vasquil_test::HostileFloatingPointState();
  std::vector<uint32_t> got;
  double readBack = 0;
  vasquil_test::FloatingPointState after{};
  {
    vasquil_test::ScopedState state(hostile);
    f0r_instance_t instance = PluginUnderTest().construct(width, height);
    double threshold = 0.9506;
    PluginUnderTest().setParamValue(instance, &threshold, kThreshold);
    PluginUnderTest().getParamValue(instance, &readBack, kThreshold);
    got.assign(frame.size(), 0);
    PluginUnderTest().update(instance, 0.0, frame.data(), got.data());
    PluginUnderTest().destruct(instance);
    after = vasquil_test::CurrentFloatingPointState();
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(readBack, 0.951);
  EXPECT_EQ(after, hostile) << std::hex << after.mxcsr << " " << after.x87Control;
}

TEST(Frei0rFrames, EmptyFramesAndMissingBuffersAreLeftAlone) {
  const auto& plugin = PluginUnderTest();
  for (const auto& [width, height] : {std::pair{0u, 0u}, {0u, 5u}, {5u, 0u}}) {
    f0r_instance_t instance = plugin.construct(width, height);
    ASSERT_NE(instance, nullptr);
    uint32_t pixel = 42;
    plugin.update(instance, 0.0, &pixel, &pixel);
    EXPECT_EQ(pixel, 42u);
    plugin.destruct(instance);
  }
  f0r_instance_t instance = plugin.construct(4, 4);
  plugin.update(instance, 0.0, nullptr, nullptr);
  plugin.destruct(instance);
}

}  // namespace
