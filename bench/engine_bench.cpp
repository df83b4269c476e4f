// The engine's speed: plain and fast engine alone, a whole run of the module
// through our own host, and the copy floor that a run cannot go below (the
// host's two copies, one read of the source and one write of the working
// frame). Single-threaded, on a natural picture with noise.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "engine/engine.h"
#include "engine/last_level.h"
#include "engine/plain/plain_engine.h"
#include "filter_instance.h"
#include "loaded_module.h"
#include "natural_picture.h"

namespace {

struct Size {
  uint32_t width, height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}, {3840, 2160}};
constexpr float kDefaultThreshold = 0.5f;

Size SizeOf(const benchmark::State& state) {
  return kSizes[state.range(0)];
}

const std::vector<uint32_t>& Picture(Size size) {
  static std::map<uint32_t, std::vector<uint32_t>> pictures;
  auto& picture = pictures[size.width];
  if (picture.empty()) picture = vasquil_bench::NaturalPicture(size.width, size.height, 10, 7);
  return picture;
}

void CountPixels(benchmark::State& state, Size size) {
  const double pixels = double(size.width) * size.height;
  state.counters["ns_per_pixel"] = benchmark::Counter(
      pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height) + " spacing " +
                 std::to_string(state.range(1)));
}

// The engine alone, on a working frame that already holds the source. A run
// leaves its working frame with only position (0, 0) as it found it, so
// repeating the run repeats the same work.
template <typename Engine>
void RunEngine(benchmark::State& state, Engine&& engine) {
  const Size size = SizeOf(state);
  const auto& source = Picture(size);
  std::vector<uint32_t> working = source;
  const vasquil::FrameBuffers frame{source.data(), working.data(), size.width, size.height};
  const auto spacing = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    engine(frame, kDefaultThreshold, spacing);
    benchmark::DoNotOptimize(working.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, size);
}

void PlainEngine(benchmark::State& state) {
  RunEngine(state, vasquil::plain::RunLevels);
}
void FastEngine(benchmark::State& state) {
  RunEngine(state, [](const vasquil::FrameBuffers& frame, float threshold, int32_t spacing) {
    vasquil::CleanFrame(frame, threshold, spacing);
  });
}
// The four-pixel vectors alone, as on processors without AVX2.
void FastEngineSse2(benchmark::State& state) {
  const auto kernels = vasquil::fast::ChooseRowKernels(vasquil::fast::InstructionSet::kSse2);
  RunEngine(state, [&](const vasquil::FrameBuffers& frame, float threshold, int32_t spacing) {
    if (spacing > 1) vasquil::fast::CleanLastLevel(frame, threshold, kernels);
  });
}

vhost::LoadedModule& Module() {
  static std::unique_ptr<vhost::LoadedModule> module = [] {
    std::string error;
    auto loaded = vhost::LoadedModule::Load(VASQUIL_MODULE_PATH, &error);
    if (!loaded) throw std::runtime_error("cannot load " VASQUIL_MODULE_PATH ": " + error);
    return loaded;
  }();
  return *module;
}

// What the video host pays per frame: the module's FilterRun with its working
// memory, both blits and every level.
// One instance of the loaded module with the benchmark's spacing, and the
// frames it runs on.
struct HostedRun {
  explicit HostedRun(benchmark::State& state)
      : size(SizeOf(state)), source(Picture(size)), destination(source.size()), instance(Module()) {
    instance.setSettings({kDefaultThreshold, static_cast<int32_t>(state.range(1))});
  }
  void Run() {
    instance.Run(source.data(), destination.data(), static_cast<int32_t>(size.width),
                 static_cast<int32_t>(size.height));
  }

  const Size size;
  const std::vector<uint32_t>& source;
  std::vector<uint32_t> destination;
  vhost::FilterInstance instance;
};

void FilterRun(benchmark::State& state) {
  HostedRun run(state);
  for (auto _ : state) {
    run.Run();
    benchmark::DoNotOptimize(run.destination.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, run.size);
}

// What one FilterRun reserves from the heap, against the frame's own size:
// the working pixels and the bitmap object, all released before it returns.
void FilterRunMemory(benchmark::State& state) {
  HostedRun run(state);
  vasquil_bench::AllocationCount count;
  for (auto _ : state) {
    vasquil_bench::CountingAllocations counting;
    run.Run();
    count = counting.count();
  }
  const double frameBytes = double(run.source.size()) * sizeof(uint32_t);
  state.counters["peak_bytes"] = double(count.peakBytes);
  state.counters["peak_over_frame_bytes"] = double(count.peakBytes) - frameBytes;
  state.counters["bytes_kept_after_run"] = double(count.heldBytes);
  CountPixels(state, run.size);
}

// Four whole-frame copies, each between two frame-sized buffers.
void CopyFloor(benchmark::State& state) {
  const Size size = SizeOf(state);
  const auto& source = Picture(size);
  std::vector<uint32_t> working(source.size());
  std::vector<uint32_t> destination(source.size());
  const size_t bytes = source.size() * sizeof(uint32_t);
  for (auto _ : state) {
    std::memcpy(working.data(), source.data(), bytes);
    std::memcpy(destination.data(), working.data(), bytes);
    benchmark::ClobberMemory();
    std::memcpy(working.data(), source.data(), bytes);
    std::memcpy(destination.data(), working.data(), bytes);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  CountPixels(state, size);
}

void AllSizes(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> spacings) {
  for (int64_t size = 0; size < 3; ++size) {
    for (int64_t spacing : spacings) b->Args({size, spacing});
  }
  b->Unit(benchmark::kMillisecond)->ArgNames({"size", "spacing"});
}

BENCHMARK(CopyFloor)->Apply([](auto* b) { AllSizes(b, {0}); });
BENCHMARK(PlainEngine)->Apply([](auto* b) { AllSizes(b, {4}); });
BENCHMARK(FastEngine)->Apply([](auto* b) { AllSizes(b, {2, 4, 64}); });
BENCHMARK(FastEngineSse2)->Apply([](auto* b) { AllSizes(b, {4}); });
BENCHMARK(FilterRunMemory)->Apply([](auto* b) { AllSizes(b, {4, 64}); }) -> Iterations(3);
BENCHMARK(FilterRun)->Apply([](auto* b) { AllSizes(b, {2, 4, 64}); });

}  // namespace

BENCHMARK_MAIN();
