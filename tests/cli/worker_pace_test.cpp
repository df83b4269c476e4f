// How many workers the tool lets clean, from the steps' measured times.
#include "worker_pace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "ordered_workers.h"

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

// With the workers as needed, every frame is still cleaned once, by one
// worker at a time, and written in order.
TEST(OrderedWorkers, WorkersAsNeededCleanEveryFrameInOrder) {
  for (unsigned workers : {1u, 2u, 8u}) {
    constexpr int64_t kFrames = 300;
    int64_t read = 0;
    std::vector<int64_t> written;
    std::mutex seenMutex;
    std::set<unsigned> workersSeen;
    std::vector<std::atomic<int>> busy(workers);
    std::atomic<bool> sharedWorker{false};
    vasquil_cli::FrameSteps steps;
    steps.read = [&](vasquil_cli::FrameSlot& slot) {
      if (read == kFrames) return false;
      slot.source.assign(1, static_cast<uint8_t>(read++));
      return true;
    };
    steps.clean = [&](unsigned worker, vasquil_cli::FrameSlot& slot) {
      if (busy[worker]++ != 0) sharedWorker = true;
      volatile uint64_t spin = 0;
      for (int i = 0; i < (slot.index % 5) * 20000; ++i) spin = spin + static_cast<uint64_t>(i);
      slot.cleaned.assign(1, static_cast<uint8_t>(slot.source[0] + 1));
      {
        std::lock_guard lock(seenMutex);
        workersSeen.insert(worker);
      }
      --busy[worker];
    };
    steps.write = [&](vasquil_cli::FrameSlot& slot) {
      EXPECT_EQ(slot.cleaned[0], static_cast<uint8_t>(slot.index + 1));
      written.push_back(slot.index);
      return true;
    };
    unsigned used = 0;
    EXPECT_TRUE(vasquil_cli::RunInOrder(workers, steps, vasquil_cli::WorkerUse::kAsNeeded, &used));
    std::vector<int64_t> inOrder(kFrames);
    for (int64_t i = 0; i < kFrames; ++i) inOrder[i] = i;
    EXPECT_EQ(written, inOrder) << workers << " workers";
    EXPECT_FALSE(sharedWorker);
    EXPECT_GE(used, 1u);
    EXPECT_LE(used, workers);
    // Only the first `used` workers ever cleaned.
    for (unsigned worker : workersSeen) EXPECT_LT(worker, used);
  }
}

TEST(OrderedWorkers, AFailedWriteStopsARunWithWorkersAsNeeded) {
  int64_t read = 0, writes = 0;
  vasquil_cli::FrameSteps steps;
  steps.read = [&](vasquil_cli::FrameSlot&) { return read++ < 1000; };
  steps.clean = [](unsigned, vasquil_cli::FrameSlot&) {};
  steps.write = [&](vasquil_cli::FrameSlot& slot) {
    ++writes;
    return slot.index < 4;
  };
  EXPECT_FALSE(vasquil_cli::RunInOrder(6, steps, vasquil_cli::WorkerUse::kAsNeeded));
  EXPECT_EQ(writes, 5);
  EXPECT_LT(read, 1000);
}

}  // namespace
