// The engine's table at the thresholds users pick, timed by itself so that
// it runs on every target (the Windows builds under Wine, where Google
// Benchmark is not built): FilterRun through our host against the plain
// engine and against the copy floor, 1920x1080, spacing 4, single-threaded,
// on a natural picture with noise. Every configuration runs once per round,
// in turn, so a slow spell of a shared machine falls on all of them; the
// table gives the medians. Prints a Markdown table.
//
//   vasquil_engine_timing [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/plain/plain_engine.h"
#include "filter_instance.h"
#include "loaded_module.h"
#include "natural_picture.h"
#include "settings/threshold_conversion.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr int32_t kSpacing = 4;
constexpr int32_t kThousandths[] = {500, 900, 950, 990, 999};

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  // The plain engine is slow; it runs in fewer rounds.
  const int plainRounds = std::max(1, rounds / 5);

  std::string error;
  auto module = vhost::LoadedModule::Load(VASQUIL_MODULE_FILE, &error);
  if (!module) {
    std::fprintf(stderr, "vasquil_engine_timing: cannot load %s: %s\n", VASQUIL_MODULE_FILE,
                 error.c_str());
    return 1;
  }
  vhost::FilterInstance instance(*module);
  const std::vector<uint32_t> source = vasquil_bench::NaturalPicture(kWidth, kHeight, 10, 7);
  std::vector<uint32_t> destination(source.size());
  const size_t bytes = source.size() * sizeof(uint32_t);

  // Four copies of the frame, the first into memory reserved for the call,
  // as a run's working frame is.
  std::vector<uint32_t> second(source.size());
  const auto floorCopies = [&] {
    auto* fresh = static_cast<uint32_t*>(std::malloc(bytes));
    if (fresh == nullptr) std::abort();
    std::memcpy(fresh, source.data(), bytes);
    std::memcpy(destination.data(), fresh, bytes);
    std::memcpy(second.data(), source.data(), bytes);
    std::memcpy(destination.data(), second.data(), bytes);
    std::free(fresh);
  };

  constexpr size_t kCount = std::size(kThousandths);
  std::vector<double> floorTimes;
  std::vector<std::vector<double>> fastTimes(kCount), plainTimes(kCount);
  std::vector<double> blendedShare(kCount);
  for (int round = 0; round < rounds; ++round) {
    floorTimes.push_back(Milliseconds(floorCopies));
    for (size_t t = 0; t < kCount; ++t) {
      const float threshold = vasquil::ThresholdFromThousandths(kThousandths[t]);
      instance.setSettings({threshold, kSpacing});
      fastTimes[t].push_back(
          Milliseconds([&] { instance.Run(source.data(), destination.data(), kWidth, kHeight); }));
      if (round == 0) {
        // Blended pixels have a top byte of 0; the picture's are all 0xFF.
        const auto blended = std::count_if(destination.begin(), destination.end(),
                                           [](uint32_t p) { return (p >> 24) == 0; });
        blendedShare[t] = double(blended) / double(destination.size());
      }
      if (round < plainRounds) {
        std::vector<uint32_t> working = source;
        plainTimes[t].push_back(Milliseconds([&] {
          vasquil::plain::RunLevels({source.data(), working.data(), kWidth, kHeight}, threshold,
                                    kSpacing);
        }));
        if (working != destination) {
          std::fprintf(stderr,
                       "vasquil_engine_timing: the module's frame differs from the plain "
                       "engine's at threshold %d\n",
                       kThousandths[t]);
          return 1;
        }
      }
    }
  }

  const double floor = Median(floorTimes);
  std::printf(
      "| threshold (thousandths) | FilterRun | plain engine | floor | FilterRun / floor | "
      "FilterRun / plain | pixels blended |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (size_t t = 0; t < kCount; ++t) {
    const double fast = Median(fastTimes[t]);
    const double plain = Median(plainTimes[t]);
    std::printf("| %d | %.2f ms | %.1f ms | %.2f ms | %.2f | %.3f | %.1f%% |\n", kThousandths[t],
                fast, plain, floor, fast / floor, fast / plain, 100 * blendedShare[t]);
  }
  return 0;
}
