/*
 * Makes pixel frames from a seed and folds a frame into one 64-bit number. Each builder starts its
 * own generator, so no call affects the frame of another.
 */
#include "synthetic_frames.h"

#include <algorithm>

namespace vasquil_test {

uint32_t FrameRandom::Next() {
  // xorshift64*, the high half.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

std::vector<uint32_t> RandomFrame(uint32_t width, uint32_t height, uint64_t seed) {
  FrameRandom random(seed);
  // Widening before the multiplication keeps a large pixel count from wrapping at 32 bits.
  std::vector<uint32_t> frame(size_t{width} * height);
  for (uint32_t& pixel : frame) pixel = random.Next();
  return frame;
}

std::vector<uint32_t> NoisyPicture(uint32_t width, uint32_t height, uint32_t noise, uint64_t seed) {
  FrameRandom random(seed);
  std::vector<uint32_t> frame(size_t{width} * height);
  const auto channel = [&](uint32_t base) {
    // With noise 10, Below(21) gives 0 to 20, so the offset runs from -10 to 10; signed arithmetic
    // lets strong noise go below zero until the clamp.
    const int value = static_cast<int>(base) + static_cast<int>(random.Below(2 * noise + 1)) -
                      static_cast<int>(noise);
    return static_cast<uint32_t>(std::clamp(value, 0, 255));
  };
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t column = 0; column < width; ++column) {
      const uint32_t red = 40 + 170 * column / std::max(width, 1u);
      const uint32_t green = 30 + 180 * row / std::max(height, 1u);
      const uint32_t blue = 60 + 120 * (row + column) / std::max(width + height, 1u);
      const uint32_t top = random.Below(256);
      frame[size_t{row} * width + column] =
          (top << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
    }
  }
  return frame;
}

uint64_t FrameChecksum(const std::vector<uint32_t>& frame) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (uint32_t pixel : frame) {
    for (int byte = 0; byte < 4; ++byte) {
      // Shifting takes the low byte first whatever the host's byte order, so the checksum does not
      // depend on it.
      hash ^= (pixel >> (8 * byte)) & 0xFF;
      hash *= 0x100000001B3ull;
    }
  }
  return hash;
}

}  // namespace vasquil_test
