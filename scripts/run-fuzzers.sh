#!/usr/bin/env bash
# run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]: runs each fuzz target of the
# build (all of them, or those named) for SECONDS, as many at once as there
# are cores, each from its own corpus and its seeds. Prints one line per
# target with its executions, and the log of every target that found
# something; fails when one did. Inputs that broke a target are left as
# BUILD_DIR/fuzz/artifacts/<name>-crash-... for replay: <program> <file>.
set -euo pipefail
build=$(realpath "$1")
seconds=$2
shift 2
manifest=$build/fuzz/targets.txt
[ -f "$manifest" ] || { echo "no fuzz targets in $build (configure it with -DFUZZ=ON)" >&2; exit 1; }
mkdir -p "$build/fuzz/logs" "$build/fuzz/artifacts"

run_one() {
  local name=$1 program=$2 dict=$3
  shift 3
  local corpus=$build/fuzz/corpus/$name
  mkdir -p "$corpus"
  local inputs=("$corpus")
  for dir in "$@"; do [ -d "$dir" ] && inputs+=("$dir"); done
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$build/fuzz/artifacts/$name-")
  [ "$dict" != "-" ] && options+=(-dict="$dict")
  "$program" "${options[@]}" "${inputs[@]}" >"$build/fuzz/logs/$name.log" 2>&1
}

jobs=$(nproc)
names=()
declare -A pids=()
while IFS=$'\t' read -r name program dict seeds; do
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  IFS=$'\t' read -r -a seed_dirs <<<"$seeds"
  run_one "$name" "$program" "$dict" "${seed_dirs[@]}" &
  pids[$name]=$!
  names+=("$name")
done <"$manifest"

failed=0
for name in "${names[@]}"; do
  status=0
  wait "${pids[$name]}" || status=$?
  log=$build/fuzz/logs/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} executions in ${seconds}s, nothing found"
  else
    failed=1
    echo "fuzz $name: FOUND SOMETHING (status $status); log $log:" >&2
    tail -n 60 "$log" >&2
  fi
done
exit "$failed"
