// The run's ordered workers and its progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

#include "run/ordered_workers.h"
#include "run/progress_line.h"

namespace {

timespec ThreadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now;
}

double SecondsBetween(const timespec& a, const timespec& b) {
  return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) * 1e-9;
}

// With every worker or with only as many as keep up, each frame is cleaned
// once, by one worker at a time, and written in order.
TEST(OrderedWorkers, EveryFrameOnceByOneWorkerAndOutInOrder) {
  for (const auto use : {vasquil_cli::WorkerUse::kAll, vasquil_cli::WorkerUse::kAsNeeded})
    for (unsigned workers : {1u, 3u, 8u}) {
      constexpr int64_t kFrames = 200;
      int64_t read = 0;
      std::vector<int64_t> written;
      std::mutex seenMutex;
      std::set<unsigned> workersSeen;
      std::vector<std::atomic<int>> busy(workers);
      std::atomic<bool> sharedWorker{false};
      vasquil_cli::FrameSteps steps;
      steps.read = [&](vasquil_cli::FrameSlot& slot) {
        if (read == kFrames) return false;
        // The frame's number stands for its pixels; cleaning adds one.
        slot.blended = read++;
        return true;
      };
      steps.clean = [&](unsigned worker, vasquil_cli::FrameSlot& slot) {
        if (busy[worker]++ != 0) sharedWorker = true;
        // Uneven work, so later frames often finish first.
        volatile uint64_t spin = 0;
        for (int i = 0; i < (slot.index % 7) * 2000; ++i) spin = spin + static_cast<uint64_t>(i);
        slot.blended += 1;
        {
          std::lock_guard lock(seenMutex);
          workersSeen.insert(worker);
        }
        --busy[worker];
      };
      steps.write = [&](vasquil_cli::FrameSlot& slot) {
        EXPECT_EQ(slot.blended, slot.index + 1);
        written.push_back(slot.index);
        return true;
      };
      unsigned used = 0;
      EXPECT_TRUE(vasquil_cli::RunInOrder(workers, steps, use, &used));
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

// Writes the write step marks as unpaced (an encoder filling its
// look-ahead takes frames faster than it will later) add no worker however
// slow the cleaning; the same writes counted do.
TEST(OrderedWorkers, UnpacedWritesAddNoWorker) {
  for (const bool unpaced : {true, false}) {
    int64_t read = 0;
    vasquil_cli::FrameSteps steps;
    steps.read = [&](vasquil_cli::FrameSlot&) { return read++ < 120; };
    steps.clean = [](unsigned, vasquil_cli::FrameSlot&) {
      // Far more processor time than a write of nothing takes.
      const timespec start = ThreadTime();
      while (SecondsBetween(start, ThreadTime()) < 0.002) {
      }
    };
    steps.write = [&](vasquil_cli::FrameSlot& slot) {
      slot.writeUnpaced = unpaced;
      return true;
    };
    unsigned used = 0;
    EXPECT_TRUE(vasquil_cli::RunInOrder(8, steps, vasquil_cli::WorkerUse::kAsNeeded, &used));
    if (unpaced) {
      EXPECT_EQ(used, 2u);
    } else {
      EXPECT_GT(used, 2u);
    }
  }
}

TEST(OrderedWorkers, AFailedWriteStopsTheRun) {
  for (const auto use : {vasquil_cli::WorkerUse::kAll, vasquil_cli::WorkerUse::kAsNeeded}) {
    int64_t read = 0, writes = 0;
    vasquil_cli::FrameSteps steps;
    steps.read = [&](vasquil_cli::FrameSlot&) { return read++ < 1000; };
    steps.clean = [](unsigned, vasquil_cli::FrameSlot&) {};
    steps.write = [&](vasquil_cli::FrameSlot& slot) {
      ++writes;
      return slot.index < 4;
    };
    EXPECT_FALSE(vasquil_cli::RunInOrder(4, steps, use));
    EXPECT_EQ(writes, 5);
    EXPECT_LT(read, 1000);
  }
}

TEST(ProgressLine, ShowsFramesRateAndTimeLeft) {
  using vasquil_cli::ProgressLine;
  EXPECT_EQ(ProgressLine::Format(120, 300, 4.0), "frames 120/300, 30.0 fps, 0:06 left");
  EXPECT_EQ(ProgressLine::Format(10, 5000, 2.0), "frames 10/5000, 5.0 fps, 16:38 left");
  EXPECT_EQ(ProgressLine::Format(300, 300, 10.0), "frames 300/300, 30.0 fps, 0:00 left");
  EXPECT_EQ(ProgressLine::Format(0, 300, 0.0), "frames 0/300, 0.0 fps");
  EXPECT_EQ(ProgressLine::Format(42, 0, 2.0), "frames 42, 21.0 fps");
}

}  // namespace
