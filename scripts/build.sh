#!/usr/bin/env bash
# build.sh DIR [--target T]... [cmake options...]: configure, then build in
# parallel (everything, or the targets named).
#
# A new tree gets the project's defaults (Ninja, no build type, -O2) under the
# options given. A tree already configured, perhaps by hand, keeps its own
# choices and takes the options given over them, so that a caller asking for
# -DWERROR=ON gets it whatever the tree held before.
set -euo pipefail
dir=$1; shift
targets=()
while [ "${1:-}" = "--target" ]; do targets+=("$2"); shift 2; done
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O2 "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$dir" "$@"
fi
cmake --build "$dir" --parallel "$(nproc)" ${targets[@]+--target "${targets[@]}"}
