/*
 * Turns the benchmark variables of the environment into one shared constant.
 */
#include "app/benchmark_switches.h"

#include <cstdlib>

namespace vasquil_cli {

const BenchmarkSwitches& Benchmarks() {
  // Only a variable's presence counts: one set to 0 still turns its switch on.
  static const BenchmarkSwitches switches{
      .skipFilter = std::getenv("VASQUIL_BENCHMARK_SKIP_FILTER") != nullptr,
      .showWorkers = std::getenv("VASQUIL_BENCHMARK_SHOW_WORKERS") != nullptr,
      .convertAll = std::getenv("VASQUIL_BENCHMARK_CONVERT_ALL") != nullptr,
  };
  return switches;
}

}  // namespace vasquil_cli
