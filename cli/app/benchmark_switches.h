// Switches for the benchmarks alone (bench/file-layer-bench.sh), each set by
// a variable of the environment, read once; they are not options for use and
// the help lists none of them:
//   VASQUIL_BENCHMARK_SKIP_FILTER   everything runs but the filter: the
//                                   cleaned rows are the source rows, so a run
//                                   measures the file layer's own cost
//   VASQUIL_BENCHMARK_SHOW_WORKERS  a run says how many workers cleaned at
//                                   most ("vasquil: 3 workers cleaned"), which
//                                   the benchmark holds its memory against
//   VASQUIL_BENCHMARK_CONVERT_ALL   every pixel of an output converted from
//                                   the module's rows, none kept from the
//                                   input: what keeping the input's samples
//                                   costs
#pragma once

namespace vasquil_cli {

struct BenchmarkSwitches {
  bool skipFilter = false;
  bool showWorkers = false;
  bool convertAll = false;
};

const BenchmarkSwitches& Benchmarks();

}  // namespace vasquil_cli
