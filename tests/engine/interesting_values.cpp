/*
 * Supplies the test data meant to catch the engines disagreeing at a comparison's edge: level
 * thresholds, and pixels whose channels often stand in equal ratios. The thresholds come from a
 * hand-written list followed by values passed through the production conversion from thousandths.
 * Frames are built pixel by pixel from one seeded generator, whose draws index a fixed table of
 * channel values. No state outlives a call.
 */
#include "interesting_values.h"

#include <cstring>
#include <limits>

#include "settings/threshold_conversion.h"
#include "support/synthetic_frames.h"

namespace vasquil_test {
namespace {

// Copies the bit pattern unchanged, where a cast would convert the number. This reaches values
// with no exact short literal: 0x3F7FFFFF gives the largest float below 1.
float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

std::vector<float> InterestingThresholds() {
  using limits = std::numeric_limits<float>;
  std::vector<float> thresholds = {limits::quiet_NaN(),
                                   FromBits(0xFFC00001),
                                   limits::infinity(),
                                   -limits::infinity(),
                                   0.0f,
                                   -0.0f,
                                   limits::denorm_min(),
                                   limits::min(),
                                   1e-30f,
                                   1e-5f,
                                   1.0f / 65025,
                                   0.0039f,
                                   -limits::denorm_min(),
                                   -0.5f,
                                   -1.0f,
                                   -3e38f,
                                   1.0f,
                                   FromBits(0x3F7FFFFF),
                                   FromBits(0x3F800001),
                                   2.0f,
                                   0.5f,
                                   0.25f,
                                   0.125f,
                                   0.0625f,
                                   0.75f,
                                   0.625f,
                                   0.375f,
                                   0.8f,
                                   0.9f,
                                   0.95f,
                                   0.999f,
                                   0.3f,
                                   1.0f / 3,
                                   2.0f / 3,
                                   0.1f};
  // These go through the same conversion as entered settings, so the tests see the exact floats it
  // yields; 499, 500 and 501 sit on both sides of one half.
  for (int32_t thousandths : {1, 7, 250, 333, 499, 500, 501, 505, 625, 667, 750, 998, 999, 1000}) {
    thresholds.push_back(vasquil::ThresholdFromThousandths(thousandths));
  }
  return thresholds;
}

uint32_t TieProneChannel(uint32_t random) {
  static constexpr uint8_t kValues[] = {0,   1,   2,   3,   4,   5,   6,   8,   9,   10,  12,  15,
                                        16,  18,  20,  24,  25,  30,  32,  36,  40,  45,  48,  50,
                                        60,  64,  72,  75,  80,  90,  96,  100, 120, 125, 128, 144,
                                        150, 160, 180, 192, 200, 225, 240, 250, 255};
  // The entries are one byte each, so sizeof is also their count, 45, and any draw gives a valid
  // index: 47 picks entry 2, which is 2. Wider entries would break this.
  return kValues[random % sizeof kValues];
}

std::vector<uint32_t> TieProneFrame(uint32_t width, uint32_t height, uint64_t seed) {
  FrameRandom random(seed);
  // Widening before the multiplication keeps the pixel count from wrapping at 32 bits where size_t
  // is 64 bits wide.
  std::vector<uint32_t> frame(size_t{width} * height);
  for (uint32_t& pixel : frame) {
    // The table serves the three lower channels only; the top byte is drawn separately.
    pixel = (random.Below(256) << 24) | (TieProneChannel(random.Next()) << 16) |
            (TieProneChannel(random.Next()) << 8) | TieProneChannel(random.Next());
  }
  return frame;
}

}  // namespace vasquil_test
