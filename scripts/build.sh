#!/usr/bin/env bash
# build.sh DIR [--target T] [cmake options...]: configure once, then build in parallel.
set -euo pipefail
dir=$1; shift
target=()
if [ "${1:-}" = "--target" ]; then target=(--target "$2"); shift 2; fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 "$@"
fi
cmake --build "$dir" --parallel "$(nproc)" "${target[@]}"
