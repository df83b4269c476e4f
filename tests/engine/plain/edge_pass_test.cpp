// The edge pass: which positions it writes, from which two source
// neighbours, and what it writes there.
#include <gtest/gtest.h>

#include "engine/channel_rules.h"
#include "engine/plain/plain_engine.h"
#include "support/synthetic_frames.h"

namespace vasquil {
namespace {

constexpr Pixel kUntouched = 0xDEADBEEF;

// Runs one edge pass over `source` into a working frame filled with a marker.
std::vector<Pixel> EdgePassOf(const std::vector<Pixel>& source, uint32_t width, uint32_t height,
                              uint32_t e, float f) {
  std::vector<Pixel> working(source.size(), kUntouched);
  plain::EdgePass(FrameBuffers{source.data(), working.data(), width, height}, e, f);
  return working;
}

Pixel Argb(uint32_t top, uint32_t red, uint32_t green, uint32_t blue) {
  return MakePixel(top, red, green, blue);
}

TEST(EdgePass, ThreeByOneWorkedExamples) {
  struct Case {
    Pixel first, last, expected;
  };
  const Pixel middle = Argb(0x55, 1, 2, 3);
  const Case cases[] = {
      {Argb(0xAA, 200, 100, 40), Argb(0x77, 50, 20, 10), Argb(0, 125, 60, 25)},
      {Argb(0xAA, 100, 100, 100), Argb(0x77, 60, 100, 100), middle},        // red 0.6 keeps
      {Argb(0xAA, 100, 40, 9), Argb(0x77, 50, 80, 3), Argb(0, 75, 60, 5)},  // equal to f blends
      {Argb(0xAA, 0, 40, 9), Argb(0x77, 50, 80, 3), Argb(0, 25, 60, 5)},    // one zero
      {Argb(0xAA, 9, 9, 9), Argb(0x77, 9, 9, 9), middle},                   // equal keeps
      {Argb(0xAA, 0, 0, 0), Argb(0x77, 0, 0, 0), middle},                   // zeros are equal
  };
  for (const Case& c : cases) {
    const auto working = EdgePassOf({c.first, middle, c.last}, 3, 1, 1, 0.5f);
    EXPECT_EQ(working[1], c.expected) << std::hex << c.first << " " << c.last;
    EXPECT_EQ(working[0], kUntouched);
  }
  // Whatever the neighbours, a threshold of 1 or more blends every step.
  const auto blended =
      EdgePassOf({Argb(0xAA, 9, 9, 9), middle, Argb(0x77, 9, 9, 9)}, 3, 1, 1, 1.0f);
  EXPECT_EQ(blended[1], Argb(0, 9, 9, 9));
}

// What the pass must leave at a written position: the pair step of its two
// named neighbours (source positions, given as row and column, the column
// possibly past the row's end).
Pixel PairStep(const std::vector<Pixel>& source, uint32_t width, uint32_t height, uint32_t target,
               uint64_t first, uint64_t second, float f) {
  const uint64_t count = uint64_t{width} * height;
  const auto at = [&](uint64_t index) {
    return index < count ? source[index] : source[(height - 1) * width + index % width];
  };
  return PairTest(at(first), at(second), f) ? source[target] : AveragePair(at(first), at(second));
}

// Every grid position but the first holds the horizontal pair's result, or in
// column 0 the vertical pair's; everything off the grid, and (0, 0), is left
// alone. Checked over many frame shapes and spacings against random frames.
TEST(EdgePass, WritesEveryGridPositionFromItsFinalPair) {
  for (uint32_t height = 1; height <= 9; ++height) {
    for (uint32_t width = 1; width <= 9; ++width) {
      for (uint32_t e = 1; e <= 5; ++e) {
        const auto source = vasquil_test::RandomFrame(width, height, width * 100 + height * 10 + e);
        // Random channels rarely keep at 0.5; 0.05 mixes keeps and blends.
        for (float f : {0.05f, 0.5f}) {
          const auto working = EdgePassOf(source, width, height, e, f);
          for (uint32_t r = 0; r < height; ++r) {
            for (uint32_t k = 0; k < width; ++k) {
              const uint32_t at = r * width + k;
              const bool onGrid = r % e == 0 && k % e == 0;
              Pixel expected = kUntouched;
              if (onGrid && k >= e) {
                expected = PairStep(source, width, height, at, at - e, uint64_t{at} + e, f);
              } else if (onGrid && r >= e) {
                expected = PairStep(source, width, height, at, at - e * width,
                                    uint64_t{at} + e * width, f);
              }
              ASSERT_EQ(working[at], expected) << width << "x" << height << " e=" << e << " f=" << f
                                               << " at (" << r << ", " << k << ")";
            }
          }
        }
      }
    }
  }
}

TEST(EdgePass, NeighboursPastRowEndWrapIntoTheNextRow) {
  // 3 x 3 at e = 1: (0, 2) pairs (0, 1) with (1, 0); (1, 2) pairs (1, 1)
  // with (2, 0). Make those two pairs equal so that only the wrap keeps.
  std::vector<Pixel> source(9, Argb(0, 200, 200, 200));
  source[1] = Argb(0, 10, 10, 10);
  source[3] = Argb(0, 10, 10, 10);
  source[2] = Argb(0x33, 1, 1, 1);
  const auto working = EdgePassOf(source, 3, 3, 1, 0.5f);
  EXPECT_EQ(working[2], source[2]);
}

TEST(EdgePass, NarrowAndTinyFrames) {
  // Width at most e: only vertical steps, in column 0.
  {
    const auto source = vasquil_test::RandomFrame(2, 7, 1);
    const auto working = EdgePassOf(source, 2, 7, 2, 2.0f);
    for (uint32_t r = 0; r < 7; ++r) {
      const bool written = r > 0 && r % 2 == 0;
      EXPECT_EQ(working[r * 2] != kUntouched, written) << r;
      EXPECT_EQ(working[r * 2 + 1], kUntouched);
    }
  }
  // Height at most e: only horizontal steps, in row 0.
  {
    const auto source = vasquil_test::RandomFrame(7, 3, 2);
    const auto working = EdgePassOf(source, 7, 3, 4, 2.0f);
    for (uint32_t i = 0; i < working.size(); ++i) EXPECT_EQ(working[i] != kUntouched, i == 4) << i;
  }
  // One pixel: nothing to write at any level.
  for (uint32_t e : {1u, 2u, 1u << 30}) {
    EXPECT_EQ(EdgePassOf({0x12345678}, 1, 1, e, 0.5f)[0], kUntouched);
  }
}

}  // namespace
}  // namespace vasquil
