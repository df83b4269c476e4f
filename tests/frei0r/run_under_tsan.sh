#!/usr/bin/env bash
# Builds the frei0r plugin and its threads test with ThreadSanitizer and runs
# the test: any data race ends it with a report and a failure.
#
#   run_under_tsan.sh SOURCE_FOLDER BUILD_FOLDER CXX_COMPILER
set -euo pipefail
source=$1
build=$2
compiler=$3
flags="-fsanitize=thread -fno-omit-frame-pointer"

cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread -DVASQUIL_FREI0R_TSAN_BUILD=ON >"$build.log" 2>&1 ||
  { cat "$build.log" >&2; exit 1; }
cmake --build "$build" -j 4 --target frei0r_threads_test vasquil_frei0r >>"$build.log" 2>&1 ||
  { tail -50 "$build.log" >&2; exit 1; }
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$build/frei0r_threads_test"
