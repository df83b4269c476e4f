// The engine's table at the thresholds users pick, timed by itself so that
// it runs on every target (the Windows builds under Wine, where Google
// Benchmark is not built): FilterRun through our host against the plain
// engine, against the engine alone and against the copy floor, spacing 4, single-threaded, at
// 1920x1080 and 640x480, on the benchmarks' synthetic picture and, where
// the script hands them over, on a photograph with strong noise. Every
// configuration runs once per round, in turn, so a slow spell of a shared
// machine falls on all of them; the table gives the medians. Prints a
// Markdown table.
//
//   vasquil_engine_timing ROUNDS [PHOTO_1920x1080.bgra PHOTO_640x480.bgra]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/plain/plain_engine.h"
#include "filter_instance.h"
#include "loaded_module.h"
#include "natural_picture.h"
#include "settings/threshold_conversion.h"

namespace {

constexpr int32_t kSpacing = 4;
constexpr int32_t kThousandths[] = {500, 900, 950, 990, 999};
constexpr uint32_t kPhotographNoise = 20;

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

// The most a run may take, in floors, that the engine is held to.
double Bound(uint32_t width, int32_t thousandths) {
#ifdef _WIN32
  (void)width;
  (void)thousandths;
  return 1.3;
#else
  if (width < 1920) return 3.0;
  return thousandths <= 500 ? 1.25 : 2.0;
#endif
}

// One frame size: its pictures and the four copies of the floor, the first
// into memory reserved for the call, as a run's working frame is.
struct FrameSize {
  FrameSize(uint32_t w, uint32_t h)
      : width(w),
        height(h),
        destination(size_t{w} * h),
        second(size_t{w} * h),
        working(size_t{w} * h) {}

  void Floor(const std::vector<uint32_t>& source) {
    const size_t bytes = source.size() * sizeof(uint32_t);
    auto* fresh = static_cast<uint32_t*>(std::malloc(bytes));
    if (fresh == nullptr) std::abort();
    std::memcpy(fresh, source.data(), bytes);
    std::memcpy(destination.data(), fresh, bytes);
    std::memcpy(second.data(), source.data(), bytes);
    std::memcpy(destination.data(), second.data(), bytes);
    std::free(fresh);
  }

  uint32_t width, height;
  std::vector<uint32_t> destination;
  std::vector<uint32_t> second;
  std::vector<uint32_t> working;  // the engine's alone
  std::vector<double> floorTimes;
};

struct Row {
  FrameSize* size;
  const char* picture;
  const std::vector<uint32_t>* source;
  int32_t thousandths;
  std::vector<double> fastTimes, engineTimes, plainTimes;
  double blendedShare = 0;
};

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

  FrameSize sizes[] = {{1920, 1080}, {640, 480}};
  std::vector<uint32_t> pictures[2][2];
  for (size_t s = 0; s < 2; ++s) {
    pictures[s][0] = vasquil_bench::NaturalPicture(sizes[s].width, sizes[s].height, 10, 7);
    if (argc > 2 + static_cast<int>(s)) {
      pictures[s][1] = vasquil_bench::NoisyPhotograph(argv[2 + s], sizes[s].width, sizes[s].height,
                                                      kPhotographNoise, 9);
      if (pictures[s][1].empty()) {
        std::fprintf(stderr, "vasquil_engine_timing: %s is not a raw %ux%u picture\n", argv[2 + s],
                     sizes[s].width, sizes[s].height);
        return 1;
      }
    }
  }
  std::vector<Row> rows;
  for (size_t s = 0; s < 2; ++s) {
    for (size_t p = 0; p < 2; ++p) {
      if (pictures[s][p].empty()) continue;
      for (int32_t thousandths : kThousandths) {
        Row row{};
        row.size = &sizes[s];
        row.picture = p == 0 ? "synthetic" : "photograph, noise +-20";
        row.source = &pictures[s][p];
        row.thousandths = thousandths;
        rows.push_back(row);
      }
    }
  }

  for (int round = 0; round < rounds; ++round) {
    for (FrameSize& size : sizes) {
      size.floorTimes.push_back(Milliseconds([&] { size.Floor(pictures[&size - sizes][0]); }));
    }
    for (Row& row : rows) {
      const float threshold = vasquil::ThresholdFromThousandths(row.thousandths);
      const std::vector<uint32_t>& source = *row.source;
      std::vector<uint32_t>& destination = row.size->destination;
      const uint32_t w = row.size->width, h = row.size->height;
      instance.setSettings({threshold, kSpacing});
      row.fastTimes.push_back(Milliseconds([&] {
        instance.Run(source.data(), destination.data(), static_cast<int32_t>(w),
                     static_cast<int32_t>(h));
      }));
      // The engine alone, on a working frame that holds the source: a run
      // leaves it with only position (0, 0) as it found it.
      if (round == 0) row.size->working = source;
      row.engineTimes.push_back(Milliseconds([&] {
        vasquil::CleanFrame({source.data(), row.size->working.data(), w, h}, threshold, kSpacing);
      }));
      if (round == 0) {
        // Blended pixels have a top byte of 0; the pictures' are all 0xFF.
        const auto blended = std::count_if(destination.begin(), destination.end(),
                                           [](uint32_t p) { return (p >> 24) == 0; });
        row.blendedShare = double(blended) / double(destination.size());
      }
      if (round < plainRounds) {
        std::vector<uint32_t> working = source;
        row.plainTimes.push_back(Milliseconds([&] {
          vasquil::plain::RunLevels({source.data(), working.data(), w, h}, threshold, kSpacing);
        }));
        if (working != destination) {
          std::fprintf(stderr,
                       "vasquil_engine_timing: the module's frame differs from the plain "
                       "engine's at %ux%u, threshold %d\n",
                       w, h, row.thousandths);
          return 1;
        }
      }
    }
  }

  std::printf(
      "| frame | picture | threshold | FilterRun | engine alone | floor | FilterRun / floor | "
      "bound | | plain engine | pixels blended |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const Row& row : rows) {
    const double fast = Median(row.fastTimes);
    const double floor = Median(row.size->floorTimes);
    const double bound = Bound(row.size->width, row.thousandths);
    std::printf(
        "| %ux%u | %s | %d | %.2f ms | %.2f ms | %.2f ms | %.2f | %.2f | %s | %.1f ms | %.1f%% |\n",
        row.size->width, row.size->height, row.picture, row.thousandths, fast,
        Median(row.engineTimes), floor, fast / floor, bound,
        fast / floor <= bound ? "met" : "missed", Median(row.plainTimes), 100 * row.blendedShare);
  }
  return 0;
}
