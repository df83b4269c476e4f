/*
 * Pins down the level schedule against literal tables: which distances a spacing produces, in what
 * order, and the threshold each one gets. The schedule is recorded through its callback and
 * compared whole, while the power function behind the thresholds is checked on its own.
 * Comparisons are exact, with no tolerance.
 */
#include "engine/level_schedule.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vasquil {
namespace {

std::vector<std::pair<uint32_t, float>> Levels(int32_t spacing, float threshold) {
  std::vector<std::pair<uint32_t, float>> levels;
  // Appending in call order makes the comparison cover the order of levels as well as their
  // values.
  ForEachLevel(spacing, threshold, [&](uint32_t e, float f) { levels.emplace_back(e, f); });
  return levels;
}

TEST(LevelSchedule, HalvesFromSpacingDownToOne) {
  using L = std::vector<std::pair<uint32_t, float>>;
  struct Case {
    int32_t spacing;
    L levels;
  };
  // Distances come from integer halving, and each threshold is 0.5 to the power of its distance: 7
  // gives 3 with 0.125, then 1 with 0.5. A spacing below 2 gives no level.
  const Case cases[] = {
      {1, {}},
      {0, {}},
      {-1, {}},
      {INT32_MIN, {}},
      {2, {{1, 0.5f}}},
      {3, {{1, 0.5f}}},
      {4, {{2, 0.25f}, {1, 0.5f}}},
      {5, {{2, 0.25f}, {1, 0.5f}}},
      {6, {{3, 0.125f}, {1, 0.5f}}},
      {7, {{3, 0.125f}, {1, 0.5f}}},
      {8, {{4, 0.0625f}, {2, 0.25f}, {1, 0.5f}}},
      {10, {{5, 0.03125f}, {2, 0.25f}, {1, 0.5f}}},
      {12, {{6, 0.015625f}, {3, 0.125f}, {1, 0.5f}}},
      {16, {{8, 0.00390625f}, {4, 0.0625f}, {2, 0.25f}, {1, 0.5f}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Levels(c.spacing, 0.5f), c.levels) << c.spacing;
  // INT32_MAX is 2^31 - 1, so halving runs from 2^30 - 1 down to 1, which is 30 levels.
  EXPECT_EQ(Levels(INT32_MAX, 0.5f).size(), 30u);
  EXPECT_EQ(Levels(INT32_MAX, 0.5f).front().first, (1u << 30) - 1);
}

TEST(LevelThreshold, PowerRoundedToSinglePrecision) {
  EXPECT_EQ(LevelThreshold(0.9f, 1), 0.9f);
  // One float below 0.81f, because the power is taken of 0.9f, itself slightly under 0.9.
  EXPECT_EQ(LevelThreshold(0.9f, 2), 0.809999943f);
  EXPECT_EQ(LevelThreshold(0.9f, 4), 0.656099916f);
  EXPECT_EQ(LevelThreshold(-0.5f, 3), -0.125f);
  EXPECT_EQ(LevelThreshold(-0.5f, 2), 0.25f);
  EXPECT_EQ(LevelThreshold(0.0f, 2), 0.0f);
  // The power overflows to infinity.
  EXPECT_EQ(LevelThreshold(2.0f, 1 << 30), INFINITY);
}

}  // namespace
}  // namespace vasquil
