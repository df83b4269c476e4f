// Fixed frames and settings with the checksum of each destination. Every
// build, on every target, must give exactly these frames.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/floating_point_probe.h"
#include "support/module_under_test.h"
#include "support/synthetic_frames.h"

namespace {

// Pins a 64-bit checksum for each combination of frame and settings; the frames are generated from
// a size, a kind and a seed rather than stored. Both tests take the same path: make the row's
// source, run it through the module with the row's threshold and spacing, and reduce the
// destination to a checksum. They differ only in the floating-point state around that path.
struct Golden {
  uint32_t width, height;
  bool noisyPicture;  // or any pixels at all
  uint64_t seed;
  float threshold;
  int32_t spacing;
  uint64_t checksum;
};

// Thresholds 0.0 and -0.5 share a checksum in spite of spacings 4 and 7. The last row's spacing of
// 1 makes the run a plain copy, so its checksum is that of the source itself.
const Golden kGoldenFrames[] = {
    // clang-format off
    {1, 1, false, 1, 0.5f, 4, 0x1410ed853e739ed4},
    {3, 1, false, 2, 0.5f, 2, 0xd52f6a99ac2130df},
    {1, 7, false, 3, 0.5f, 8, 0xb49a90b63be52f5c},
    {5, 5, false, 4, 0.05f, 4, 0xfda3a128a0253647},
    {17, 9, false, 5, 0.1f, 16, 0x623e00ce93e46bb0},
    {64, 48, true, 6, 0.5f, 4, 0x70e927e8938d1852},
    {64, 48, true, 6, 0.9f, 64, 0x16f3b91402cad31f},
    {64, 48, true, 6, 0.625f, 2, 0x297f4b327d7a6e33},
    {64, 48, true, 6, 0.95f, 4, 0xa5c92b6b827c738c},
    {63, 47, true, 7, 0.505f, 5, 0x423de36d6f7a57d},
    {100, 75, true, 8, 0.3f, 12, 0x63ba45ab72a39f40},
    {31, 33, true, 9, 1.0f, 4, 0x4408f14be8f8776c},
    {31, 33, true, 9, 0.0f, 4, 0xa5cb2e4ceb6a9aae},
    {31, 33, true, 9, -0.5f, 7, 0xa5cb2e4ceb6a9aae},
    {40, 40, true, 10, 0.5f, 1, 0x6fd121d8a7d75a5d},
    // clang-format on
};

std::vector<uint32_t> Source(const Golden& g) {
  return g.noisyPicture ? vasquil_test::NoisyPicture(g.width, g.height, 24, g.seed)
                        : vasquil_test::RandomFrame(g.width, g.height, g.seed);
}

uint64_t DestinationChecksum(const Golden& g) {
  return vasquil_test::FrameChecksum(
      vasquil_test::CleanThroughHost(Source(g), static_cast<int32_t>(g.width),
                                     static_cast<int32_t>(g.height), {g.threshold, g.spacing}));
}

TEST(GoldenFrames, EveryTargetGivesTheSameBits) {
  for (const Golden& g : kGoldenFrames) {
    const uint64_t checksum = DestinationChecksum(g);
    // On a mismatch the message lays the row out in the table's order, ending with the checksum
    // that was computed.
    EXPECT_EQ(checksum, g.checksum)
        << std::hex << "{" << std::dec << g.width << ", " << g.height << ", " << g.noisyPicture
        << ", " << g.seed << ", " << g.threshold << "f, " << g.spacing << ", 0x" << std::hex
        << checksum << "}";
  }
}

// The state is set before the loop, so the sources are generated under it as well as filtered.
TEST(GoldenFrames, SameBitsUnderAHostileFloatingPointState) {
  vasquil_test::ScopedState hostile(vasquil_test::HostileFloatingPointState());
  for (const Golden& g : kGoldenFrames) EXPECT_EQ(DestinationChecksum(g), g.checksum);
}

}  // namespace
