#!/usr/bin/env bash
# Builds everything and runs every test: a plain build with warnings as errors
# runs the whole suite (C++ and node), then an AddressSanitizer and
# UndefinedBehaviorSanitizer build runs the C++ tests again, a
# ThreadSanitizer build runs the tests labelled for it, and a clang 16 build
# against libc++ (the toolchain of a macOS build), with warnings as errors and
# both sanitizers, builds the whole tree and runs the C++ tests once more;
# last, each fuzz target of that build runs for 20 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
jobs=$(nproc)

scripts/build.sh build -DWERROR=ON
ctest --test-dir build --output-on-failure --parallel "$jobs"

scripts/build.sh build-asan -DWERROR=ON -DSANITIZE=address,undefined -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure --parallel "$jobs" -L cpp

scripts/build.sh build-tsan --target tsan_tests -DWERROR=ON -DSANITIZE=thread -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1
ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" -L tsan --no-tests=ignore

scripts/build.sh build-clang -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 -DLIBCXX=ON \
  -DWERROR=ON -DSANITIZE=address,undefined -DFUZZ=ON -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-clang --output-on-failure --parallel "$jobs" -L cpp
scripts/run-fuzzers.sh build-clang 20
