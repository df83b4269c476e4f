/*
 * Builds the frames the benchmarks run on, either drawn from formulas or read from a raw file.
 * Both paths pass each colour channel through the same noise step, drawing from one generator
 * seeded per call, then pack the result as 0xFFRRGGBB. The drawn picture is computed from
 * positions relative to the frame, row by row.
 */
#include "natural_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "support/synthetic_frames.h"

namespace vasquil_bench {
namespace {

struct Colour {
  double red, green, blue;
};

// Takes x and y as fractions of the frame, from 0 up to but not including 1. Later shapes replace
// earlier ones, so the order matters.
Colour Scene(double x, double y) {
  // Sky and ground: slow gradients with a soft horizon.
  Colour c = y < 0.45 ? Colour{90 + 60 * y, 140 + 80 * y, 210 - 40 * y}
                      : Colour{70 + 50 * (y - 0.45), 110 - 30 * y, 50 + 20 * x};
  c.red += 12 * std::sin(6.3 * x + 2.1 * y);
  c.green += 10 * std::sin(4.1 * y - 3.7 * x);
  // A sun, a house and its window: flat areas with sharp borders.
  if ((x - 0.8) * (x - 0.8) + (y - 0.15) * (y - 0.15) < 0.006) c = {250, 230, 120};
  if (x > 0.15 && x < 0.45 && y > 0.35 && y < 0.75) c = {180, 60, 40};
  // Lies inside the house's rectangle, so it has to be painted after it.
  if (x > 0.25 && x < 0.33 && y > 0.45 && y < 0.55) c = {20, 20, 30};
  // Grass: fine texture.
  if (y > 0.8) c.green += 40 * std::sin(900 * x) * std::sin(300 * y);
  return c;
}

// With noise 10 the draw is Below(21) less 10, so 250 can reach 260 and is clamped to 255.
// Subtracting as double lets the result go negative instead of wrapping.
uint32_t Channel(double value, vasquil_test::FrameRandom& random, uint32_t noise) {
  const double noisy = value + static_cast<double>(random.Below(2 * noise + 1)) - noise;
  return static_cast<uint32_t>(std::clamp(noisy, 0.0, 255.0));
}

}  // namespace

std::vector<uint32_t> NoisyPhotograph(const std::string& rawFile, uint32_t width, uint32_t height,
                                      uint32_t noise, uint64_t seed) {
  std::vector<uint32_t> frame(size_t{width} * height);
  FILE* file = std::fopen(rawFile.c_str(), "rb");
  if (file == nullptr) return {};
  const size_t read = std::fread(frame.data(), sizeof(uint32_t), frame.size() + 1, file);
  std::fclose(file);
  if (read != frame.size()) return {};
  vasquil_test::FrameRandom random(seed);
  for (uint32_t& pixel : frame) {
    // The file's own top byte is dropped; the timing table counts pixels with a top byte of 0 as
    // blended.
    pixel = (0xFFu << 24) | (Channel((pixel >> 16) & 0xFF, random, noise) << 16) |
            (Channel((pixel >> 8) & 0xFF, random, noise) << 8) |
            Channel(pixel & 0xFF, random, noise);
  }
  return frame;
}

std::vector<uint32_t> NaturalPicture(uint32_t width, uint32_t height, uint32_t noise,
                                     uint64_t seed) {
  vasquil_test::FrameRandom random(seed);
  std::vector<uint32_t> frame(size_t{width} * height);
  for (uint32_t row = 0; row < height; ++row) {
    for (uint32_t column = 0; column < width; ++column) {
      const Colour c = Scene(double(column) / width, double(row) / height);
      frame[size_t{row} * width + column] = (0xFFu << 24) | (Channel(c.red, random, noise) << 16) |
                                            (Channel(c.green, random, noise) << 8) |
                                            Channel(c.blue, random, noise);
    }
  }
  return frame;
}

}  // namespace vasquil_bench
