// How many workers the tool lets clean, from the steps' measured times.
#include "run/worker_pace.h"

#include <gtest/gtest.h>

namespace {

using vasquil_cli::WorkerPace;

WorkerPace Paced(double read, double clean, double write, int frames = 1) {
  WorkerPace pace;
  for (int i = 0; i < frames; ++i) {
    pace.Read(read);
    pace.Clean(clean);
    pace.Write(write);
  }
  return pace;
}

TEST(WorkerPace, EnoughWorkersToKeepUpWithTheSlowerOfReadingAndWriting) {
  const struct {
    double read, clean, write;
    unsigned most, needed;
  } cases[] = {
      {0.001, 0.010, 0.004, 15, 4},  // 2.5 frames' writing per cleaning, and one more
      {0.004, 0.010, 0.001, 15, 4},  // the reader as the slower
      {0.001, 0.004, 0.040, 15, 2},  // an encoder slower than cleaning
      {0.001, 0.008, 0.004, 15, 3},  // exactly two
      {0.001, 0.100, 0.001, 8, 8},   // no more than there are
      {0.001, 0.100, 0.001, 1, 1},
      {0.000, 0.010, 0.000, 6, 6},  // nothing measurable to keep up with
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Paced(c.read, c.clean, c.write).Needed(c.most), c.needed)
        << c.read << " " << c.clean << " " << c.write << " of " << c.most;
  }
}

TEST(WorkerPace, TwoUntilEveryStepIsTimed) {
  WorkerPace pace;
  EXPECT_EQ(pace.Needed(15), 2u);
  EXPECT_EQ(pace.Needed(1), 1u);
  pace.Read(0.001);
  pace.Clean(0.1);
  EXPECT_EQ(pace.Needed(15), 2u) << "nothing written yet";
  pace.Write(0.001);
  EXPECT_EQ(pace.Needed(15), 15u);
}

TEST(WorkerPace, FollowsAChangeOfPace) {
  WorkerPace pace = Paced(0.001, 0.004, 0.004, 100);
  EXPECT_EQ(pace.Needed(15), 2u);
  // The frames start to take four times as long to clean.
  for (int i = 0; i < 100; ++i) pace.Clean(0.016);
  EXPECT_EQ(pace.Needed(15), 5u);
}

}  // namespace
