#!/usr/bin/env bash
# Checks the format of the C and C++ files, then builds everything and runs
# every test, in four trees:
# - build/: g++ with warnings as errors; the whole suite, C++ and node.
# - build-release/: what ships (cagerun and the programs it starts,
#   libdeskpilot, the four .node modules) as a clang 16 / libc++ release
#   build, the toolchain of a macOS build; runs the example request and loads
#   each module in node.
# - build-tsan/: the threaded tests under ThreadSanitizer.
# - build-clang/: clang 16 / libc++ with warnings as errors, AddressSanitizer
#   and UndefinedBehaviorSanitizer; the C++ tests again, then each fuzz target
#   for 20 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/check-format.sh
jobs=$(nproc)
clang=(-DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DLIBCXX=ON -DWERROR=ON)

scripts/build.sh build -DWERROR=ON
ctest --test-dir build --output-on-failure --parallel "$jobs"

shipped=()
for t in cagerun trellgate sandbox_standin_open sandbox_standin_exec deskpilot deskpilot_node typeover shareline globewatch; do
  shipped+=(--target "$t")
done
scripts/build.sh build-release "${shipped[@]}" "${clang[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=
scripts/check-release.sh build-release

scripts/build.sh build-tsan --target tsan_tests -DWERROR=ON -DSANITIZE=thread -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1
ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" -L tsan --no-tests=ignore

scripts/build.sh build-clang "${clang[@]}" -DSANITIZE=address,undefined -DFUZZ=ON -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-clang --output-on-failure --parallel "$jobs" -L cpp
scripts/run-fuzzers.sh build-clang 20
