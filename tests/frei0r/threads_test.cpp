// Several threads in the plugin at once: one instance updated from several
// threads, as MLT does with threads=0, and several instances side by side.
// Every frame must come out as a single-threaded run gives it. This program
// also runs built with ThreadSanitizer (frei0r_threads_tsan).
#include <cstdint>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "loaded_plugin.h"
#include "support/synthetic_frames.h"

namespace {

using vasquil_frei0r_test::PluginInstance;
using vasquil_frei0r_test::PluginUnderTest;

constexpr unsigned kWidth = 333;
constexpr unsigned kHeight = 217;
constexpr int kThreads = 6;
constexpr int kRounds = 4;

std::vector<std::vector<uint32_t>> DifferentFrames(int count) {
  std::vector<std::vector<uint32_t>> frames;
  for (int i = 0; i < count; ++i) {
    frames.push_back(vasquil_test::NoisyPicture(kWidth, kHeight, 40 + 5 * i, 100 + i));
  }
  return frames;
}

TEST(Frei0rThreads, OneInstanceUpdatedFromSeveralThreads) {
  const auto frames = DifferentFrames(kThreads);
  std::vector<std::vector<uint32_t>> expected;
  {
    PluginInstance single(kWidth, kHeight, 0.95);
    for (const auto& frame : frames) expected.push_back(single.Update(frame));
  }

  // Each thread has a frame of its own, so an update that saw another
  // thread's working memory would show in its result.
  PluginInstance shared(kWidth, kHeight, 0.95);
  std::vector<std::vector<uint32_t>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Hosts set the parameters before every frame, from any thread.
        PluginUnderTest().Set(shared.get(), 0, 0.95);
        PluginUnderTest().Set(shared.get(), 1, 0.1 * (1 + (t + round) % 10));
        results[t] = shared.Update(frames[t]);
        if (results[t] != expected[t]) return;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[t], expected[t]) << "thread " << t;
}

TEST(Frei0rThreads, SeveralInstancesAtOnce) {
  const auto frames = DifferentFrames(kThreads);
  std::vector<std::vector<uint32_t>> expected;
  for (int t = 0; t < kThreads; ++t) {
    PluginInstance single(kWidth, kHeight, 0.5 + 0.08 * t);
    expected.push_back(single.Update(frames[t]));
  }

  std::vector<std::vector<uint32_t>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Constructed on its own thread, with its first update racing the
      // others' for the working memory.
      PluginInstance own(kWidth, kHeight, 0.5 + 0.08 * t);
      for (int round = 0; round < kRounds; ++round) results[t] = own.Update(frames[t]);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[t], expected[t]) << "instance " << t;
}

}  // namespace
