#!/usr/bin/env bash
# build.sh DIR [--target T]... [cmake options...]: configure once, then build
# in parallel (everything, or the targets named).
set -euo pipefail
dir=$1; shift
targets=()
while [ "${1:-}" = "--target" ]; do targets+=("$2"); shift 2; done
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 "$@"
fi
cmake --build "$dir" --parallel "$(nproc)" ${targets[@]+--target "${targets[@]}"}
